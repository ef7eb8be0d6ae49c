#include "merger/compose.h"

#include "common/targa.h"
#include "common/tool_driver.h"
#include "merger/merger.h"
#include "merger/messages.h"
#include "platform/runtime.h"

PendingOutput destination;
std::uint16_t destBytesPerPixel = 3;
std::vector<std::uint8_t> rowBuffer;

std::vector<std::uint8_t> reserveBuffer(std::size_t count) {
  if (dos::largestFreeBlock() < count) fatalError(msg::notEnoughMemory);
  return std::vector<std::uint8_t>(count, 0);
}

void createDestination() {
  // From here on a failed run removes what it made. The image is built in a
  // file of its own beside the name and replaces that name only at the end; a
  // name that could not be replaced then (a directory, a read-only file) fails
  // now, as creating the file under that name would.
  std::uint8_t attributes = 0;
  if (dos::getAttributes(mergeRun.destName, attributes) == dos::kSuccess &&
      (attributes & (dos::kAttrDirectory | dos::kAttrReadOnly)) != 0) {
    const bool folder = (attributes & dos::kAttrDirectory) != 0;
    fatalError(std::string(msg::openingDestination) +
               std::string(folder ? msg::isDirectory : msg::isReadOnly));
  }
  if (!createPendingOutput(destination, mergeRun.destName)) {
    fatalError(std::string(msg::openingDestination) + causeOf(destination.status));
  }

  destBytesPerPixel = mergeRun.destGrey ? 1 : 3;

  const TargaBytes header =
      encodeTargaHeader(newTargaHeader(mergeRun.destWidth, mergeRun.destHeight, mergeRun.destGrey));
  if (const int status = dos::writeFile(destination.handle, header.data(), header.size());
      status != dos::kSuccess) {
    fatalError(std::string(msg::writingHeader) + causeOf(status));
  }

  {
    std::vector<std::uint8_t> block = reserveBuffer(kClearingBlockSize);
    if (mergeRun.destWhite) block.assign(block.size(), 255);
    std::uint64_t total =
        std::uint64_t{mergeRun.destHeight} * mergeRun.destWidth * destBytesPerPixel;
    while (total >= kClearingBlockSize) {
      if (const int status = dos::writeFile(destination.handle, block.data(), kClearingBlockSize);
          status != dos::kSuccess) {
        fatalError(std::string(msg::writingDestination) + causeOf(status));
      }
      total -= kClearingBlockSize;
    }
    const int status =
        total > 0 ? dos::writeFile(destination.handle, block.data(), total) : dos::kSuccess;
    if (status != dos::kSuccess) {
      fatalError(std::string(msg::writingDestination) + causeOf(status));
    }
  }  // the clearing block is released before the row buffer is taken

  rowBuffer = reserveBuffer(std::size_t{3} * mergeRun.destWidth);
}

void pasteSource(std::uint32_t x, std::uint32_t y, const std::string& name) {
  TargaHeader header;
  dos::Handle source = dos::kNoHandle;
  switch (readTargaHeader(name, dos::Access::read, source, header)) {
    case TargaCheck::ok:
      break;
    case TargaCheck::cannotOpen:
      scriptError(msg::openingSource);
    case TargaCheck::cannotRead:
      scriptError(msg::readingHeader);
    case TargaCheck::notType2or3:
      scriptError(msg::notType2or3);
    case TargaCheck::badDepth:
      scriptError(msg::badDepth);
    case TargaCheck::notTopDown:
      scriptError(msg::notTopDown);
  }

  // The sums cannot overflow: x and y are at most 32767, the sizes 65535. A
  // source that ends exactly at the edge fits.
  if (x + header.width > mergeRun.destWidth) scriptError(msg::rightMargin);
  if (y + header.height > mergeRun.destHeight) scriptError(msg::bottomMargin);

  const std::uint32_t sourceRowBytes = rowBytes(header);
  const bool sourceGrey = isGreyscale(header);
  const std::size_t writeBytes = std::size_t{header.width} * destBytesPerPixel;
  for (std::uint32_t r = 0; r < header.height; ++r) {
    checkUserBreak();
    std::size_t done = 0;
    if (dos::readFile(source, rowBuffer.data(), sourceRowBytes, done) != dos::kSuccess ||
        done != sourceRowBytes) {
      scriptError(msg::readingSource);
    }
    if (mergeRun.destGrey && !sourceGrey) {
      rowToGrey(rowBuffer.data(), header.width);
    } else if (!mergeRun.destGrey && sourceGrey) {
      rowToColour(rowBuffer.data(), header.width);
    }
    const std::int64_t offset =
        static_cast<std::int64_t>(kTargaHeaderSize) +
        static_cast<std::int64_t>((std::uint64_t{y + r} * mergeRun.destWidth + x) *
                                  destBytesPerPixel);
    if (dos::seekFile(destination.handle, offset, dos::Origin::start, nullptr) != dos::kSuccess) {
      fatalError(msg::seekingDestination);
    }
    if (const int status = dos::writeFile(destination.handle, rowBuffer.data(), writeBytes);
        status != dos::kSuccess) {
      fatalError(std::string(msg::writingDestination) + causeOf(status));
    }
  }

  if (dos::closeFile(source) != dos::kSuccess) scriptError(msg::closingSource);
}

void closeDestination() {
  if (!closePendingOutput(destination)) {
    fatalError(std::string(msg::closingOutput) + causeOf(destination.status));
  }
}

void commitDestination() {
  if (!commitPendingOutput(destination)) {
    fatalError(std::string(msg::closingOutput) + causeOf(destination.status));
  }
}

void discardDestination() {
  discardPendingOutput(destination);
}

std::uint8_t greyOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  return static_cast<std::uint8_t>((30u * red + 59u * green + 11u * blue) / 100u);
}

void rowToGrey(std::uint8_t* row, std::uint32_t width) {
  // Rising: pixel i is read from bytes 3i..3i+2 before byte i, at or below
  // them, is written.
  for (std::uint32_t i = 0; i < width; ++i) {
    row[i] = greyOf(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
  }
}

void rowToColour(std::uint8_t* row, std::uint32_t width) {
  // Falling: grey byte i is copied before any pixel to its left overwrites it.
  for (std::uint32_t i = width; i-- > 0;) {
    row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = row[i];
  }
}
