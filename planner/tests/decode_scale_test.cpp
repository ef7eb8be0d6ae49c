// The decode scale of a stamp and raszoom's operations from there: the
// decoded size against libjpeg's own, the exact pair nearest the ideal against a
// search of all pairs, the scale and pairs for odd photographs and for every
// stamp the planner can give a large photograph, and raszoom itself scaling
// lines of the decoded lengths to the stamp's.
#include "planner/decode_scale.h"

#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/targa.h"
#include "planner/tests/planner_fixtures.h"
#include "scaler/scale_engine.h"
#include "tests/support/run_program.h"
#include "tests/support/targa_file.h"

namespace {

// raszoom's output length for X*a X/b (or Y*a Y/b), by the rule its job
// sizes the destination with.
std::uint32_t zoomedSize(std::uint32_t length, Ratio operation) {
  return scaledLength(length, operation.multiplier, operation.divisor);
}

std::uint32_t stampSize(std::uint16_t size, Ratio ratio) {
  return static_cast<std::uint32_t>(scaledSize(size, ratio.multiplier, ratio.divisor));
}

// The smallest M whose decoded image covers the stamp and fits a Targa file,
// 0 when none does.
std::uint16_t smallestCoveringScale(std::uint16_t width, std::uint16_t height, Ratio ratio) {
  for (std::uint16_t eighths = 1; eighths <= kLargestScale; ++eighths) {
    const std::uint32_t w = decodedSize(width, eighths), h = decodedSize(height, eighths);
    if (w > 65535 || h > 65535) return 0;
    if (w >= stampSize(width, ratio) && h >= stampSize(height, ratio)) return eighths;
  }
  return 0;
}

// Every pair a/b, 1..255 each, tried: of those that land on the target the
// one nearest the ideal, on a tie the smallest divisor, then the smallest
// multiplier; divisor 0 when none lands.
Ratio closestPairBySearch(std::uint32_t decoded, std::uint32_t target, Ratio ideal) {
  Ratio best{0, 0};
  double bestOff = 0;
  for (std::uint16_t b = 1; b <= kLargestFactor; ++b) {
    for (std::uint16_t a = 1; a <= kLargestFactor; ++a) {
      if (zoomedSize(decoded, {a, b}) != target) continue;
      const double off = std::abs(static_cast<double>(a) / b -
                                  static_cast<double>(ideal.multiplier) / ideal.divisor);
      if (best.divisor == 0 || off < bestOff - 1e-12) {
        best = {a, b};
        bestOff = off;
      }
    }
  }
  return best;
}

// Whether any pair lands on the target.
bool somePairLands(std::uint32_t decoded, std::uint32_t target) {
  return closestPairBySearch(decoded, target, {1, 1}).divisor != 0;
}

std::string text(const DecodeScale& scale) {
  return std::to_string(scale.eighths) + "/8 X*" + std::to_string(scale.x.multiplier) + " X/" +
         std::to_string(scale.x.divisor) + " Y*" + std::to_string(scale.y.multiplier) + " Y/" +
         std::to_string(scale.y.divisor);
}

// What every choice must give: factors raszoom takes, a decoded image that
// raszoom scales to exactly the planned stamp, and at full scale the planned
// ratio itself.
void expectLandsOnTheStamp(std::uint16_t width, std::uint16_t height, Ratio ratio,
                           const DecodeScale& scale) {
  SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
               std::to_string(ratio.multiplier) + "/" + std::to_string(ratio.divisor) + ": " +
               text(scale));
  for (const Ratio& r : {scale.x, scale.y}) {
    EXPECT_GE(r.multiplier, 1);
    EXPECT_LE(r.multiplier, kLargestFactor);
    EXPECT_GE(r.divisor, 1);
    EXPECT_LE(r.divisor, kLargestFactor);
  }
  EXPECT_EQ(zoomedSize(decodedSize(width, scale.eighths), scale.x), stampSize(width, ratio));
  EXPECT_EQ(zoomedSize(decodedSize(height, scale.eighths), scale.y), stampSize(height, ratio));
  if (scale.eighths == kFullScale) {
    EXPECT_EQ(scale.x.multiplier, ratio.multiplier);
    EXPECT_EQ(scale.x.divisor, ratio.divisor);
    EXPECT_EQ(scale.y.multiplier, ratio.multiplier);
    EXPECT_EQ(scale.y.divisor, ratio.divisor);
  }
}

}  // namespace

