// The pixels raszoom writes: small worked examples, and random images against
// the closed form of the filter for a table of ratios.
#include <gtest/gtest.h>

#include <random>

#include "scaler/tests/scaler_files.h"

namespace {

using namespace scaler_test;
using testing_support::RunResult;
using testing_support::TempDir;

// Scales the image with the operations and returns the file written.
std::string scaled(const Image& image, std::vector<std::string> operations) {
  TempDir dir;
  // The command line names the source without its extension, so these runs also depend on IN being
  // completed to IN.TGA. OUT.TGS is given in full and has to keep its own extension.
  dir.write("IN.TGA", targaFile(image));
  std::vector<std::string> words = {"/Q", "IN", "OUT.TGS"};
  words.insert(words.end(), operations.begin(), operations.end());
  const RunResult run = zoom(dir, words);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // A run that leaves no destination yields an empty string instead of an exception from at(). The
  // exit code check above does not end the test, so the caller goes on with whatever is returned
  // here.
  return run.files.count("OUT.TGS") ? run.files.at("OUT.TGS") : std::string();
}

}  // namespace

// The expected rasters are written out by hand and not taken from modelScale, so an error shared
// by program and model would still show. A source pixel counts as xMul sub-cells, and a
// destination pixel is the sum of its xDiv sub-cells divided by xDiv. A last pixel that gets fewer
// divides by the number it has.
TEST(RaszoomPixels, WorkedExamples) {
  struct Case {
    std::string note;
    Image in;
    std::vector<std::string> operations;
    Image out;
  };
  const Bytes r0 = {0, 100, 255}, r1 = {255, 1, 2}, r2 = {30, 60, 90}, r3 = {7, 8, 9};
  const auto rows = [](std::initializer_list<Bytes> list) {
    Bytes all;
    for (const Bytes& row : list) all.insert(all.end(), row.begin(), row.end());
    return all;
  };
  // With Y*3 Y/2 the middle row takes one sub-row of r0 and one of r1: (0 + 255) / 2 = 127, (100 +
  // 1) / 2 = 50, (255 + 2) / 2 = 128. Seven rows doubled are fourteen sub-rows taken in threes:
  // the first three give (0 + 0 + 3) / 3 = 1, the two left over 36 / 2 = 18. The last case loses a
  // fraction on each axis: the rows become 0 and 1, then (0 + 1) / 2 is 0, though the mean of the
  // four is 1.
  const std::vector<Case> cases = {
      {"X/2 on five pixels: the last column is the last pixel alone",
       {5, 1, 1, {10, 21, 30, 41, 200}},
       {"X/2"},
       {3, 1, 1, {15, 35, 200}}},
      {"X*3 X/2: the middle pixel has one sub-cell of each source pixel",
       {2, 1, 1, {0, 255}},
       {"X*3", "X/2"},
       {3, 1, 1, {0, 127, 255}}},
      {"X*3 X/2 on colour: each channel alike",
       {2, 1, 3, {0, 10, 255, 255, 21, 0}},
       {"X*3", "X/2"},
       {3, 1, 3, {0, 10, 255, 127, 15, 127, 255, 21, 0}}},
      {"X*2 repeats every pixel", {2, 1, 1, {5, 9}}, {"X*2"}, {4, 1, 1, {5, 5, 9, 9}}},
      {"Y*2 repeats every row",
       {3, 2, 1, rows({r0, r1})},
       {"Y*2"},
       {3, 4, 1, rows({r0, r0, r1, r1})}},
      {"Y*3 Y/2 blends the middle row",
       {3, 2, 1, rows({r0, r1})},
       {"Y*3", "Y/2"},
       {3, 3, 1, rows({r0, {127, 50, 128}, r1})}},
      {"Y/3 on four rows",
       {3, 4, 1, rows({r0, r1, r2, r3})},
       {"Y/3"},
       {3, 2, 1, rows({{95, 53, 115}, r3})}},
      {"a height of 7 with Y*2 Y/3 gives 5 rows",
       {1, 7, 1, {0, 3, 6, 9, 12, 15, 18}},
       {"Y*2", "Y/3"},
       {1, 5, 1, {1, 5, 10, 14, 18}}},
      {"truncated once per axis: below the mean of all four",
       {2, 2, 1, {0, 1, 1, 2}},
       {"X/2", "Y/2"},
       {1, 1, 1, {0}}},
  };
  for (const Case& c : cases) {
    TargaHeader header;
    const Image out = imageOf(scaled(c.in, c.operations), &header);
    // The sizes are compared as well as the raster, since 2 x 3 and 3 x 2 pixels fill rasters of
    // the same length. A failure does not stop the loop, so the later cases still run.
    EXPECT_EQ(out.width, c.out.width) << c.note;
    EXPECT_EQ(out.height, c.out.height) << c.note;
    EXPECT_EQ(out.bytesPerPixel, c.out.bytesPerPixel) << c.note;
    EXPECT_EQ(out.raster, c.out.raster) << c.note;
  }
}

