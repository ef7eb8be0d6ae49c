// The life cycle of raszoom's ScaleJob: openScaleJob checks and prepares,
// scaleImage runs the horizontal pass (buildSpanTable once, scaleSourceRow per
// source row) and the vertical pass, closeScaleJob finishes the files. The
// rows leave through the RowCache (row_cache.cpp).
#include "scaler/scale_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/common.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "scaler/messages.h"
#include "scaler/scale_kernels.h"
#include "scaler/scaler.h"

ScaleJob scaleJob;
ScaleLimits scaleLimits;

namespace {

// Allocates a fixed buffer after testing that the heap has room for it.
template <typename T>
void allocate(std::vector<T>& buffer, std::size_t count) {
  if (dos::largestFreeBlock() < count * sizeof(T)) fatalError(msg::noConventionalMemory);
  buffer.assign(count, T{});
}

std::string_view messageFor(TargaCheck check) {
  switch (check) {
    case TargaCheck::cannotOpen:
      return msg::openingInput;
    case TargaCheck::cannotRead:
      return msg::readingHeader;
    case TargaCheck::notType2or3:
      return msg::notType2or3;
    case TargaCheck::badDepth:
      return msg::badDepth;
    case TargaCheck::notTopDown:
      return msg::notTopDown;
    case TargaCheck::ok:
      break;
  }
  return {};
}

// Opens the source, then creates the destination beside its final name; from
// here on a run that does not complete removes what it built.
void openJobFiles(ScaleJob& job) {
  if (dos::openFile(job.sourceName, dos::Access::read, job.source) != dos::kSuccess) {
    job.source = dos::kNoHandle;
    fatalError(msg::openingInput);
  }
  if (!createPendingOutput(job.dest, job.destName)) {
    fatalError(std::string(msg::openingOutput) + causeOf(job.dest.status));
  }
}

// Reads the 18 header bytes and checks the type, the depth and the top-down
// raster.
void checkSourceHeader(ScaleJob& job) {
  if (const TargaCheck check = readOpenTargaHeader(job.source, job.sourceHeader);
      check != TargaCheck::ok) {
    fatalError(messageFor(check));
  }
}

// The output size, the exact ratio rounded up, within the width limits; the
// height only has to fit the header.
void sizeDestination(ScaleJob& job) {
  job.inWidth = job.sourceHeader.width;
  job.inHeight = job.sourceHeader.height;
  if (job.inWidth == 0 || job.inHeight == 0) fatalError(msg::noPixels);
  const std::uint32_t outWidth = scaledLength(job.inWidth, job.xMul, job.xDiv);
  const std::uint32_t outHeight = scaledLength(job.inHeight, job.yMul, job.yDiv);
  if (job.inWidth > kMaxWidth) fatalError(msg::inputTooWide);
  if (outWidth > kMaxWidth) fatalError(msg::outputTooWide);
  if (outHeight > kMaxHeight) fatalError(msg::outputTooTall);
  job.outWidth = static_cast<std::uint16_t>(outWidth);
  job.outHeight = static_cast<std::uint16_t>(outHeight);
}

// The pixel size, and a source file of exactly header and raster.
void checkSourceSize(ScaleJob& job) {
  job.bytesPerPixel = static_cast<std::uint16_t>(bytesPerPixel(job.sourceHeader));
  std::int64_t size = 0;
  const std::int64_t expected =
      std::int64_t{job.inWidth} * job.inHeight * job.bytesPerPixel + kTargaHeaderSize;
  if (dos::fileSize(job.source, size) != dos::kSuccess || size != expected) {
    fatalError(msg::wrongSize);
  }
  job.greyscale = job.bytesPerPixel == 1;
  job.outRowBytes = std::uint32_t{job.outWidth} * job.bytesPerPixel;
}

// The destination header: the source's, with origins 0 and the new size.
void writeDestHeader(ScaleJob& job) {
  job.destHeader = job.sourceHeader;
  job.destHeader.xOrigin = 0;
  job.destHeader.yOrigin = 0;
  job.destHeader.width = job.outWidth;
  job.destHeader.height = job.outHeight;
  const TargaBytes header = encodeTargaHeader(job.destHeader);
  if (const int status = dos::writeFile(job.dest.handle, header.data(), header.size());
      status != dos::kSuccess) {
    fatalError(std::string(msg::writingHeader) + causeOf(status));
  }
}

// The row buffers, the SpanTable, the vertical sums and the write block.
void allocateFixedBuffers(ScaleJob& job) {
  const std::uint32_t widest = std::max(job.inWidth, job.outWidth);
  allocate(job.sourceRow, std::size_t{widest} * job.bytesPerPixel);
  allocate(job.destRow, job.outRowBytes);
  allocate(job.spanTable, 2 * widest);
  allocate(job.rowSums, std::size_t{job.outWidth} * 3);
  job.rowsPerWrite = std::max<std::uint32_t>(1, kWriteBlockBytes / job.outRowBytes);
  allocate(job.writeBlock, std::size_t{job.rowsPerWrite} * job.outRowBytes);
}

// The RowCache: as many nodes as memory and the cap allow, at least one.
void allocateRowCache(ScaleJob& job) {
  const std::uint32_t nodeBytes = job.outRowBytes + 4u;
  const std::uint32_t cap = scaleLimits.maxCacheRows != 0
                                ? scaleLimits.maxCacheRows
                                : std::min<std::uint32_t>(job.rowsPerWrite, job.outHeight);
  job.rowNodes.clear();
  if (dos::largestFreeBlock() < nodeBytes) fatalError(msg::noMemory);
  RowNode* previous = nullptr;
  do {
    RowNode& node = job.rowNodes.emplace_back();
    node.row = std::make_unique<std::uint8_t[]>(job.outRowBytes);
    if (previous != nullptr) previous->next = &node;
    previous = &node;
  } while (job.rowNodes.size() < cap && dos::largestFreeBlock() >= nodeBytes);
  job.firstNode = &job.rowNodes.front();
  job.currentNode = job.firstNode;
}

// "Using N line buffers, B bytes." unless quiet.
void reportRowCache(const ScaleJob& job) {
  if (job.quiet) return;
  const std::uint32_t nodes = static_cast<std::uint32_t>(job.rowNodes.size());
  dos::writeLine("Using " + std::to_string(nodes) + " line buffers, " +
                 std::to_string(std::uint64_t{nodes} * job.outRowBytes) + " bytes.");
}

// The progress line: the share of source rows begun, whole per cent, in four
// columns. A single row counts as all of the image.
void showPercentage(std::uint32_t row, std::uint32_t height) {
  const double share = height > 1 ? static_cast<double>(row) / (height - 1) * 100.0 : 100.0;
  char text[16];
  std::snprintf(text, sizeof text, "\r%4ld%% ", std::lround(share));
  dos::writeText(text);
  dos::flushConsole();
}

}  // namespace