TEST(DecodedSize, IsTheSizeLibjpegDecodesAtEveryScale) {
  struct Size {
    int width;
    int height;
  };
  const Size sizes[] = {{1, 1},       {7, 5},        {9, 17},   {4000, 3000},
                        {4001, 2999}, {12000, 2000}, {65500, 3}};
  for (const Size& size : sizes) {
    // The headers are enough: libjpeg sizes its output before any scan data.
    const std::string file = planner_test::startOfImage() +
                             planner_test::frameHeader(0xC0, size.width, size.height, 3) +
                             planner_test::scanData();
    for (int eighths = 1; eighths <= kLargestScale; ++eighths) {
      jpeg_decompress_struct decoder{};
      jpeg_error_mgr errors{};
      decoder.err = jpeg_std_error(&errors);
      jpeg_create_decompress(&decoder);
      jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(file.data()),
                   static_cast<unsigned long>(file.size()));
      ASSERT_EQ(jpeg_read_header(&decoder, TRUE), JPEG_HEADER_OK);
      decoder.scale_num = static_cast<unsigned>(eighths);
      decoder.scale_denom = 8;
      jpeg_calc_output_dimensions(&decoder);
      EXPECT_EQ(
          decodedSize(static_cast<std::uint32_t>(size.width), static_cast<std::uint16_t>(eighths)),
          decoder.output_width)
          << size.width << " x " << size.height << " at " << eighths << "/8";
      EXPECT_EQ(
          decodedSize(static_cast<std::uint32_t>(size.height), static_cast<std::uint16_t>(eighths)),
          decoder.output_height)
          << size.width << " x " << size.height << " at " << eighths << "/8";
      jpeg_destroy_decompress(&decoder);
    }
  }
}

TEST(ExactOperation, TakesThePairNearestTheIdealThatLandsOnTheTarget) {
  // Short lines to every length up to twice theirs; long ones (decoded images
  // of 12-megapixel photographs) to lengths where pairs are scarce. Each
  // with the ideal of the lengths themselves and with two far from it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cases;
  for (std::uint32_t decoded : {1u, 2u, 7u, 13u, 64u}) {
    for (std::uint32_t target = 1; target <= 2 * decoded + 1; ++target) {
      cases.push_back({decoded, target});
    }
  }
  for (std::uint32_t decoded : {1500u, 3000u, 4001u, 8000u}) {
    for (std::uint32_t target : {1u, 2u, 17u, 1000u, 1001u, 1333u, 1499u, 1500u, 2827u, 2999u}) {
      if (target <= decoded) cases.push_back({decoded, target});
    }
  }
  cases.push_back({255, 65535});  // the largest enlargement there is, exactly
  cases.push_back({256, 65535});
  for (const auto& [decoded, target] : cases) {
    const auto g = static_cast<std::uint32_t>(greatestCommonDivisor(
        static_cast<std::int32_t>(target), static_cast<std::int32_t>(decoded)));
    std::vector<Ratio> ideals = {{1, 1}, {1, 255}};
    if (target / g <= 65535 && decoded / g <= 65535) {
      ideals.push_back(
          {static_cast<std::uint16_t>(target / g), static_cast<std::uint16_t>(decoded / g)});
    }
    for (const Ratio& ideal : ideals) {
      SCOPED_TRACE(std::to_string(decoded) + " -> " + std::to_string(target) + ", ideal " +
                   std::to_string(ideal.multiplier) + "/" + std::to_string(ideal.divisor));
      const Ratio expected = closestPairBySearch(decoded, target, ideal);
      const auto found = exactOperation(decoded, target, ideal);
      if (expected.divisor == 0) {
        EXPECT_FALSE(found.has_value());
        continue;
      }
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->multiplier, expected.multiplier);
      EXPECT_EQ(found->divisor, expected.divisor);
    }
  }
}

TEST(DecodeScale, PicksEveryScaleOfTheDecoder) {
  // A stamp of M/8 of a photograph whose sides are multiples of 8 is the
  // image decoded at M/8 itself: nothing is left for raszoom to do.
  const Ratio ratios[kLargestScale] = {{1, 8},  {1, 4}, {3, 8},  {1, 2}, {5, 8},  {3, 4},
                                       {7, 8},  {1, 1}, {9, 8},  {5, 4}, {11, 8}, {3, 2},
                                       {13, 8}, {7, 4}, {15, 8}, {2, 1}};
  for (std::uint16_t eighths = 1; eighths <= kLargestScale; ++eighths) {
    const Ratio ratio = ratios[eighths - 1];
    const DecodeScale scale = decodeScaleFor(4000, 3000, ratio, kEveryScale);
    EXPECT_EQ(text(scale), std::to_string(eighths) + "/8 X*1 X/1 Y*1 Y/1");
    expectLandsOnTheStamp(4000, 3000, ratio, scale);
  }
}

