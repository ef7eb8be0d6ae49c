// The stamps' common side under /E and the median stamp of a plan.
#include "planner/stamp_side.h"

#include <algorithm>
#include <vector>

#include "common/common.h"
#include "planner/bisection.h"
#include "planner/image_list.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "platform/console.h"

namespace {

std::uint16_t longerSide(const ImageEntry* e) {
  return std::max(e->width, e->height);
}

// The stamp side the last equal-stamp search chose.
std::uint16_t chosenSide = 0;

// Every photograph's own ratio for stamps of the side, then the layout.
bool equalSideFits(std::uint16_t side) {
  // Each trial overwrites the ratio of every entry, so afterwards the list holds the ratios of the
  // last side tried, whether it fitted or not.
  for (ImageEntry* e : allEntries()) {
    const Ratio ratio = equalSideRatio(longerSide(e), side);
    e->multiplier = ratio.multiplier;
    e->divisor = ratio.divisor;
  }
  // The layout gets 1/1 because the scaling already sits in the entries.
  return arrangeAtRatio({1, 1});
}

}  // namespace

Ratio equalSideRatio(std::uint16_t size, std::uint16_t side) {
  if (side >= size) return {1, 1};  // never enlarged
  Ratio best{1, kLargestRatioTerm};
  std::int32_t bestSize = 0;
  for (std::uint32_t n = 2; n <= kLargestRatioTerm; ++n) {
    // Rounding m down keeps m/n of the size at or below the side. For a size of 4000 and a side of
    // 150, n = 27 gives m = 1 and about 148 pixels; n = 80 gives m = 3 and exactly 150, so 3/80
    // wins.
    const std::uint32_t m = n * side / size;
    // Small n give m = 0 while n * side is below the size, and 0 is no factor raszoom takes.
    if (m == 0) continue;
    const std::int32_t stamp =
        scaledSize(size, static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(n));
    if (stamp > bestSize) {
      bestSize = stamp;
      const std::uint32_t common = static_cast<std::uint32_t>(
          greatestCommonDivisor(static_cast<std::int32_t>(m), static_cast<std::int32_t>(n)));
      best = {static_cast<std::uint16_t>(m / common), static_cast<std::uint16_t>(n / common)};
    }
  }
  return best;
}

std::uint16_t searchEqualSide(bool report) {
  std::uint16_t largest = 0;
  for (const ImageEntry* e : allEntries()) largest = std::max(largest, longerSide(e));
  // The largest side that fits, between one that does (low) and one that
  // does not (high).
  std::uint32_t low = 0;
  // Counted in 32 bits, since a longest side of 65535 makes this 65536. With no entries high is 1,
  // the loop never runs and the result is 0.
  std::uint32_t high = std::uint32_t{largest} + 1;
  while (high - low > 1) {
    const auto middle = static_cast<std::uint16_t>(low + (high - low) / 2);
    const bool fits = equalSideFits(middle);
    if (report) {
      dos::writeLine(msg::tryingSide + alignRight(std::to_string(middle), 5) +
                     (fits ? msg::fits : msg::doesNotFit));
    }
    if (fits) {
      low = middle;
    } else {
      high = middle;
    }
  }
  chosenSide = static_cast<std::uint16_t>(low);
  // The last side tried may be one that failed. With a longest side of 4 and room for 2, the loop
  // tries 2, then 3, and ends with the ratios of 3 in the entries.
  if (low != 0) equalSideFits(chosenSide);  // the final arrangement
  return chosenSide;
}

std::uint16_t chosenStampSide() {
  return chosenSide;
}

bool searchSilently() {
  if (options.equalStamps) return searchEqualSide(false) != 0;
  return bisectFactors(false);
}

std::int32_t medianStampSide() {
  std::vector<const ImageEntry*> entries;
  for (const ImageEntry* e : allEntries()) entries.push_back(e);
  if (entries.empty()) return 0;
  // Index (count - 1) / 2 is 1 of four entries and 2 of five. Only this local vector of pointers
  // is reordered, not the image list.
  const auto middle = entries.begin() + static_cast<std::ptrdiff_t>((entries.size() - 1) / 2);
  std::nth_element(
      entries.begin(), middle, entries.end(),
      [](const ImageEntry* a, const ImageEntry* b) { return longerSide(a) < longerSide(b); });
  const std::uint16_t side = longerSide(*middle);
  if (options.equalStamps) {
    // The ratio depends on the length and the side alone, so it equals the one the final
    // arrangement gave this photograph. One of 100 pixels under a side of 150 counts as 100.
    const Ratio ratio = equalSideRatio(side, chosenSide);
    return scaledSize(side, ratio.multiplier, ratio.divisor);
  }
  return scaledSize(side, scaleMultiplier, scaleDivisor);
}
