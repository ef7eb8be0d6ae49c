// rasplan as a process: what it prints from the end of the header summary up
// to the disk estimate, for JPEG files that hold nothing but their headers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "planner/tests/search_lines.h"
#include "tests/support/run_program.h"

namespace {

// A start-of-image marker and a baseline frame header: all the planner reads.
std::string jpegHeader(int width, int height) {
  std::string bytes = "\xFF\xD8\xFF\xC0";
  const int header[] = {0, 11, 8, height >> 8, height & 255, width >> 8, width & 255, 1};
  for (int b : header) bytes += static_cast<char>(b);
  return bytes + std::string("\x01\x11\x00", 3);
}

}  // namespace

TEST(PlannerSearch, PrintsEveryNewRatioTheChoiceAndTheDiskEstimate) {
  // A 1000-pixel line fits the 450-pixel index exactly up to the ratio 0.45.
  // On one processor the estimate counts one decoded image.
  const testing_support::OneProcessor oneProcessor;
  testing_support::TempDir directory;
  directory.write("A.JPG", jpegHeader(1000, 1));
  directory.write("B.JPG", jpegHeader(1, 1));
  testing_support::RunOptions run;
  run.directory = directory.path();
  const auto result = testing_support::runProgram("rasplan", {"/W450", "/D-", "*.JPG"}, run);

  const std::string total = "------ 2 files, index image will be greyscale\r\n";
  const std::string search = kSearchLinesAt450;
  const std::size_t start = result.output.find(total);
  ASSERT_NE(start, std::string::npos) << result.output;
  EXPECT_EQ(result.output.substr(start + total.size(), search.size()), search) << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(PlannerSearch, EndsWithTheMinimumFactorErrorWhenNothingFits) {
  // Ten rows of index height leave no room for a stamp and its name.
  testing_support::TempDir directory;
  directory.write("A.JPG", jpegHeader(10, 10));
  directory.write("B.JPG", jpegHeader(10, 10));
  testing_support::RunOptions run;
  run.directory = directory.path();
  const auto result =
      testing_support::runProgram("rasplan", {"/W100", "/H10", "/D-", "*.JPG"}, run);
  const std::string ending =
      "Trying scaling factor 0.008 ->  1/99 doesn't fit\r\n"
      "Error: reached minimum scaling factor 0.01\r\n"
      "Try /W208 /H21 for a larger index image.\r\n";
  ASSERT_GE(result.output.size(), ending.size()) << result.output;
  EXPECT_EQ(result.output.substr(result.output.size() - ending.size()), ending) << result.output;
  EXPECT_EQ(result.exitCode, 20);
  EXPECT_FALSE(directory.exists("INDEX.BAT"));
}

namespace {

struct Plan {
  int exitCode = -1;
  std::string output;
  int medianStamp = 0;  // the longer side of the median photograph's stamp; 0 without a plan
};

// 400 photographs of three cameras at the command line's index size; the
// median photograph is one of the 134 of 2400 x 3200.
constexpr int kMedianSide = 3200;

Plan planFourHundred(const std::vector<std::string>& options) {
  testing_support::TempDir directory;
  directory.write("LARGE.JPG", jpegHeader(4000, 3000));
  directory.write("PHONE.JPG", jpegHeader(2400, 3200));
  directory.write("SMALL.JPG", jpegHeader(2000, 1500));
  std::vector<std::string> words = options;
  words.push_back("/D-");
  words.push_back("/F-");  // the planned ratio stands on every scaler line
  words.insert(words.end(), 133, "LARGE");
  words.insert(words.end(), 134, "PHONE");
  words.insert(words.end(), 133, "SMALL");
  testing_support::RunOptions run;
  run.directory = directory.path();
  const auto result = testing_support::runProgram("rasplan", words, run);
  Plan plan{result.exitCode, result.output, 0};
  if (result.exitCode == 0) {
    const std::string batch = directory.read("INDEX.BAT");
    int m = 0, n = 0;
    const std::size_t at = batch.find(" X*");
    if (at != std::string::npos &&
        std::sscanf(batch.c_str() + at, " X*%d Y*%*d X/%d", &m, &n) == 2) {
      plan.medianStamp = (kMedianSide * m - 1) / n + 1;  // the rule raszoom sizes its output by
    }
  }
  return plan;
}

}  // namespace

// An index without a shape gets its own advice line.
TEST(PlannerSearch, SaysWhichSideIsZeroWhenTheIndexHasNoShape) {
  const std::pair<const char*, const char*> cases[] = {
      {"/W0", "The index width is 0: give /W a width, such as /W800.\r\n"},
      {"/H0", "The index height is 0: give /H a height, such as /H600.\r\n"},
  };
  for (const auto& [option, advice] : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", jpegHeader(10, 10));
    directory.write("B.JPG", jpegHeader(10, 10));
    testing_support::RunOptions run;
    run.directory = directory.path();
    const auto result = testing_support::runProgram("rasplan", {"/D-", option, "*.JPG"}, run);
    EXPECT_EQ(result.exitCode, 20) << option;
    EXPECT_TRUE(result.output.ends_with("Error: reached minimum scaling factor 0.01\r\n" +
                                        std::string(advice)))
        << result.output;
  }
}

TEST(PlannerSearch, AdvisesTheSmallestIndexOfTheSameShapeThatTakesThePhotographs) {
  const Plan failed = planFourHundred({});
  EXPECT_EQ(failed.exitCode, 20);
  const std::string error = "Error: reached minimum scaling factor 0.01\r\n";
  const std::size_t at = failed.output.find(error);
  ASSERT_NE(at, std::string::npos) << failed.output;
  int width = 0, height = 0, perSheet = 0, sheetCount = 0;
  ASSERT_EQ(std::sscanf(failed.output.c_str() + at + error.size(),
                        "Try /W%d /H%d for a larger index image, or /P%d for %d sheets.\r\n",
                        &width, &height, &perSheet, &sheetCount),
            4)
      << failed.output;
  EXPECT_TRUE(failed.output.ends_with(" sheets.\r\n")) << failed.output;
  EXPECT_EQ(width % 16, 0);
  EXPECT_EQ(height, (width * 600 * 2 + 800) / (800 * 2)) << "the shape of 800 x 600";

  const Plan advised =
      planFourHundred({"/W" + std::to_string(width), "/H" + std::to_string(height)});
  EXPECT_EQ(advised.exitCode, 0) << advised.output;
  EXPECT_GE(advised.medianStamp, 64);
  for (const auto& [w, h] :
       {std::pair{width - 16, height - 16}, std::pair{width - 16, (width - 16) * 3 / 4}}) {
    const Plan smaller = planFourHundred({"/W" + std::to_string(w), "/H" + std::to_string(h)});
    EXPECT_TRUE(smaller.exitCode == 20 || smaller.medianStamp < 64)
        << w << " x " << h << ": " << smaller.medianStamp;
  }

  // The sheets advised keep the median stamp at 64 pixels; one sheet fewer
  // does not.
  const Plan paged = planFourHundred({"/P" + std::to_string(perSheet)});
  EXPECT_EQ(paged.exitCode, 0) << paged.output;
  EXPECT_GE(paged.medianStamp, 64);
  EXPECT_NE(paged.output.find("------ " + std::to_string(sheetCount) + " sheets"),
            std::string::npos)
      << paged.output;
  ASSERT_GT(sheetCount, 1);
  const int fewer = (400 + sheetCount - 2) / (sheetCount - 1);
  const Plan crowded = planFourHundred({"/P" + std::to_string(fewer)});
  EXPECT_TRUE(crowded.exitCode == 20 || crowded.medianStamp < 64) << crowded.medianStamp;
}

TEST(PlannerSearch, SaysWhenNoIndexImageCouldTakeThePhotographs) {
  // 2048 pixels between stamps leave room for at most 31 x 24 of them, however
  // large the index image.
  testing_support::TempDir directory;
  directory.write("A.JPG", jpegHeader(1000, 750));
  std::vector<std::string> words = {"/S2048", "/D-"};
  words.insert(words.end(), 800, "A");
  testing_support::RunOptions run;
  run.directory = directory.path();
  const auto result = testing_support::runProgram("rasplan", words, run);
  EXPECT_EQ(result.exitCode, 20);
  EXPECT_TRUE(result.output.ends_with(
      "Error: reached minimum scaling factor 0.01\r\n"
      "Too many photographs for one index image: plan them in smaller groups.\r\n"))
      << result.output;
  EXPECT_FALSE(directory.exists("INDEX.BAT"));
}