namespace {

struct OddCase {
  std::uint16_t width;
  std::uint16_t height;
  Ratio ratio;
  const char* expected;  // the scale and operations
  const char* note;
};

const OddCase kOddCases[] = {
    {1, 1, {1, 99}, "1/8 X*8 X/99 Y*8 Y/99", "a single pixel stays one at every scale"},
    {50, 1, {1, 99}, "1/8 X*8 X/99 Y*8 Y/99", "a stamp of one pixel from 7 decoded ones"},
    {7, 5, {1, 2}, "4/8 X*1 X/1 Y*1 Y/1", "4 x 3: 3/8 gives only 3 x 2"},
    {4001, 2999, {1, 3}, "3/8 X*223 X/251 Y*8 Y/9", "1334 x 1000 from 1501 x 1125: 8/9 gives 1335"},
    {12000, 2000, {1, 15}, "1/8 X*8 X/15 Y*8 Y/15", "a panorama: 800 x 134 from 1500 x 250"},
    {4000, 3000, {1, 1}, "8/8 X*1 X/1 Y*1 Y/1", "a stamp of the photograph's own size"},
    {4000, 3000, {70, 99}, "6/8 X*214 X/227 Y*214 Y/227", "2829 x 2122 from 3000 x 2250"},
    {4000,
     3000,
     {37, 99},
     "4/8 X*74 X/99 Y*74 Y/99",
     "1495 x 1122 from 2000 x 1500: 8m / (M n) itself"},
    {4000, 3000, {34, 39}, "8/8 X*34 X/39 Y*34 Y/39", "no pair at 7/8: the full scale"},
    {4000, 3000, {88, 57}, "16/8 X*44 X/57 Y*44 Y/57", "none at 13/8 to 15/8"},
    {7, 5, {3, 2}, "12/8 X*1 X/1 Y*1 Y/1", "an enlarged stamp, 11 x 8, decoded as it is"},
    {7, 5, {3, 1}, "8/8 X*3 X/1 Y*3 Y/1", "more than twice the photograph: raszoom enlarges"},
    {33000, 100, {31, 16}, "8/8 X*31 X/16 Y*31 Y/16", "at 16/8 too wide for a Targa file"},
    {0, 5, {1, 2}, "8/8 X*1 X/2 Y*1 Y/2", "a photograph without pixels keeps the full scale"},
};

}  // namespace

TEST(DecodeScale, OddPhotographsAndStamps) {
  for (const OddCase& c : kOddCases) {
    const DecodeScale scale = decodeScaleFor(c.width, c.height, c.ratio, kEveryScale);
    EXPECT_EQ(text(scale), c.expected) << c.note;
    if (c.width != 0) expectLandsOnTheStamp(c.width, c.height, c.ratio, scale);
  }
}

// Every reduced ratio the layout can choose (m <= 98, n <= 99) for a
// photograph of 12 and one of 24 megapixels: the smallest scale that covers
// the stamp, unless it has no exact pair on one of the axes, and then the
// first larger one that has; how often that happens is counted.
TEST(DecodeScale, EveryPlannedStampOfALargePhotographLandsExactly) {
  struct Photograph {
    std::uint16_t width;
    std::uint16_t height;
    int largerScalesBelowFullSize;  // of the 3003 ratios below 1
    int largerScales;               // of all 5947
  };
  const Photograph photographs[] = {{4000, 3000, 23, 76}, {6000, 4000, 29, 98}};
  for (const Photograph& p : photographs) {
    int stampsBelowFullSize = 0, largerScalesBelowFullSize = 0, stamps = 0, largerScales = 0;
    for (std::uint16_t m = 1; m <= 98; ++m) {
      for (std::uint16_t n = 1; n <= 99; ++n) {
        if (greatestCommonDivisor(m, n) != 1) continue;
        const Ratio ratio{m, n};
        const DecodeScale scale = decodeScaleFor(p.width, p.height, ratio, kEveryScale);
        expectLandsOnTheStamp(p.width, p.height, ratio, scale);
        const std::uint16_t covering = smallestCoveringScale(p.width, p.height, ratio);
        ++stamps;
        if (m < n) ++stampsBelowFullSize;
        if (covering == 0) {
          EXPECT_EQ(scale.eighths, kFullScale) << m << "/" << n;
          continue;
        }
        ASSERT_GE(scale.eighths, covering) << m << "/" << n;
        if (scale.eighths == covering) continue;
        ++largerScales;
        if (m < n) ++largerScalesBelowFullSize;
        // Each scale passed over had no pair on one of the axes.
        for (std::uint16_t e = covering; e < scale.eighths; ++e) {
          const bool xLands = somePairLands(decodedSize(p.width, e), stampSize(p.width, ratio));
          const bool yLands = somePairLands(decodedSize(p.height, e), stampSize(p.height, ratio));
          EXPECT_FALSE(xLands && yLands) << m << "/" << n << " at " << e << "/8";
        }
      }
    }
    EXPECT_EQ(stampsBelowFullSize, 3003);
    EXPECT_EQ(stamps, 5947);
    EXPECT_EQ(largerScalesBelowFullSize, p.largerScalesBelowFullSize);
    EXPECT_EQ(largerScales, p.largerScales);
  }
}

