// The Targa subset the image tools exchange: uncompressed true colour (24 bit,
// blue green red) or greyscale (8 bit), no image ID, no colour map, top row
// first (descriptor 32). The pixel rows follow the 18-byte header directly.
//
// The header, 16-bit fields little-endian, no gaps:
//
//   offset  0  idLength            0
//           1  colorMapType        0
//           2  imageType           2 (true colour) or 3 (greyscale)
//           3  colorMapFirstEntry  0 0
//           5  colorMapLength      0 0
//           7  colorMapEntrySize   0
//           8  xOrigin             any on reading, 0 when written
//          10  yOrigin             any on reading, 0 when written
//          12  width               pixels per row
//          14  height              number of rows
//          16  pixelDepth          24 or 8
//          17  descriptor          32: top row first, no attribute bits
//
// The first 8 bytes must equal one of the two templates below exactly. The
// pixel depth alone decides the pixel size: a type 3 header with 24 bits is a
// colour image. Pixel (c, r) starts at 18 + (r * width + c) * bytesPerPixel; a
// complete file is 18 + width * height * bytesPerPixel bytes long.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

inline constexpr std::size_t kTargaHeaderSize = 18;

struct TargaHeader {
  std::uint8_t idLength = 0;
  std::uint8_t colorMapType = 0;
  std::uint8_t imageType = 0;
  std::uint16_t colorMapFirstEntry = 0;
  std::uint16_t colorMapLength = 0;
  std::uint8_t colorMapEntrySize = 0;
  std::uint16_t xOrigin = 0;
  std::uint16_t yOrigin = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixelDepth = 0;
  std::uint8_t descriptor = 0;
};

inline constexpr std::array<std::uint8_t, 8> colourTemplate = {0, 0, 2, 0, 0, 0, 0, 0};
inline constexpr std::array<std::uint8_t, 8> greyTemplate = {0, 0, 3, 0, 0, 0, 0, 0};
inline constexpr std::uint8_t kTopDownDescriptor = 32;

using TargaBytes = std::array<std::uint8_t, kTargaHeaderSize>;

TargaHeader decodeTargaHeader(const TargaBytes& bytes);
TargaBytes encodeTargaHeader(const TargaHeader& header);

// The header a tool writes for a new image of the given size: the colour or
// grey template, origins 0, depth 24 or 8, descriptor 32.
TargaHeader newTargaHeader(std::uint16_t width, std::uint16_t height, bool greyscale);

// The result of the checks, in the order they are applied; the first failing
// check decides. Each tool turns it into its own message.
enum class TargaCheck {
  ok,
  cannotOpen,   // the file cannot be opened
  cannotRead,   // the 18 header bytes cannot be read
  notType2or3,  // the first 8 bytes match neither template: the image type is not 2 or 3,
                // or there is an image ID or a colour map
  badDepth,     // pixelDepth is neither 24 nor 8
  notTopDown,   // descriptor is not 32 (top row first, no attribute bits)
};

// The checks on the bytes of a decoded header: the templates, the depth and
// the descriptor.
TargaCheck checkTargaHeader(const TargaHeader& header);

// Every check: opens the file with the given access, reads the 18 header bytes
// and checks them. On ok the file is open with its position at the first pixel
// row; on a later failure it is open too (the caller closes or ends), on
// cannotOpen `handle` is dos::kNoHandle.
TargaCheck readTargaHeader(std::string_view name, dos::Access access, dos::Handle& handle,
                           TargaHeader& header);

// The checks from reading on, for a file that is already open at its first
// byte (a tool that has more to do between opening its input and reading the
// header). On ok the position is at the first pixel row.
TargaCheck readOpenTargaHeader(dos::Handle handle, TargaHeader& header);

inline int bytesPerPixel(const TargaHeader& header) {
  return header.pixelDepth / 8;
}
inline std::uint32_t rowBytes(const TargaHeader& header) {
  return std::uint32_t{header.width} * static_cast<std::uint32_t>(bytesPerPixel(header));
}
inline bool isGreyscale(const TargaHeader& header) {
  return bytesPerPixel(header) == 1;
}
