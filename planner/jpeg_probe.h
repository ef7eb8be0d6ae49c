// The JPEG header probe: the planner never decodes an image, it reads the size
// and the number of colour components from the frame header of each file.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

// The largest upright width and height the probe has read (probeImages sets
// them to 0 before it probes the list).
extern std::uint16_t maxWidth;
extern std::uint16_t maxHeight;

// What the last probe that found no usable photograph found instead, after
// the name: " is not a JPEG file", or " is a lossless JPEG (not supported)"
// and the like for a JPEG file that the batch's decoder cannot read.
extern std::string probeRefusal;

// Reads width, height and component count from the frame header of one file
// (all 0 when it is not a usable JPEG file, with probeRefusal saying why) and
// raises maxWidth and maxHeight.
// Width and height are those of the upright photograph: an Exif orientation
// of 5 to 8 (the camera held on its side) swaps them.
// File errors end the program.
void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components);

// What a photograph without a time in its Exif segment has for timeTaken.
inline constexpr std::int64_t kNoTimeTaken = INT64_MIN;
// The same, and the time the photograph was taken from its first Exif segment
// (common/exif_date.h), in milliseconds, or kNoTimeTaken.
void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components, std::int64_t& timeTaken);
