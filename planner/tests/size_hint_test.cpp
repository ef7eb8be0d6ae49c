// The advice after a failed search: the smallest index of the requested shape
// at which the median photograph gets a stamp of 64 pixels, found by doubling
// and halving, is the one a scan of every candidate finds.
#include "planner/size_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "planner/command_line.h"
#include "planner/layout.h"
#include "planner/search.h"
#include "planner/tests/layout_fixture.h"

using namespace layout_test;

namespace {

using SizeHint = LayoutFixture;

// The longer side of the median photograph's stamp at the ratio the whole
// search chooses for the size; 0 when nothing fits.
int medianStampOfWholeSearch(const IndexSize& size, std::uint16_t medianSide) {
  options.indexWidth = size.width;
  options.indexHeight = size.height;
  indexArea = std::uint32_t{size.width} * size.height;
  if (!bisectFactors(false)) return 0;
  return scaledSize(medianSide, scaleMultiplier, scaleDivisor);
}

// The first candidate, in order of width, whose whole search gives the median
// photograph a stamp of 64 pixels: the definition itself. On the way, the
// search that stops early must agree with the whole one on every candidate.
IndexSize scanEveryCandidate(const IndexSize& requested, std::uint16_t medianSide) {
  for (std::uint32_t width = (requested.width / 16 + 1) * 16; width <= kLargestIndexSide;
       width += 16) {
    const std::uint32_t height = candidateHeight(width, requested);
    if (height > kLargestIndexSide) break;
    const IndexSize size{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    const bool does =
        medianStampOfWholeSearch(size, medianSide) >= std::min<int>(medianSide, kLeastStampSide);
    EXPECT_EQ(sizeDoes(size), does) << width << " x " << height;
    if (does) return size;
  }
  return {};
}

}  // namespace

TEST_F(SizeHint, FindsTheSmallestCandidateAScanOfEveryOneFinds) {
  std::mt19937 random(16);
  for (int round = 0; round < 60; ++round) {
    resetPlanner();
    const int count = std::uniform_int_distribution<int>(2, 60)(random);
    std::vector<Source> sources;
    for (int i = 0; i < count; ++i) {
      // Camera sizes, both orientations, now and then a panorama or a small one.
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      const auto side = [&](int low, int high) {
        return static_cast<std::uint16_t>(std::uniform_int_distribution<int>(low, high)(random));
      };
      if (kind == 0) {
        sources.push_back({side(3000, 9000), side(300, 900)});
      } else if (kind == 1) {
        sources.push_back({side(20, 120), side(20, 120)});
      } else {
        const std::uint16_t a = side(600, 4000);
        const std::uint16_t b = static_cast<std::uint16_t>(a * 3 / 4);
        sources.push_back(kind % 2 == 0 ? Source{a, b} : Source{b, a});
      }
    }
    options.stampSpacing =
        static_cast<std::uint16_t>(std::uniform_int_distribution<int>(0, 16)(random));
    options.optimizeOrder = round % 3 == 1;
    options.shiftVertically = round % 3 != 0;
    const IndexSize requested{static_cast<std::uint16_t>(16 * (2 + round % 7) + round % 5),
                              static_cast<std::uint16_t>(12 * (2 + round % 5) + round % 3)};
    options.indexWidth = requested.width;
    options.indexHeight = requested.height;
    useSources(sources);
    const IndexSize found = smallestFittingSize(requested);
    EXPECT_EQ(options.indexWidth, requested.width) << "the options are left as they were";
    EXPECT_EQ(indexArea, std::uint32_t{requested.width} * requested.height);
    std::vector<std::uint16_t> sides;
    for (const Source& s : sources) sides.push_back(std::max(s.width, s.height));
    std::sort(sides.begin(), sides.end());
    const IndexSize expected = scanEveryCandidate(requested, sides[(sides.size() - 1) / 2]);
    EXPECT_EQ(found.width, expected.width) << "round " << round;
    EXPECT_EQ(found.height, expected.height) << "round " << round;
  }
}
