// rasplan as a process: what it prints from the end of the header summary up
// to the disk estimate, for JPEG files that hold nothing but their headers.
#include <gtest/gtest.h>

#include <string>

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