TEST(RaszoomPixels, AllFactorsOneCopiesThePixelsAndClearsTheOrigins) {
  // A type 3 header with 24 bits is a colour image; everything but the origins
  // and the size is kept as read.
  Image image{3, 2, 3, {}};
  // The bytes run from 0 to 17 * 13 = 221, so none wraps and no two are equal; a pixel or channel
  // in the wrong place changes the result.
  for (int i = 0; i < 18; ++i) image.raster.push_back(static_cast<std::uint8_t>(i * 13));
  std::string file = targaFile(image);
  file[2] = 3;
  // A Targa header holds the x origin in bytes 8 and 9 and the y origin in bytes 10 and 11, low
  // byte first. Setting 8 and 11 makes x 5 and y 256, so both a low and a high byte have to be
  // cleared.
  file[8] = 5;
  file[11] = 1;
  TempDir dir;
  dir.write("IN.TGA", file);
  const RunResult run = zoom(dir, {"/Q", "IN", "OUT"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string expected = file;
  expected[8] = 0;
  expected[11] = 0;
  EXPECT_EQ(run.files.at("OUT.TGA"), expected);
}

TEST(RaszoomPixels, RandomImagesMatchTheClosedFormForEveryKindOfRatio) {
  struct Ratio {
    std::uint32_t xMul, xDiv, yMul, yDiv;
  };
  const std::vector<Ratio> ratios = {
      {1, 1, 1, 1},     {1, 2, 1, 2},     {1, 8, 1, 8},     {3, 4, 3, 4},
      {2, 3, 5, 7},     {3, 2, 3, 2},     {5, 2, 2, 1},     {7, 1, 1, 7},
      {1, 255, 255, 1}, {255, 254, 4, 5}, {13, 31, 31, 13}, {2, 1, 1, 3},
  };
  // One generator with a fixed seed feeds the whole table. Runs repeat exactly, but a ratio
  // inserted in the middle changes the sizes and pixels of those after it.
  std::mt19937 random(20240611);
  for (const Ratio& ratio : ratios) {
    for (const int bpp : {1, 3}) {
      // With at most 23 columns, X/255 reduces the whole width to one column, which is divided by
      // the width itself and not by 255.
      const std::uint16_t width = static_cast<std::uint16_t>(1 + random() % 23);
      const std::uint16_t height = static_cast<std::uint16_t>(1 + random() % 17);
      Image image{width, height, bpp, Bytes(std::size_t{width} * height * bpp)};
      for (std::uint8_t& value : image.raster) {
        // Extremes are where sums and truncation go wrong.
        const unsigned pick = random() % 4;
        value = static_cast<std::uint8_t>(pick == 0 ? 0 : pick == 1 ? 255 : random());
      }
      const std::vector<std::string> operations = {
          "X*" + std::to_string(ratio.xMul), "X/" + std::to_string(ratio.xDiv),
          "Y*" + std::to_string(ratio.yMul), "Y/" + std::to_string(ratio.yDiv)};
      const Image out = imageOf(scaled(image, operations));
      const Image model = modelScale(image, ratio.xMul, ratio.xDiv, ratio.yMul, ratio.yDiv);
      const std::string note = operations[0] + " " + operations[1] + " " + operations[2] + " " +
                               operations[3] + " on " + std::to_string(width) + " x " +
                               std::to_string(height) + " x " + std::to_string(bpp);
      EXPECT_EQ(out.width, model.width) << note;
      EXPECT_EQ(out.height, model.height) << note;
      EXPECT_EQ(out.raster, model.raster) << note;
    }
  }
}

// Wide rows take the engine's direct sums for shrinking ratios, whose columns
// are partial pixels around runs of whole ones; the runs, the partial weights
// and the columns near the row's end must all agree with the closed form.
TEST(RaszoomPixels, WideRowsMatchTheClosedFormWhenShrinking) {
  // By 2/27 a source pixel has two sub-cells and a column takes 27: the first column is thirteen
  // whole pixels and half of the next, the second the other half and thirteen whole ones. 100/255
  // is not in lowest terms and equals 20/51.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ratios = {
      {1, 27}, {2, 7}, {2, 27}, {3, 50}, {2, 87}, {5, 32}, {7, 50}, {16, 129}, {100, 255}, {2, 255},
  };
  std::mt19937 random(20261222);
  for (const auto& [xMul, xDiv] : ratios) {
    for (const int bpp : {1, 3}) {
      // Between 300 and 999 pixels. At the narrowest, 2/255 still gives 600 sub-cells: two full
      // columns of 255 and a last one of 90.
      const std::uint16_t width = static_cast<std::uint16_t>(300 + random() % 700);
      Image image{width, 2, bpp, Bytes(std::size_t{width} * 2 * bpp)};
      for (std::uint8_t& value : image.raster) {
        const unsigned pick = random() % 4;
        value = static_cast<std::uint8_t>(pick == 0 ? 0 : pick == 1 ? 255 : random());
      }
      const Image out =
          imageOf(scaled(image, {"X*" + std::to_string(xMul), "X/" + std::to_string(xDiv), "Y/2"}));
      const Image model = modelScale(image, xMul, xDiv, 1, 2);
      const std::string note = std::to_string(xMul) + "/" + std::to_string(xDiv) + " on " +
                               std::to_string(width) + " x " + std::to_string(bpp);
      EXPECT_EQ(out.width, model.width) << note;
      EXPECT_EQ(out.raster, model.raster) << note;
    }
  }
}

// Rows as wide as a Targa header allows, on every path of the horizontal pass:
// the plain reduction (1/8), the direct sums (2/27), the span table shrinking
// (3/4) and enlarging (5/3, to 65000 pixels); a destination row wider than a
// write block is written whole.
TEST(RaszoomPixels, TheWidestRowsMatchTheClosedForm) {
  struct Case {
    std::uint16_t width;
    std::uint32_t xMul, xDiv;
  };
  std::mt19937 random(65535);
  for (const Case& c : {Case{65535, 1, 1}, Case{65535, 1, 8}, Case{65535, 2, 27}, Case{65535, 3, 4},
                        Case{39000, 5, 3}}) {
    for (const int bpp : {1, 3}) {
      Image image{c.width, 3, bpp, Bytes(std::size_t{c.width} * 3 * bpp)};
      for (std::uint8_t& value : image.raster) value = static_cast<std::uint8_t>(random());
      // Three rows by 2/3 make two: the first takes row 0 twice and row 1 once, the second row 1
      // once and row 2 twice. The middle row must therefore enter both sums.
      const Image out = imageOf(scaled(
          image, {"X*" + std::to_string(c.xMul), "X/" + std::to_string(c.xDiv), "Y*2", "Y/3"}));
      const Image model = modelScale(image, c.xMul, c.xDiv, 2, 3);
      const std::string note = std::to_string(c.xMul) + "/" + std::to_string(c.xDiv) + " on " +
                               std::to_string(c.width) + " x " + std::to_string(bpp);
      EXPECT_EQ(out.width, model.width) << note;
      EXPECT_EQ(out.height, model.height) << note;
      // The rasters are compared to a bool, so a failure reports the note and not their contents.
      EXPECT_TRUE(out.raster == model.raster) << note;
    }
  }
}
