// The image side of raspaste: the new Targa image, black or white, the pasting of one
// source into it with the conversion between grey and colour, and the close.
//
// The image is never held in memory. It is written once in full (header and a
// raster of zeros, or of 255 for a white one) into a pending output beside its name, then changed
// with one positioned write per source row, and put in place under its name only when the whole run
// has succeeded. Memory does not depend on the image height: one row buffer of 3 x width bytes, and
// the clearing block while clearing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/pending_output.h"

// The clearing block: the raster is cleared with writes of this many bytes.
inline constexpr std::size_t kClearingBlockSize = 65528;

// The image while it is being built: open from createDestination to
// closeDestination, put in place by commitDestination.
extern PendingOutput destination;
extern std::uint16_t destBytesPerPixel;      // 1 for a grey image, 3 for colour
extern std::vector<std::uint8_t> rowBuffer;  // 3 x destWidth bytes: one source row

// A block of `count` bytes, after testing that the memory is there (else
// "not enough conventional memory").
std::vector<std::uint8_t> reserveBuffer(std::size_t count);

// Creates the image of mergeRun's size and type (merger.h): header, cleared raster, row buffer.
void createDestination();
// Pastes the source `name` with its top left corner at x, y (0..32767).
void pasteSource(std::uint32_t x, std::uint32_t y, const std::string& name);
// Closes the image file.
void closeDestination();
// Puts the closed image in place under its name, replacing an existing file.
void commitDestination();
// Closes and deletes an unfinished image; errors are ignored. Does nothing
// before createDestination has begun or after commitDestination.
void discardDestination();

// The grey level of a pixel stored blue, green, red: 30% red, 59% green, 11%
// blue, the remainder dropped.
std::uint8_t greyOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// In place: `width` colour pixels at the start of `row` become `width` grey bytes.
void rowToGrey(std::uint8_t* row, std::uint32_t width);
// In place: `width` grey bytes at the start of `row` become `width` colour pixels.
void rowToColour(std::uint8_t* row, std::uint32_t width);
