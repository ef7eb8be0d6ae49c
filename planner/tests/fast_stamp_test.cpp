// A stamp made the fast way (the photograph decoded by libjpeg at the scale
// the planner chose, then box-filtered per axis by the planner's pairs) looks
// like the exact one (the full-size decode box-filtered by the planned ratio):
// on generated photographs and on the sample photographs, for every stamp the
// planner makes the fast way, the PSNR is at least 45 dB and no third of the
// stamp has moved its mean by more than one level. The distribution is
// printed. A survey of every scale of the decoder, which chose the planner's
// limits (planner/decode_scale.h), runs with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "codec/tests/photo.h"
#include "common/common.h"
#include "planner/decode_scale.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr double kLeastPsnr = 45.0;

double psnr(const photos::Image& a, const photos::Image& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
    squares += d * d;
  }
  if (squares == 0) return 99.0;  // identical: shown as 99
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / squares);
}

// The mean of one channel over columns [x0, x1) and rows [y0, y1).
double mean(const photos::Image& image, int channel, int x0, int x1, int y0, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += image.at(x, y, channel);
  }
  return sum / (static_cast<double>(x1 - x0) * (y1 - y0));
}

// The largest difference of the means of the left, middle and right thirds
// and of the top, middle and bottom thirds, over the channels: a stamp moved
// by a pixel, or stretched, shows in it.
double largestShiftOfAThird(const photos::Image& a, const photos::Image& b) {
  double largest = 0;
  for (int c = 0; c < a.channels; ++c) {
    for (int third = 0; third < 3; ++third) {
      const int x0 = a.width * third / 3, x1 = std::max(x0 + 1, a.width * (third + 1) / 3);
      const int y0 = a.height * third / 3, y1 = std::max(y0 + 1, a.height * (third + 1) / 3);
      largest = std::max(
          largest, std::abs(mean(a, c, x0, x1, 0, a.height) - mean(b, c, x0, x1, 0, b.height)));
      largest = std::max(largest,
                         std::abs(mean(a, c, 0, a.width, y0, y1) - mean(b, c, 0, b.width, y0, y1)));
    }
  }
  return largest;
}

// For each scale the planner would take within the limits, the planned
// ratios (m <= 98, n <= 99, without common factor, below 2) whose stamps of
// the photograph it decodes at that scale: the smallest, the largest and the
// one in the middle.
std::map<int, std::vector<Ratio>> ratiosByScale(int width, int height, const DecodeLimits& limits) {
  std::map<int, std::vector<Ratio>> all;
  for (std::uint16_t n = 1; n <= 99; ++n) {
    for (std::uint16_t m = 1; m <= 98 && m < 2 * n; ++m) {
      if (greatestCommonDivisor(m, n) != 1) continue;
      const Ratio ratio{m, n};
      const DecodeScale scale = decodeScaleFor(static_cast<std::uint16_t>(width),
                                               static_cast<std::uint16_t>(height), ratio, limits);
      if (scale.eighths != kFullScale) all[scale.eighths].push_back(ratio);
    }
  }
  std::map<int, std::vector<Ratio>> chosen;
  for (auto& [eighths, ratios] : all) {
    std::sort(ratios.begin(), ratios.end(), [](const Ratio& a, const Ratio& b) {
      return a.multiplier * b.divisor < b.multiplier * a.divisor;
    });
    chosen[eighths] = {ratios.front(), ratios[ratios.size() / 4], ratios[ratios.size() / 2],
                       ratios[3 * ratios.size() / 4], ratios.back()};
  }
  return chosen;
}

struct Photograph {
  std::string note;
  fs::path file;
};

