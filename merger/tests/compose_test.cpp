// The compositing engine: the conversions, the clearing writes, and the faults
// of the file layer and the memory, injected through the platform's table of
// file operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/targa.h"
#include "merger/compose.h"
#include "merger/driver.h"
#include "platform/file_operations.h"
#include "platform/runtime.h"
#include "tests/support/run_program.h"

using testing_support::TempDir;

namespace {

// Sets the run up for an image OUT.TGA in the directory and restores the
// services afterwards.
class ComposeTest : public testing::Test {
 protected:
  void prepare(std::uint16_t width, std::uint16_t height, bool grey) {
    // Starts from a fresh record, because mergeRun is global: a completed flag or line number from
    // an earlier case in the same loop would otherwise carry over.
    mergeRun = MergeRun{};
    mergeRun.destName = dos::dosPathOfHost((dir.path() / "OUT.TGA").string());
    mergeRun.destWidth = width;
    mergeRun.destHeight = height;
    mergeRun.destGrey = grey;
  }
  void TearDown() override {
    discardDestination();
    dos::setFileOperations(dos::hostFileOperations());
  }

  // Runs `body` in a child process that must end with exit code 20 and
  // returns what it printed.
  std::string failingRun(const std::function<void()>& body) {
    // The exit assertion of gtest matches stderr, while the messages go to stdout, so stdout is
    // sent to a file and read back. A body that returns reaches exitProgram(0) and fails the
    // expectation of code 20, and faults set inside it end with the child process.
    const std::string console = (dir.path() / "console.txt").string();
    EXPECT_EXIT(
        {
          std::freopen(console.c_str(), "w", stdout);
          dos::addExitHandler(exitCleanup);
          body();
          dos::exitProgram(0);
        },
        testing::ExitedWithCode(20), "");
    std::ifstream in(console, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Removed before returning, so that the callers' dir.files() checks see just what the run left
    // behind.
    std::filesystem::remove(console);
    return text.str();
  }

  TempDir dir;
};

std::vector<std::size_t> writes;
std::int64_t countingWrite(int handle, const void* buffer, std::size_t count) {
  writes.push_back(count);
  return dos::hostFileOperations().write(handle, buffer, count);
}

// Lays the fault rules over the host's operations.
void useFaults(const char* rules) {
  ASSERT_TRUE(dos::injectFaults(rules)) << rules;
}

}  // namespace

TEST(MergeConversion, GreyIsThirtyRedFiftyNineGreenElevenBlueRoundedDown) {
  struct Case {
    std::uint8_t blue, green, red, grey;
  };
  // With 255 in one channel the weights show singly: red gives 30 * 255 / 100 = 76.5, cut to 76,
  // blue 28.05, cut to 28, green 150.45, cut to 150.
  const Case cases[] = {
      {0, 0, 255, 76}, {255, 0, 0, 28}, {0, 255, 0, 150}, {255, 255, 255, 255},
      {0, 0, 0, 0},    {1, 1, 1, 1},    {2, 1, 1, 1},  // 102 / 100 drops the remainder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(greyOf(c.blue, c.green, c.red), c.grey)
        << int(c.blue) << "," << int(c.green) << "," << int(c.red);
  }
}

TEST(MergeConversion, RowsConvertInPlaceWithoutLosingAPixel) {
  // Shrinking may run forwards, as pixel i is written at byte i and read from 3i. The third pixel
  // gives (11 * 10 + 59 * 20 + 30 * 30) / 100 = 21.9, so 21.
  std::vector<std::uint8_t> row = {0, 0, 255, 255, 0, 0, 10, 20, 30, 9, 9, 9};
  rowToGrey(row.data(), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.begin() + 4),
            (std::vector<std::uint8_t>{76, 28, 21, 9}));
  // bytes beyond the converted pixels are left alone
  EXPECT_EQ(std::vector<std::uint8_t>(row.begin() + 4, row.end()),
            (std::vector<std::uint8_t>{0, 0, 10, 20, 30, 9, 9, 9}));

  // Growing in place is the harder direction: writing pixel 0 to bytes 0 to 2 first would
  // overwrite the grey values 2 and 3 before they are read. The 77 at the end shows that nothing
  // past 3 * 3 bytes is touched.
  row = {1, 2, 3, 77, 77, 77, 77, 77, 77, 77};
  rowToColour(row.data(), 3);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 77}));
  rowToColour(row.data(), 0);  // a row of no pixels converts nothing
  rowToGrey(row.data(), 0);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 77}));
}

