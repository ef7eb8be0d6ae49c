// raszoom's scaling engine: the ScaleJob record and its life cycle (open the
// source and the destination, check the source header, write the scaled image
// row by row, close). The pixel kernels are in scale_kernels.h, the RowCache
// routines in row_cache.cpp.
//
// Scaling is a box filter on a grid of sub-cells, in integer arithmetic: a row
// of w pixels scaled by m/d is w * m sub-cells, every source pixel covering m
// of them and every destination pixel d (the last one possibly fewer). Each
// destination value is the truncated mean of the source values under its
// sub-cells, first along each row, then across the horizontally scaled rows.
// The output size is the exact ratio rounded up, (s * m - 1) div d + 1, the
// same rule by which the planner sizes its stamps.
//
// The destination is a pending output (common/pending_output.h): written to a
// file beside it and renamed over it by closeScaleJob once complete and closed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/pending_output.h"
#include "common/targa.h"
#include "platform/files.h"

// The widest source and destination: every width a Targa header can hold.
// The buffers take about 34 bytes per pixel of the wider of the two rows (for
// 65535 pixels 2.2 MB), whatever the height.
inline constexpr std::uint32_t kMaxWidth = 65535;
inline constexpr std::uint32_t kMaxHeight = 65535;  // what the header can hold
// The largest single write of destination rows; a wider row is written in one
// write of its own.
inline constexpr std::uint32_t kWriteBlockBytes = 65528;

// Division of a sum of at most 255 * d by a divisor d from 1 to 255 (the sum
// of d byte values, or of byte values with weights adding up to d), as one
// 32-bit multiplication: sum * (2^24 div d + 1) / 2^24 exceeds sum / d by at
// most sum / 2^24 <= 255 * d / 2^24, which is below 1/d for every d up to
// 255, while the fraction of sum / d is at most 1 - 1/d; so the integer part
// is sum div d. The product stays below 2^32.
struct ByteDivider {
  explicit ByteDivider(std::uint32_t divisor) : factor((std::uint32_t{1} << 24) / divisor + 1) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>((sum * factor) >> 24);
  }
  std::uint32_t factor;
};

// ---------------------------------------------------------------- SpanTable
// One entry of the horizontal plan. Each pixel of the finer row (the source
// when shrinking, the destination when enlarging) owns the pair 2p, 2p + 1;
// the second entry takes the part after a boundary of the coarser row.
struct SpanEntry {
  std::uint8_t advance = 0;  // bit 0: move on to the next coarser pixel first
  std::uint8_t weight = 0;   // sub-cells this entry contributes
  // Accumulators of destination pixel k (not of this entry's own span).
  std::uint16_t sums[3] = {0, 0, 0};
};

// The SpanTable: 2 * max(inWidth, outWidth) entries, entriesInUse of them used.
using SpanTable = std::vector<SpanEntry>;

// ---------------------------------------------------------------- RowCache
// The RowCache is a list of RowNodes linked through `next`, owned by
// ScaleJob::rowNodes, filled from firstNode on up to currentNode and written
// out in blocks when full and at the end (storeDestRow, flushRowCache).
// One destination row waiting in the row cache.
struct RowNode {
  RowNode* next = nullptr;              // none for the last node
  std::unique_ptr<std::uint8_t[]> row;  // outRowBytes bytes
};

// ---------------------------------------------------------------- the job
struct ScaleJob {
  std::string sourceName;
  std::string destName;
  // Width scales by xMul/xDiv, height by yMul/yDiv: each pair reduced, 1..255.
  std::uint16_t xMul = 1, xDiv = 1;
  std::uint16_t yMul = 1, yDiv = 1;
  bool quiet = false;  // the short progress report
  dos::Handle source = dos::kNoHandle;
  PendingOutput dest;  // the destination being built
  TargaHeader sourceHeader;
  TargaHeader destHeader;
  std::uint16_t inWidth = 0, inHeight = 0;
  std::uint16_t outWidth = 0, outHeight = 0;
  std::uint16_t bytesPerPixel = 0;
  bool greyscale = false;
  std::uint32_t outRowBytes = 0;
  std::uint16_t lastColumnDivisor = 1;  // sub-cells of the last destination column

  // max(inWidth, outWidth) pixels: one source row, then in its start the
  // horizontally scaled row.
  std::vector<std::uint8_t> sourceRow;
  std::vector<std::uint8_t> destRow;  // one finished destination row
  SpanTable spanTable;
  std::uint32_t entriesInUse = 0;
  // The vertical sums of the destination row being collected, one per byte of
  // the row (outWidth * 3 are reserved, as for a colour image).
  std::vector<std::uint16_t> rowSums;
  std::vector<std::uint8_t> writeBlock;  // rowsPerWrite rows, at least one
  std::uint32_t rowsPerWrite = 0;

  // The row cache: a list of nodes linked through `next`, filled from
  // firstNode on; currentNode is the next one to fill (none when all are full).
  std::deque<RowNode> rowNodes;  // owns the nodes
  RowNode* firstNode = nullptr;
  RowNode* currentNode = nullptr;
};

extern ScaleJob scaleJob;

// The size of the RowCache. Tests lower it to run the cache with few nodes; the
// free memory it is measured against is the platform's (dos::largestFreeBlock).
struct ScaleLimits {
  // The most RowNodes the cache takes. 0 means one write block of rows
  // (rowsPerWrite), but no more than the image has: every flush is then a
  // single write of up to kWriteBlockBytes, and the cache holds less than 64 KB
  // of rows whatever the size of the image.
  std::uint32_t maxCacheRows = 0;
};

extern ScaleLimits scaleLimits;

// The length of the scaled line for a source line of `length` pixels (1 to
// 65535) scaled by multiplier/divisor (1 to 255 each): the exact ratio
// rounded up, (length * multiplier - 1) div divisor + 1. The destination's
// width and height; the planner chooses its operations by the same rule.
std::uint32_t scaledLength(std::uint32_t length, std::uint16_t multiplier, std::uint16_t divisor);

// Opens both files of the job (names, ratios and quiet already set), checks the
// source, writes the destination header and allocates every buffer; any
// failure is a fatal error.
void openScaleJob();
// The SpanTable for xMul/xDiv, and lastColumnDivisor.
void buildSpanTable();
// Reads the next source row and scales it horizontally into the start of
// sourceRow.
void scaleSourceRow();
// Writes every destination row, from the top, after the header.
void scaleImage();
// Puts destRow into the row cache, writing the cache out first when it is full.
void storeDestRow();
// Writes every filled node in blocks of up to rowsPerWrite rows; the cache is
// empty afterwards.
void flushRowCache();
// Closes the source, then the destination, and puts the destination in place.
void closeScaleJob();