void openScaleJob() {
  ScaleJob& job = scaleJob;
  openJobFiles(job);
  checkSourceHeader(job);
  sizeDestination(job);
  checkSourceSize(job);
  writeDestHeader(job);
  allocateFixedBuffers(job);
  allocateRowCache(job);
  reportRowCache(job);
}

void scaleSourceRow() {
  ScaleJob& job = scaleJob;
  checkUserBreak();
  const std::size_t count = std::size_t{job.inWidth} * job.bytesPerPixel;
  std::size_t done = 0;
  if (dos::readFile(job.source, job.sourceRow.data(), count, done) != dos::kSuccess ||
      done != count) {
    fatalError(msg::readingInput);
  }
  scaleRowHorizontally(job);
}

void scaleImage() {
  ScaleJob& job = scaleJob;
  if (job.quiet) {
    dos::writeLine("Scaling " + nameWithExtension(job.sourceName) + " => " +
                   nameWithExtension(job.destName));
  } else {
    dos::writeLine("Scaling " + job.sourceName + " => " + job.destName);
  }

  // The percentages are for a person watching: in a file or a pipe, the
  // "Scaling" line says enough.
  const bool progressShown = dos::consoleIsTerminal();
  buildSpanTable();
  std::fill(job.rowSums.begin(), job.rowSums.end(), std::uint16_t{0});
  std::uint32_t filled = 0;  // vertical sub-cells summed into the current destination row

  for (std::uint32_t r = 0; r < job.inHeight; ++r) {
    if (r % 10 == 0 && progressShown) showPercentage(r, job.inHeight);
    scaleSourceRow();
    std::uint32_t remaining = job.yMul;
    while (remaining > 0) {
      const std::uint32_t w = std::min(remaining, job.yDiv - filled);
      remaining -= w;
      filled += w;
      addScaledRow(job, w);
      if (filled == job.yDiv) {
        finishDestRow(job, job.yDiv);
        storeDestRow();
        filled = 0;
      }
    }
  }
  if (filled > 0) {
    finishDestRow(job, filled);
    storeDestRow();
  }
  flushRowCache();

  if (!progressShown) return;
  std::string blank(80, ' ');  // the progress line blanked, the cursor back at its start
  blank.front() = '\r';
  blank.back() = '\r';
  dos::writeText(blank);
  dos::flushConsole();
}

void closeScaleJob() {
  ScaleJob& job = scaleJob;
  const dos::Handle source = job.source;
  job.source = dos::kNoHandle;
  if (dos::closeFile(source) != dos::kSuccess) fatalError(msg::closingInput);
  if (!closePendingOutput(job.dest)) {
    fatalError(std::string(msg::closingOutput) + causeOf(job.dest.status));
  }
  if (!commitPendingOutput(job.dest)) {
    fatalError(std::string(msg::renamingOutput) + causeOf(job.dest.status));
  }
}