TEST_F(ComposeTest, ClearsTheRasterInBlocksOf65528Bytes) {
  struct Case {
    std::uint16_t width, height;
    bool grey;
    std::vector<std::size_t> writes;  // after the 18 header bytes
  };
  // 800 * 600 * 3 is 1,440,000 bytes; 21 full blocks cover 1,376,088 and the last write takes the
  // remaining 63,912.
  std::vector<std::size_t> colour800(21, kClearingBlockSize);
  colour800.push_back(800 * 600 * 3 - 21 * kClearingBlockSize);
  const std::vector<Case> cases = {
      {800, 600, false, colour800},
      {1, 1, true, {1}},
      {65528, 1, true, {kClearingBlockSize}},  // no empty last write
  };
  for (const Case& c : cases) {
    prepare(c.width, c.height, c.grey);
    writes.clear();
    dos::FileOperations counting = dos::hostFileOperations();
    counting.write = countingWrite;
    dos::setFileOperations(counting);
    createDestination();
    closeDestination();
    std::vector<std::size_t> expected = {18};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    EXPECT_EQ(writes, expected) << c.width << "x" << c.height;
    // Three bytes per pixel even for a grey image, which leaves room for a colour source row that
    // rowToGrey shrinks in place.
    EXPECT_EQ(rowBuffer.size(), std::size_t{3} * c.width);
    EXPECT_EQ(destBytesPerPixel, c.grey ? 1 : 3);
    // The image was closed but not committed, so discarding it must remove the file; the check
    // after the loop finds the directory empty.
    discardDestination();
  }
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(ComposeTest, ADiskFullWhileClearingEndsTheRunWithoutAnImage) {
  // The header is write 1 and the first clearing block write 2, so the fault strikes the second
  // block, with part of the raster already written.
  prepare(800, 600, false);
  EXPECT_EQ(failingRun([] {
              useFaults("write:3:ENOSPC");
              createDestination();
            }),
            "Error writing to destination file (disk full)!\r\n");
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(ComposeTest, AFailedHeaderWriteIsReportedAsSuch) {
  prepare(8, 8, true);
  EXPECT_EQ(failingRun([] {
              useFaults("write:1+:ENOSPC");
              createDestination();
            }),
            "Error writing targa header (disk full)!\r\n");
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(ComposeTest, TooLittleMemoryGetsTheMemoryMessageAfterError) {
  prepare(8, 8, true);
  EXPECT_EQ(failingRun([] {
              useFaults("memory:1+:1000");
              createDestination();
            }),
            "Error: not enough conventional memory!\r\n");
  EXPECT_TRUE(dir.files().empty());
}

TEST_F(ComposeTest, AFailedRowWriteOrSeekOrCloseEndsTheRunWithoutAnImage) {
  struct Case {
    const char* message;
    const char* faults;  // on the image being built
  };
  const Case cases[] = {
      // writes 1 and 2 are the header and the cleared raster
      {"Error writing to destination file (disk full)!\r\n", "write:3:ENOSPC:OUT.TA$"},
      {"Error seeking in destination file!\r\n", "seek:1:EIO:OUT.TA$"},
      {"Error closing output file (write fault)!\r\n", "close:1:EIO:OUT.TA$"},
  };
  // The source is 2 x 1 and goes to 1,1 of a 4 x 4 image, so it fits and the run gets as far as
  // its fault. The 16 cleared bytes take one write, which makes the pasted row write 3.
  const std::string source = dos::dosPathOfHost((dir.path() / "A.TGA").string());
  {
    std::ofstream out(dir.path() / "A.TGA", std::ios::binary);
    const TargaBytes header = encodeTargaHeader(newTargaHeader(2, 1, true));
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out.write("\x05\x06", 2);
  }
  for (const Case& c : cases) {
    prepare(4, 4, true);
    EXPECT_EQ(failingRun([&] {
                useFaults(c.faults);
                createDestination();
                pasteSource(1, 1, source);
                closeDestination();
              }),
              c.message);
    EXPECT_EQ(dir.files().size(), 1u) << c.message;  // A.TGA alone
  }
}