std::vector<Photograph> testPhotographs(const fs::path& directory) {
  using photos::Coding;
  using photos::Colour;
  std::vector<Photograph> list;
  auto add = [&](const std::string& note, auto change) {
    photos::PhotoRecipe recipe;
    recipe.width = 1600;
    recipe.height = 1200;
    recipe.seed = static_cast<unsigned>(list.size() + 31);
    change(recipe);
    const fs::path file = directory / (std::to_string(list.size()) + ".JPG");
    std::string error;
    EXPECT_TRUE(photos::writePhoto(file, recipe, &error)) << error;
    list.push_back({note, file});
  };
  add("generated, baseline 4:2:0", [](auto&) {});
  add("generated, 4:4:4, quality 98, odd size", [](auto& r) {
    r.lumaSampling = 1;
    r.quality = 98;
    r.width = 1203;
    r.height = 901;
  });
  add("generated, progressive", [](auto& r) { r.coding = Coding::progressive; });
  add("generated, grey", [](auto& r) { r.colour = Colour::grey; });
  add("generated, 12 megapixels with Exif, as the benchmark's", [](auto& r) {
    r.width = 4000;
    r.height = 3000;
    r.exif = true;
  });
  const fs::path cache = fs::path(RAS_PHOTO_CACHE);
  if (fs::exists(cache)) {
    for (const auto& entry : fs::directory_iterator(cache)) {
      if (entry.path().extension() == ".jpg")
        list.push_back({entry.path().filename(), entry.path()});
    }
  }
  std::sort(list.begin(), list.end(),
            [](const Photograph& a, const Photograph& b) { return a.file < b.file; });
  return list;
}

struct Comparison {
  std::map<int, std::vector<double>> psnrByScale;
  double largestShift = 0;
};

// Every photograph's stamps at the ratios ratiosByScale picks within the
// limits, fast against exact; with `strict`, each must pass.
Comparison compareStamps(const DecodeLimits& limits, bool strict) {
  testing_support::TempDir directory;
  Comparison result;
  for (const Photograph& photograph : testPhotographs(directory.path())) {
    const photos::Image full = photos::decodeJpeg(photograph.file);
    EXPECT_GT(full.width, 0) << photograph.note;
    if (full.width == 0) continue;
    for (const auto& [eighths, ratios] : ratiosByScale(full.width, full.height, limits)) {
      const photos::Image decoded = photos::decodeJpeg(photograph.file, false, eighths);
      for (const Ratio& ratio : ratios) {
        SCOPED_TRACE(photograph.note + " at " + std::to_string(ratio.multiplier) + "/" +
                     std::to_string(ratio.divisor) + ", decoded at " + std::to_string(eighths) +
                     "/8");
        const DecodeScale scale =
            decodeScaleFor(static_cast<std::uint16_t>(full.width),
                           static_cast<std::uint16_t>(full.height), ratio, limits);
        const photos::Image exact = photos::boxFilter(full, ratio.multiplier, ratio.divisor);
        const photos::Image fast = photos::boxFilter(decoded, scale.x.multiplier, scale.x.divisor,
                                                     scale.y.multiplier, scale.y.divisor);
        EXPECT_EQ(fast.width, exact.width);
        EXPECT_EQ(fast.height, exact.height);
        if (fast.width != exact.width || fast.height != exact.height) continue;
        const double quality = psnr(fast, exact);
        const double shift = largestShiftOfAThird(fast, exact);
        if (strict) {
          EXPECT_GE(quality, kLeastPsnr);
          EXPECT_LE(shift, 1.0);
        }
        result.psnrByScale[eighths].push_back(quality);
        result.largestShift = std::max(result.largestShift, shift);
      }
    }
  }
  return result;
}

// The report: PSNR per scale, least, tenth, median and largest (99: identical).
void report(Comparison& comparison) {
  for (auto& [eighths, values] : comparison.psnrByScale) {
    std::sort(values.begin(), values.end());
    std::printf("NOTE: %2d/8: %3zu stamps, PSNR %.1f / %.1f / %.1f / %.1f dB\n", eighths,
                values.size(), values.front(), values[values.size() / 10],
                values[values.size() / 2], values.back());
  }
  std::printf("NOTE: largest change of a third's mean %.3f levels\n", comparison.largestShift);
}

}  // namespace

TEST(FastStamps, LookLikeTheStampsOfTheFullDecode) {
  Comparison comparison = compareStamps(kFastStampLimits, true);
  EXPECT_FALSE(comparison.psnrByScale.empty()) << "no stamp made the fast way";
  report(comparison);
}

// Every scale of the decoder for every stamp it covers, measured only.
TEST(FastStamps, DISABLED_SurveyOfEveryScale) {
  Comparison comparison = compareStamps(kEveryScale, false);
  report(comparison);
}