// What the planner takes by default: 1/8 when the stamp's ratio is at most a
// quarter of it and the stamp is 32 pixels or more on its longer side; the
// full scale for every other stamp.
TEST(DecodeScale, ThePlannerTakesOneEighthForStampsAtAQuarterOfItOrLess) {
  const OddCase cases[] = {
      {4000, 3000, {1, 32}, "1/8 X*1 X/4 Y*1 Y/4", "125 x 94 from 500 x 375"},
      {4000, 3000, {1, 99}, "1/8 X*8 X/99 Y*8 Y/99", "41 x 31"},
      {4000, 3000, {2, 65}, "1/8 X*16 X/65 Y*16 Y/65", "124 x 93"},
      {4000, 3000, {2, 63}, "8/8 X*2 X/63 Y*2 Y/63", "1/8 is less than four times 2/63"},
      {4000, 3000, {1, 8}, "8/8 X*1 X/8 Y*1 Y/8", "the image at 1/8 itself"},
      {1600, 1200, {1, 49}, "1/8 X*8 X/49 Y*8 Y/49", "33 x 25"},
      {1600, 1200, {1, 51}, "1/8 X*8 X/51 Y*8 Y/51", "32 x 24"},
      {1600, 1200, {1, 52}, "8/8 X*1 X/52 Y*1 Y/52", "31 x 24: too small a stamp"},
      {1600, 1200, {1, 99}, "8/8 X*1 X/99 Y*1 Y/99", "17 x 13: too small a stamp"},
      {3000, 4000, {1, 40}, "1/8 X*1 X/5 Y*1 Y/5", "upright"},
  };
  for (const OddCase& c : cases) {
    const DecodeScale scale = decodeScaleFor(c.width, c.height, c.ratio);
    EXPECT_EQ(text(scale), c.expected) << c.note;
    expectLandsOnTheStamp(c.width, c.height, c.ratio, scale);
  }
}

namespace {

// The length raszoom writes for a line of `decoded` grey pixels scaled by the
// pair on the x axis.
std::uint32_t lengthRaszoomWrites(std::uint32_t decoded, Ratio operation) {
  testing_support::TempDir dir;
  const auto width = static_cast<std::uint16_t>(decoded);
  dir.write("DECODED.TGA",
            testing_support::targaFile(width, 1, true, std::vector<std::uint8_t>(width, 128)));
  testing_support::RunOptions options;
  options.directory = dir.path();
  const auto result = testing_support::runProgram(
      "raszoom",
      {"/Q", "DECODED.TGA", "STAMP.TGS", "X*" + std::to_string(operation.multiplier),
       "X/" + std::to_string(operation.divisor)},
      options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const std::string stamp = dir.read("STAMP.TGS");
  if (stamp.size() < kTargaHeaderSize) return 0;
  TargaBytes header{};
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(stamp[i]);
  return decodeTargaHeader(header).width;
}

}  // namespace

// raszoom itself, on a line of each decoded length (it sizes each axis by its
// own length and pair), writes the stamp's planned width and height.
TEST(DecodeScale, RaszoomMakesThePlannedStampFromTheDecodedImage) {
  for (const OddCase& c : kOddCases) {
    if (c.width == 0) continue;
    SCOPED_TRACE(c.note);
    const DecodeScale scale = decodeScaleFor(c.width, c.height, c.ratio, kEveryScale);
    EXPECT_EQ(lengthRaszoomWrites(decodedSize(c.width, scale.eighths), scale.x),
              stampSize(c.width, c.ratio));
    EXPECT_EQ(lengthRaszoomWrites(decodedSize(c.height, scale.eighths), scale.y),
              stampSize(c.height, c.ratio));
  }
}
