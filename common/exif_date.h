// The time a photograph was taken, as its Exif segment records it: the tag
// DateTimeOriginal (0x9003, "YYYY:MM:DD HH:MM:SS") of the Exif directory, with
// the fraction of a second from SubSecTimeOriginal (0x9291, digits) where
// there is one. The planner's header probe reads it in the same pass as the
// orientation, to put the photographs in the order they were taken.
//
// Like the orientation it works on bytes only, and anything damaged (no Exif
// directory, offsets outside the segment, a text that is not a date, a month
// 13, a blank date as cameras write when their clock is not set) gives no
// time at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Milliseconds since 1970-01-01 00:00 of the camera's clock, read as if it
// were UTC (the segment does not say the time zone), or none.
std::optional<std::int64_t> exifTimeTaken(const std::uint8_t* bytes, std::size_t size);

// The same for the date text alone (at least 19 characters, the first 19
// used) and the digits of the fraction (empty: none; digits after the third
// are ignored, a non-digit ends them).
std::optional<std::int64_t> exifDateMilliseconds(const char* date, std::size_t size,
                                                 const char* fraction, std::size_t fractionSize);
