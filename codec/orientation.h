// Decoded rows put upright into the Targa image, by the photograph's Exif
// orientation (common/exif_orientation.h): mirrored, turned by a half turn,
// or turned a quarter turn, so that the image shows what the camera saw.
//
// The rows arrive top first, as the decoder delivers them, and nothing ever
// holds the whole photograph. Upright rows and rows mirrored left to right go
// straight on to the file in order. A half turn or a mirror top to bottom
// holds nothing either: each row, turned end for end for the half turn, is
// written at once where it belongs, so the raster fills from the bottom up,
// one seek and one row-long write a row. A quarter turn or a diagonal mirror
// holds a band of rows (a few megabytes) and makes each band a strip of
// upright columns: its pieces of every upright row go, in order, to a spill
// file beside the image, and at the end the upright rows are put together
// from the strips, a block of rows at a time, and written in order. Every
// pixel is moved exactly, none is lost or invented at the edges, whatever the
// size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/jpeg_files.h"
#include "common/exif_orientation.h"

struct OrientedImage {
  ExifOrientation orientation = kUpright;
  std::uint32_t width = 0;  // of the rows as decoded
  std::uint32_t height = 0;
  std::size_t pixelBytes = 1;
  std::int64_t rasterStart = 0;  // file offset of the upright image's first row
  BlockWriter* writer = nullptr;
  std::vector<std::uint8_t> band;   // held rows (a quarter turn or a diagonal mirror)
  std::vector<std::uint8_t> piece;  // a row reversed, or pieces of upright rows
  std::uint32_t bandRows = 0;       // rows the band holds when full
  // Decoded row number of the band's first row; for a half turn or a mirror
  // top to bottom, of the next row.
  std::uint32_t bandFirst = 0;
  std::uint32_t bandFilled = 0;
  dos::Handle spill = dos::kNoHandle;  // the strips of a quarter turn
  std::string spillName;
};

// The size of the upright image.
std::uint32_t uprightWidth(int orientation, std::uint32_t width, std::uint32_t height);
std::uint32_t uprightHeight(int orientation, std::uint32_t width, std::uint32_t height);

// Gets ready for the rows. `orientation` is the tag's value, any other than 1
// to 8 taken as upright. The writer has written everything before the raster
// (the header) and stands at rasterStart; bandBytes bounds the band;
// a quarter turn makes its spill file beside `destination` (removed by
// finishOrientedImage, and by the platform at any other end).
void startOrientedImage(OrientedImage& image, int orientation, std::uint32_t width,
                        std::uint32_t height, std::size_t pixelBytes, BlockWriter& writer,
                        std::int64_t rasterStart, std::string_view destination,
                        std::size_t bandBytes = 5u << 20);
// Takes the next decoded row (width * pixelBytes bytes).
void writeOrientedRow(OrientedImage& image, const std::uint8_t* row);
// Writes what is held (and, for a quarter turn, the whole upright image). A
// failed read or write leaves writer->failed set.
void finishOrientedImage(OrientedImage& image);
