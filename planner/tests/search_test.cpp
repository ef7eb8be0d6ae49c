// The scaling factor search on image lists built in memory: the progress lines
// of the bisection, the chosen factor, the error when nothing fits, the crop of
// the index size, the disk estimate and the number formats.
#include "planner/search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "planner/tests/layout_fixture.h"
#include "planner/tests/search_lines.h"
#include "tests/support/run_program.h"

using namespace layout_test;

namespace {

using ScalingFactorSearch = LayoutFixture;
using ScalingFactorSearchDeathTest = LayoutFixture;

std::string runSearch() {
  testing::internal::CaptureStdout();
  searchScalingFactor();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(FactorText, RoundsHalfUpOnTheDecimalDigitsInFiveCharacters) {
  struct Case {
    double factor;
    const char* text;
  };
  const Case cases[] = {
      {0.4375, "0.438"}, {0.0625, "0.063"}, {0.5, "0.500"},        {1.5, "1.500"},
      {0.45, "0.450"},   {0.0101, "0.010"}, {0.00390625, "0.004"}, {0.9995, "1.000"},
      {0.0004, "0.000"}, {0.0, "0.000"},    {9.9996, "10.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(factorText(c.factor), c.text) << c.factor;
}

TEST(FileKb, CountsTargaFilesInUnitsOf2048Bytes) {
  struct Case {
    std::uint64_t pixelBytes;
    std::uint64_t kb;
    const char* note;
  };
  const Case cases[] = {
      {100 * 75, 8, "greyscale 100 x 75: 7518 bytes, 4 units"},
      {100 * 75 * 3, 22, "colour 100 x 75: 22518 bytes, 11 units"},
      {800 * 600 * 3, 1408, "colour 800 x 600"},
      {2048 - 18, 2, "exactly one unit"},
      {2048 - 17, 4, "one byte more"},
      {std::uint64_t{40000} * 40000 * 3, 4687502, "beyond 32 bits"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileKb(c.pixelBytes), c.kb) << c.note;
}

TEST_F(ScalingFactorSearch, BisectsToTheLargestFittingRatio) {
  // The 1000-pixel stamp fits the 450-pixel index exactly up to the ratio 0.45.
  const testing_support::OneProcessor oneProcessor;  // the estimate counts one decoded image
  options.indexWidth = 450;
  options.colourMode = 'G';
  useSources({{1000, 1}, {1, 1}});
  const std::string expected = kSearchLinesAt450;
  EXPECT_EQ(runSearch(), expected);
  EXPECT_EQ(scaleMultiplier, 9);
  EXPECT_EQ(scaleDivisor, 20);
}

TEST_F(ScalingFactorSearch, StartsWhereTheStampsCoverTheIndexButNeverAboveOne) {
  struct Case {
    std::uint16_t indexWidth, indexHeight;
    std::vector<Source> sources;
    const char* firstLine;
    const char* chosen;
  };
  const Case cases[] = {
      // 2 x 100 pixels in 300 x 300: start at 1, end near twice the size.
      {300,
       300,
       {{10, 10}, {10, 10}},
       "Trying scaling factor 1.000 ->  1/ 1 fits\r\n",
       "Ok, chose scaling factor 2.000\r\n"},
      // 4 x 10000 pixels in 100 x 100: start at 0.5.
      {100,
       100,
       {{100, 100}, {100, 100}, {100, 100}, {100, 100}},
       "Trying scaling factor 0.500 ->  1/ 2 doesn't fit\r\n",
       "Ok, chose scaling factor 0.360\r\n"},
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.indexWidth = c.indexWidth;
    options.indexHeight = c.indexHeight;
    useSources(c.sources);
    const std::string output = runSearch();
    EXPECT_EQ(output.substr(0, output.find('\n') + 1), c.firstLine);
    EXPECT_NE(output.find(c.chosen), std::string::npos) << output;
  }
}

TEST_F(ScalingFactorSearchDeathTest, EndsTheProgramWhenNotEvenTheSmallestRatioFits) {
  // No stamp with its 10 name rows fits 10 rows.
  options.indexWidth = 100;
  options.indexHeight = 10;
  useSources({{10, 10}, {10, 10}});
  testing_support::TempDir directory;
  const std::string file = (directory.path() / "console.txt").string();
  EXPECT_EXIT(
      {
        if (std::freopen(file.c_str(), "w", stdout) == nullptr) std::_Exit(1);
        searchScalingFactor();
      },
      testing::ExitedWithCode(20), "");
  std::ifstream in(file, std::ios::binary);
  std::stringstream console;
  console << in.rdbuf();
  EXPECT_EQ(console.str(),
            "Trying scaling factor 1.000 ->  1/ 1 doesn't fit\r\n"
            "Trying scaling factor 0.500 ->  1/ 2 doesn't fit\r\n"
            "Trying scaling factor 0.250 ->  1/ 4 doesn't fit\r\n"
            "Trying scaling factor 0.125 ->  1/ 8 doesn't fit\r\n"
            "Trying scaling factor 0.063 ->  1/16 doesn't fit\r\n"
            "Trying scaling factor 0.031 ->  1/32 doesn't fit\r\n"
            "Trying scaling factor 0.016 ->  1/64 doesn't fit\r\n"
            "Trying scaling factor 0.008 ->  1/99 doesn't fit\r\n"
            "Error: reached minimum scaling factor 0.01\r\n"
            // A stamp at 1/1 with its name takes 20 rows; the candidate
            // before, 192 x 19, has 19.
            "Try /W208 /H21 for a larger index image.\r\n");
}

TEST_F(ScalingFactorSearch, CropsTheIndexToTheUsedAreaAndEstimatesTheDiskSpace) {
  // At 1/1 the row of three 90-pixel stamps is 286 wide, centred at 7; the
  // fourth stamp moves up 30 under the second: 88 + 40 + 10 = 138 rows.
  // Greyscale: stamps 10 + 3 x 4 Kb, index 286 x 138 40 Kb, on one processor
  // one decoded image at a time, the largest 90 x 100 10 Kb.
  const testing_support::OneProcessor oneProcessor;
  options.indexWidth = 300;
  options.indexHeight = 138;
  options.colourMode = 'G';
  useSources({{90, 100}, {90, 40}, {90, 40}, {90, 40}});
  const std::string output = runSearch();
  const std::string tail =
      "Ok, chose scaling factor 1.000\r\n"
      "Using max. 72 Kb of temporary disk space (73728 bytes).\r\n";
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(output.substr(output.size() - tail.size()), tail) << output;
  EXPECT_EQ(options.indexWidth, 286);
  EXPECT_EQ(options.indexHeight, 138);
  EXPECT_EQ(placements(),
            (std::vector<Placement>{{0, 0, 0}, {98, 30, 0}, {196, 30, 0}, {98, 88, 1}}));
  for (const ImageEntry* e = head; e != nullptr; e = e->next) {
    EXPECT_EQ(e->stampWidth, e->width);
    EXPECT_EQ(e->stampHeight, e->height);
  }
  applyVerticalShift();  // the driver's second shift
  EXPECT_EQ(placements(),
            (std::vector<Placement>{{0, 0, 0}, {98, 30, 0}, {196, 30, 0}, {98, 88, 1}}));

  // The same in colour: stamps 28 + 3 x 12 Kb, index 116 Kb, decoded 28 Kb.
  resetPlanner();
  options.indexWidth = 300;
  options.indexHeight = 138;
  options.colourMode = 'C';
  useSources({{90, 100}, {90, 40}, {90, 40}, {90, 40}});
  const std::string colour = runSearch();
  EXPECT_NE(colour.find("Using max. 208 Kb of temporary disk space (212992 bytes).\r\n"),
            std::string::npos)
      << colour;
}

// The decoded images that lie beside the stamps at once: one per job, the
// largest first, each at the size its block decodes it (at 1/40 the stamps of
// the three large photographs come from their images at 1/8; the stamp of 16
// x 16, a pixel, from the photograph itself), or at full size with /F-.
TEST_F(ScalingFactorSearch, CountsTheDecodedImagesOfEveryJobAtTheirDecodedSize) {
  struct Case {
    bool fast;
    std::size_t atOnce;
    std::uint64_t kb;
    const char* note;
  };
  const Case cases[] = {
      {true, 1, 1100, "750 x 500"},
      {true, 2, 1100 + 550, "and 500 x 375"},
      {true, 64, 1100 + 550 + 88 + 2, "all four: 200 x 150 and 16 x 16 too"},
      {false, 1, 70314, "6000 x 4000"},
      {false, 3, 70314 + 35158 + 5626, "and 4000 x 3000, 1600 x 1200"},
      {false, 4, 70314 + 35158 + 5626 + 2, "and 16 x 16"},
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.colourMode = 'C';
    options.fastDecode = c.fast;
    useSources({{1600, 1200}, {4000, 3000}, {16, 16}, {6000, 4000}});
    scaleMultiplier = 1;
    scaleDivisor = 40;
    EXPECT_EQ(decodedImagesKb(c.atOnce), c.kb) << (c.fast ? "/F+ " : "/F- ") << c.note;
  }
}
