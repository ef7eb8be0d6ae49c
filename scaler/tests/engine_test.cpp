// The scaling engine in-process: the row cache with any number of nodes, the
// memory shortages, and the division used in the pixel paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <random>

#include "platform/file_operations.h"
#include "scaler/driver.h"
#include "scaler/scale_engine.h"
#include "scaler/tests/scaler_files.h"

namespace {

using namespace scaler_test;
using testing_support::TempDir;

// Prepares the job for scaling IN.TGA of the directory into OUT.TGA.
void prepare(const TempDir& dir, const Image& image, std::uint16_t xMul, std::uint16_t xDiv,
             std::uint16_t yMul, std::uint16_t yDiv) {
  dir.write("IN.TGA", targaFile(image));
  scaleJob = ScaleJob{};
  scaleJob.sourceName = dosName(dir, "IN.TGA");
  scaleJob.destName = dosName(dir, "OUT.TGA");
  scaleJob.xMul = xMul;
  scaleJob.xDiv = xDiv;
  scaleJob.yMul = yMul;
  scaleJob.yDiv = yDiv;
  scaleJob.quiet = true;
}

Image randomImage(std::uint16_t width, std::uint16_t height, int bpp, unsigned seed) {
  std::mt19937 random(seed);
  Image image{width, height, bpp, Bytes(std::size_t{width} * height * bpp)};
  for (std::uint8_t& value : image.raster) value = static_cast<std::uint8_t>(random());
  return image;
}

}  // namespace

TEST(ScaleEngine, TheDestinationIsTheSameWhateverTheNumberOfLineBuffers) {
  // Rows of 4095 colour pixels: five fit one write block, so caps above five
  // flush in several writes and caps below it in short ones.
  const Image image = randomImage(4095, 40, 3, 7);
  const Image expected = modelScale(image, 1, 1, 3, 2);
  for (const std::uint32_t cap : {1u, 2u, 5u, 7u, 12u, 60u, 0u}) {
    TempDir dir;
    prepare(dir, image, 1, 1, 3, 2);
    scaleLimits = ScaleLimits{};
    scaleLimits.maxCacheRows = cap;
    openScaleJob();
    EXPECT_EQ(scaleJob.rowsPerWrite, 5u);
    EXPECT_EQ(scaleJob.rowNodes.size(), cap == 0 ? 5u : cap);
    scaleImage();
    closeScaleJob();
    const Image out = imageOf(dir.read("OUT.TGA"));
    EXPECT_EQ(out.height, 60u) << cap;
    EXPECT_TRUE(out.raster == expected.raster) << "cap " << cap;
  }
  scaleLimits = ScaleLimits{};
}

TEST(SpanTable, EveryDestinationPixelGetsExactlyItsSubCells) {
  // What the walks rely on: the weights feeding one destination pixel add up
  // to xDiv (lastColumnDivisor for the last one), the coarser row moves on once
  // per boundary, and only at the second entry of a pair, whose weight is 0
  // when it does not move on. When enlarging, the end of the last source pixel
  // may still be marked by an entry of weight 0 after it.
  for (std::uint16_t m = 1; m <= 40; ++m) {
    for (std::uint16_t d = 1; d <= 40; ++d) {
      if (std::gcd(m, d) != 1) continue;
      for (std::uint16_t width : {1, 2, 3, 5, 8, 13, 40, 97}) {
        scaleJob = ScaleJob{};
        scaleJob.xMul = m;
        scaleJob.xDiv = d;
        scaleJob.inWidth = width;
        scaleJob.outWidth = static_cast<std::uint16_t>((width * m - 1) / d + 1);
        scaleJob.spanTable.assign(2u * std::max(scaleJob.inWidth, scaleJob.outWidth), SpanEntry{});
        buildSpanTable();
        const std::string note =
            std::to_string(m) + "/" + std::to_string(d) + " on " + std::to_string(width);
        const bool shrinking = m <= d;
        ASSERT_EQ(scaleJob.entriesInUse, 2u * (shrinking ? width : scaleJob.outWidth)) << note;
        std::vector<std::uint32_t> perDest(scaleJob.outWidth);
        std::uint32_t coarser = 0;  // index of the coarser pixel reached
        for (std::uint32_t k = 0; k < scaleJob.entriesInUse; ++k) {
          const SpanEntry& entry = scaleJob.spanTable[k];
          ASSERT_TRUE(entry.advance == 0 || k % 2 == 1) << note << " entry " << k;
          coarser += entry.advance;
          if (!shrinking && coarser == width) {
            EXPECT_EQ(entry.weight, 0) << note << " " << k;
          }
          if (k % 2 == 1 && entry.advance == 0) {
            EXPECT_EQ(entry.weight, 0) << note << " " << k;
          }
          perDest[shrinking ? coarser : k / 2] += entry.weight;
        }
        if (shrinking) {
          EXPECT_EQ(coarser + 1u, scaleJob.outWidth) << note;
        } else {
          EXPECT_TRUE(coarser + 1u == width || coarser == width) << note;
        }
        for (std::uint32_t q = 0; q + 1 < scaleJob.outWidth; ++q) EXPECT_EQ(perDest[q], d) << note;
        EXPECT_EQ(perDest.back(), scaleJob.lastColumnDivisor) << note;
        EXPECT_EQ(scaleJob.lastColumnDivisor, (width * m) % d == 0 ? d : (width * m) % d) << note;
      }
    }
  }
}

namespace {

// The fixed buffers fit (writeBlock is the last of them), no row node does.
std::uint32_t fixedBuffersOnly() {
  return scaleJob.writeBlock.empty() ? 1u << 20 : 8u;
}

// Runs openScaleJob with a probe of the heap in a child process and returns
// what it printed; the child must end with exit code 20.
std::string openWithHeap(std::uint32_t (*probe)(), const TempDir& dir) {
  const std::string console = (dir.path() / "console.txt").string();
  EXPECT_EXIT(
      {
        std::freopen(console.c_str(), "w", stdout);
        installBreakHandling();
        dos::FileOperations shortOfMemory = dos::hostFileOperations();
        shortOfMemory.largestFreeBlock = probe;
        dos::setFileOperations(shortOfMemory);
        openScaleJob();
      },
      testing::ExitedWithCode(20), "");
  return dir.read("console.txt");
}

}  // namespace

TEST(ScaleEngineDeathTest, MemoryShortagesAreReportedAndLeaveNoDestination) {
  {
    TempDir dir;
    prepare(dir, randomImage(100, 10, 3, 1), 1, 2, 1, 2);
    scaleJob.quiet = false;
    EXPECT_EQ(openWithHeap(
                  +[]() -> std::uint32_t { return 100; }, dir),
              "Error: not enough conventional memory!\r\n");
    EXPECT_EQ(dir.files().size(), 2u);  // IN.TGA and console.txt
  }
  {
    TempDir dir;
    prepare(dir, randomImage(100, 10, 3, 1), 1, 2, 1, 2);
    scaleJob.quiet = false;
    EXPECT_EQ(openWithHeap(fixedBuffersOnly, dir), "Error: Not enough memory.!\r\n");
    EXPECT_EQ(dir.files().size(), 2u);
  }
}

TEST(ByteDivider, GivesTheTruncatedQuotientOfEverySumOfByteValues) {
  for (std::uint32_t divisor = 1; divisor <= 255; ++divisor) {
    const ByteDivider divide(divisor);
    for (std::uint32_t sum = 0; sum <= 255 * divisor; ++sum) {
      if (divide(sum) != sum / divisor) {
        ADD_FAILURE() << sum << " div " << divisor;
        return;
      }
    }
  }
}
