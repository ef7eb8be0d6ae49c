#include "codec/orientation.h"

#include <algorithm>
#include <cstring>

#include "common/exif_orientation.h"

namespace {

// Upright rows in a block of this many share one pass over the band, so that
// each held row is read in short contiguous runs.
constexpr std::uint32_t kRowsPerPass = 32;

bool turnsQuarter(int orientation) {
  return swapsWidthAndHeight(orientation);
}

std::size_t rowBytes(const OrientedImage& image) {
  return static_cast<std::size_t>(image.width) * image.pixelBytes;
}

void reversePixels(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count,
                   std::size_t pixelBytes) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::memcpy(to + (count - 1 - i) * pixelBytes, from + i * pixelBytes, pixelBytes);
  }
}

void writeAt(OrientedImage& image, std::int64_t offset, const std::uint8_t* bytes,
             std::size_t count) {
  BlockWriter& writer = *image.writer;
  if (writer.failed) return;
  if (dos::seekFile(writer.handle, offset, dos::Origin::start) != dos::kSuccess ||
      dos::writeFile(writer.handle, bytes, count) != dos::kSuccess) {
    writer.failed = true;
  }
}

// A half turn (3) or a vertical mirror (4): the held rows, last first, are a
// block of upright rows counted from the bottom.
void writeReversedRows(OrientedImage& image) {
  const std::size_t bytes = rowBytes(image);
  const std::uint32_t n = image.bandFilled;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* row = image.band.data() + static_cast<std::size_t>(n - 1 - i) * bytes;
    std::uint8_t* out = image.piece.data() + static_cast<std::size_t>(i) * bytes;
    if (image.orientation == 3) {
      reversePixels(row, out, image.width, image.pixelBytes);
    } else {
      std::memcpy(out, row, bytes);
    }
  }
  const std::uint32_t firstUpright = image.height - image.bandFirst - n;
  writeAt(image, image.rasterStart + static_cast<std::int64_t>(firstUpright) * bytes,
          image.piece.data(), static_cast<std::size_t>(n) * bytes);
}

// Orientations 5 to 8: the held rows become the columns [first, first + n) of
// the upright image, which is `height` pixels wide. Upright row y is made of
// decoded column y (5, 6) or width - 1 - y (7, 8); its pixels run with the
// decoded rows (5, 8) or against them (6, 7).
void writeColumnStrip(OrientedImage& image) {
  const std::size_t bytes = rowBytes(image);
  const std::size_t px = image.pixelBytes;
  const std::uint32_t n = image.bandFilled;
  const bool againstRows = image.orientation == 6 || image.orientation == 7;
  const bool fromLastColumn = image.orientation == 7 || image.orientation == 8;
  const std::uint32_t first = againstRows ? image.height - image.bandFirst - n : image.bandFirst;
  const std::size_t pieceBytes = static_cast<std::size_t>(n) * px;
  for (std::uint32_t y0 = 0; y0 < image.width; y0 += kRowsPerPass) {
    const std::uint32_t rows = std::min(kRowsPerPass, image.width - y0);
    for (std::uint32_t k = 0; k < n; ++k) {
      const std::uint8_t* held = image.band.data() + static_cast<std::size_t>(k) * bytes;
      const std::size_t at = (againstRows ? n - 1 - k : k) * px;
      for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t y = y0 + r;
        const std::uint32_t column = fromLastColumn ? image.width - 1 - y : y;
        std::memcpy(image.piece.data() + r * pieceBytes + at, held + column * px, px);
      }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::int64_t offset =
          image.rasterStart + (static_cast<std::int64_t>(y0 + r) * image.height + first) *
                                  static_cast<std::int64_t>(px);
      writeAt(image, offset, image.piece.data() + r * pieceBytes, pieceBytes);
    }
  }
}

void writeBand(OrientedImage& image) {
  if (image.bandFilled == 0) return;
  if (turnsQuarter(image.orientation)) {
    writeColumnStrip(image);
  } else {
    writeReversedRows(image);
  }
  image.bandFirst += image.bandFilled;
  image.bandFilled = 0;
}

}  // namespace

std::uint32_t uprightWidth(int orientation, std::uint32_t width, std::uint32_t height) {
  return turnsQuarter(orientation) ? height : width;
}

std::uint32_t uprightHeight(int orientation, std::uint32_t width, std::uint32_t height) {
  return turnsQuarter(orientation) ? width : height;
}

void startOrientedImage(OrientedImage& image, int orientation, std::uint32_t width,
                        std::uint32_t height, std::size_t pixelBytes, BlockWriter& writer,
                        std::int64_t rasterStart, std::size_t bandBytes) {
  image.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  image.width = width;
  image.height = height;
  image.pixelBytes = pixelBytes;
  image.rasterStart = rasterStart;
  image.writer = &writer;
  image.bandFirst = 0;
  image.bandFilled = 0;
  const std::size_t bytes = rowBytes(image);
  if (image.orientation == 1) return;
  if (image.orientation == 2) {
    image.piece.resize(bytes);
    return;
  }
  // The band's rows are written with seeks; what the writer holds goes first.
  flushBlocks(writer);
  const std::size_t fitting = bytes == 0 ? 1 : std::max<std::size_t>(1, bandBytes / bytes);
  image.bandRows = static_cast<std::uint32_t>(std::min<std::size_t>(fitting, std::max(height, 1u)));
  image.band.resize(static_cast<std::size_t>(image.bandRows) * bytes);
  if (turnsQuarter(image.orientation)) {
    image.piece.resize(static_cast<std::size_t>(kRowsPerPass) * image.bandRows * pixelBytes);
  } else {
    image.piece.resize(image.band.size());
  }
}

void writeOrientedRow(OrientedImage& image, const std::uint8_t* row) {
  const std::size_t bytes = rowBytes(image);
  if (image.orientation == 1) {
    writeBytes(*image.writer, row, bytes);
    return;
  }
  if (image.orientation == 2) {
    reversePixels(row, image.piece.data(), image.width, image.pixelBytes);
    writeBytes(*image.writer, image.piece.data(), bytes);
    return;
  }
  std::memcpy(image.band.data() + static_cast<std::size_t>(image.bandFilled) * bytes, row, bytes);
  if (++image.bandFilled == image.bandRows) writeBand(image);
}

void finishOrientedImage(OrientedImage& image) {
  if (image.orientation <= 2) {
    flushBlocks(*image.writer);
    return;
  }
  writeBand(image);
}
