#include "codec/orientation.h"

#include <algorithm>
#include <cstring>

#include "common/exif_orientation.h"
#include "platform/files.h"

namespace {

// Upright rows in a block of this many share one pass over the band, so that
// each held row is read in short runs.
constexpr std::uint32_t kRowsPerPass = 128;

bool turnsQuarter(int orientation) {
  return swapsWidthAndHeight(orientation);
}

// For a quarter turn or a diagonal mirror: whether an upright row's pixels come
// from the decoded rows last to first.
bool runsAgainstRows(ExifOrientation orientation) {
  return orientation == kQuarterTurnClockwise || orientation == kTransverse;
}

std::size_t rowBytes(const OrientedImage& image) {
  return static_cast<std::size_t>(image.width) * image.pixelBytes;
}

// A row turned end for end, into another buffer (PX bytes a pixel).
template <std::size_t PX>
void reverseRun(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count) {
  to += static_cast<std::size_t>(count) * PX;
  for (std::uint32_t i = 0; i < count; ++i, from += PX) {
    to -= PX;
    for (std::size_t k = 0; k < PX; ++k) to[k] = from[k];
  }
}

void reversePixels(const std::uint8_t* from, std::uint8_t* to, std::uint32_t count,
                   std::size_t pixelBytes) {
  if (pixelBytes == 3) {
    reverseRun<3>(from, to, count);
  } else {
    reverseRun<1>(from, to, count);
  }
}

// A failed write sets the writer's flag and keeps its status for the message.
void noteStatus(BlockWriter& writer, int status) {
  if (status == dos::kSuccess || writer.failed) return;
  writer.failed = true;
  writer.status = status;
}

void writeAt(OrientedImage& image, std::int64_t offset, const std::uint8_t* bytes,
             std::size_t count) {
  BlockWriter& writer = *image.writer;
  if (writer.failed) return;
  int status = dos::seekFile(writer.handle, offset, dos::Origin::start);
  if (status == dos::kSuccess) status = dos::writeFile(writer.handle, bytes, count);
  noteStatus(writer, status);
}

// A half turn or a mirror top to bottom: decoded row r is upright row
// height - 1 - r (turned end for end for the half turn), written where it
// belongs.
void writeFlippedRow(OrientedImage& image, const std::uint8_t* row) {
  const std::size_t bytes = rowBytes(image);
  if (image.orientation == kHalfTurn) {
    reversePixels(row, image.piece.data(), image.width, image.pixelBytes);
    row = image.piece.data();
  }
  const std::uint32_t upright = image.height - 1 - image.bandFirst;
  writeAt(image, image.rasterStart + static_cast<std::int64_t>(upright) * bytes, row, bytes);
  ++image.bandFirst;
}

// Moves one pixel. A colour pixel moves as four bytes, the fourth landing on
// the place of the next pixel of its piece, which is written after it; the
// last pixel of a piece (whose fourth byte would land in the next piece,
// already written) moves as three.
template <std::size_t PX>
inline void movePixel(const std::uint8_t* from, std::uint8_t* to) {
  if constexpr (PX == 3) {
    std::uint32_t value;
    std::memcpy(&value, from, 4);
    std::memcpy(to, &value, 4);
  } else {
    *to = *from;
  }
}

template <std::size_t PX>
inline void moveLastPixel(const std::uint8_t* from, std::uint8_t* to) {
  for (std::size_t k = 0; k < PX; ++k) to[k] = from[k];
}

// The pixels of the held rows' columns y0 to y0 + rows - 1 (counted from the
// last column with fromLastColumn) go to the pieces of those upright rows,
// which follow each other in `pieces`, at place k for held row k (n - 1 - k
// against the rows). Each held row is read in one short run; the places of
// each piece are filled in rising order.
template <std::size_t PX>
void gatherColumns(const OrientedImage& image, std::uint32_t y0, std::uint32_t rows,
                   bool againstRows, bool fromLastColumn, std::uint8_t* pieces) {
  const std::size_t bytes = static_cast<std::size_t>(image.width) * PX;
  const std::uint32_t n = image.bandFilled;
  const std::size_t pieceBytes = static_cast<std::size_t>(n) * PX;
  const std::ptrdiff_t step = fromLastColumn ? -static_cast<std::ptrdiff_t>(PX) : PX;
  for (std::uint32_t place = 0; place < n; ++place) {
    const std::uint32_t k = againstRows ? n - 1 - place : place;
    const std::uint8_t* from =
        image.band.data() + static_cast<std::size_t>(k) * bytes +
        static_cast<std::size_t>(fromLastColumn ? image.width - 1 - y0 : y0) * PX;
    std::uint8_t* to = pieces + static_cast<std::size_t>(place) * PX;
    if (place + 1 < n) {
      for (std::uint32_t r = 0; r < rows; ++r, from += step)
        movePixel<PX>(from, to + r * pieceBytes);
    } else {
      for (std::uint32_t r = 0; r < rows; ++r, from += step) {
        moveLastPixel<PX>(from, to + r * pieceBytes);
      }
    }
  }
}

// A quarter turn or a diagonal mirror: the held rows become the columns
// [first, first + n) of the upright image, which is `height` pixels wide.
// Upright row y is made of decoded column y (transposed, clockwise) or
// width - 1 - y (transverse, anticlockwise); its pixels run with the decoded
// rows (transposed, anticlockwise) or against them (clockwise, transverse).
// The band's pieces of upright rows 0 to width - 1 follow each other in the
// spill file.
void spillColumnStrip(OrientedImage& image) {
  const std::size_t px = image.pixelBytes;
  const std::uint32_t n = image.bandFilled;
  const bool againstRows = runsAgainstRows(image.orientation);
  const bool fromLastColumn =
      image.orientation == kTransverse || image.orientation == kQuarterTurnAnticlockwise;
  const std::size_t pieceBytes = static_cast<std::size_t>(n) * px;
  for (std::uint32_t y0 = 0; y0 < image.width; y0 += kRowsPerPass) {
    const std::uint32_t rows = std::min(kRowsPerPass, image.width - y0);
    if (px == 3) {
      gatherColumns<3>(image, y0, rows, againstRows, fromLastColumn, image.piece.data());
    } else {
      gatherColumns<1>(image, y0, rows, againstRows, fromLastColumn, image.piece.data());
    }
    if (!image.writer->failed) {
      noteStatus(*image.writer, dos::writeFile(image.spill, image.piece.data(), rows * pieceBytes));
    }
  }
}

bool readAt(dos::Handle handle, std::int64_t offset, std::uint8_t* bytes, std::size_t count) {
  if (dos::seekFile(handle, offset, dos::Origin::start) != dos::kSuccess) return false;
  while (count > 0) {
    std::size_t done = 0;
    if (dos::readFile(handle, bytes, count, done) != dos::kSuccess || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

// The upright rows from the strips in the spill file: for each block of rows,
// one read per strip, and the rows written in order. The band, no longer
// needed, holds the block and what is read.
void assembleUprightRows(OrientedImage& image) {
  const std::size_t px = image.pixelBytes;
  const std::size_t uprightRowBytes = static_cast<std::size_t>(image.height) * px;
  const bool againstRows = runsAgainstRows(image.orientation);
  const std::size_t perRow = uprightRowBytes + static_cast<std::size_t>(image.bandRows) * px;
  const auto blockRows = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(image.band.size() / perRow, 1, image.width));
  image.band.resize(std::max(image.band.size(), blockRows * perRow));
  std::uint8_t* block = image.band.data();
  std::uint8_t* strip = block + blockRows * uprightRowBytes;
  for (std::uint32_t y0 = 0; y0 < image.width && !image.writer->failed; y0 += blockRows) {
    const std::uint32_t rows = std::min(blockRows, image.width - y0);
    for (std::uint32_t first = 0; first < image.height; first += image.bandRows) {
      const std::uint32_t n = std::min(image.bandRows, image.height - first);
      const std::size_t pieceBytes = static_cast<std::size_t>(n) * px;
      const std::int64_t stripStart = static_cast<std::int64_t>(first) * image.width * px;
      if (!readAt(image.spill, stripStart + static_cast<std::int64_t>(y0) * pieceBytes, strip,
                  rows * pieceBytes)) {
        noteStatus(*image.writer, dos::kReadFault);
        return;
      }
      // The strip of decoded rows first .. first + n - 1 stands at these
      // upright columns.
      const std::uint32_t column = againstRows ? image.height - first - n : first;
      for (std::uint32_t r = 0; r < rows; ++r) {
        std::memcpy(block + r * uprightRowBytes + column * px, strip + r * pieceBytes, pieceBytes);
      }
    }
    // Straight to the file: the block is far larger than the writer's own.
    noteStatus(*image.writer, dos::writeFile(image.writer->handle, block, rows * uprightRowBytes));
  }
}

void writeBand(OrientedImage& image) {
  if (image.bandFilled == 0) return;
  spillColumnStrip(image);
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
                        std::int64_t rasterStart, std::string_view destination,
                        std::size_t bandBytes) {
  image.orientation = orientation >= kUpright && orientation <= kQuarterTurnAnticlockwise
                          ? static_cast<ExifOrientation>(orientation)
                          : kUpright;
  image.width = width;
  image.height = height;
  image.pixelBytes = pixelBytes;
  image.rasterStart = rasterStart;
  image.writer = &writer;
  image.bandFirst = 0;
  image.bandFilled = 0;
  const std::size_t bytes = rowBytes(image);
  if (image.orientation == kUpright) return;
  if (image.orientation == kMirroredLeftToRight) {
    image.piece.resize(bytes);
    return;
  }
  // The rows are written with seeks, or to the spill; what the writer holds
  // goes first.
  flushBlocks(writer);
  if (!turnsQuarter(image.orientation)) {
    image.piece.resize(bytes);
    return;
  }
  const std::size_t fitting = bytes == 0 ? 1 : std::max<std::size_t>(1, bandBytes / bytes);
  image.bandRows = static_cast<std::uint32_t>(std::min<std::size_t>(fitting, std::max(height, 1u)));
  // A four-byte move may read one byte past the last pixel.
  image.band.resize(static_cast<std::size_t>(image.bandRows) * bytes + 4);
  image.piece.resize(kRowsPerPass * static_cast<std::size_t>(image.bandRows) * pixelBytes);
  if (const int status = dos::createTempBeside(destination, image.spill, image.spillName);
      status != dos::kSuccess) {
    image.spillName.clear();
    noteStatus(writer, status);
  }
}

void writeOrientedRow(OrientedImage& image, const std::uint8_t* row) {
  const std::size_t bytes = rowBytes(image);
  if (image.orientation == kUpright) {
    writeBytes(*image.writer, row, bytes);
    return;
  }
  if (image.orientation == kMirroredLeftToRight) {
    reversePixels(row, image.piece.data(), image.width, image.pixelBytes);
    writeBytes(*image.writer, image.piece.data(), bytes);
    return;
  }
  if (!turnsQuarter(image.orientation)) {
    writeFlippedRow(image, row);
    return;
  }
  std::memcpy(image.band.data() + static_cast<std::size_t>(image.bandFilled) * bytes, row, bytes);
  if (++image.bandFilled == image.bandRows) writeBand(image);
}

void finishOrientedImage(OrientedImage& image) {
  if (image.orientation == kUpright || image.orientation == kMirroredLeftToRight) {
    flushBlocks(*image.writer);
    return;
  }
  if (!turnsQuarter(image.orientation)) return;
  writeBand(image);
  if (!image.writer->failed) assembleUprightRows(image);
  flushBlocks(*image.writer);
  if (!image.spillName.empty()) {
    dos::closeFile(image.spill);
    dos::discardTemp(image.spillName);
    image.spillName.clear();
  }
}
