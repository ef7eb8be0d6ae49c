// The JPEG header probe: the planner never decodes an image, it reads the size
// and the number of colour components from the frame header of each file.
#pragma once

#include <cstdint>
#include <string_view>

// Reads width, height and component count from the frame header of one file
// (all 0 when it is not a usable JPEG file) and raises maxWidth and maxHeight.
// File errors end the program.
void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components);
