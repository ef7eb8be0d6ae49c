#include "planner/size_hint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "planner/bisection.h"
#include "planner/command_line.h"
#include "planner/image_list.h"
#include "planner/label_text.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "planner/stamp_side.h"

IndexSize requestedIndexSize;

namespace {

constexpr std::uint32_t kWidthStep = 16;
// In 3000 random sets of up to 200 photographs the smallest candidate that
// did lay up to 12 steps below the one the halving found.
constexpr std::uint32_t kScanBelow = 32;

// The longer side of the median photograph of the list.
std::int32_t medianLongerSide() {
  std::vector<std::uint16_t> sides;
  for (const ImageEntry* e : allEntries()) {
    sides.push_back(std::max(e->width, e->height));
  }
  if (sides.empty()) return 0;
  const auto middle = sides.begin() + static_cast<std::ptrdiff_t>((sides.size() - 1) / 2);
  std::nth_element(sides.begin(), middle, sides.end());
  return *middle;
}

// The median photograph's longer side for givesTheMedianItsStamp.
std::int32_t medianSide = 0;

bool givesTheMedianItsStamp(Ratio ratio) {
  const std::int32_t least = std::min(medianSide, kLeastStampSide);
  return scaledSize(static_cast<std::uint16_t>(medianSide), ratio.multiplier, ratio.divisor) >=
         least;
}

// What any arrangement that does needs at the least: its ratio gives the
// median photograph (longer side L) a stamp of at least T pixels, so it is
// above (T - 1) / L, and a source side s gets at least s * (T - 1) div L + 1
// pixels. The stamps with their name rows never overlap and stay inside the
// index image.
struct StampRoom {
  std::uint64_t area = 0;    // the stamps with their name rows together
  std::uint32_t width = 0;   // the widest stamp
  std::uint32_t height = 0;  // the tallest stamp with its name rows
};

StampRoom leastStampRoom() {
  const std::uint32_t side = static_cast<std::uint32_t>(medianLongerSide());
  const std::uint32_t least = std::min<std::uint32_t>(side, kLeastStampSide);
  StampRoom room;
  if (side == 0 || sheetCount() > 1) return room;  // several sheets: no bound but the stamp's
  for (const ImageEntry* e = head; e != nullptr; e = e->next) {
    const std::uint32_t width = e->width * (least - 1) / side + 1;
    const std::uint32_t height = e->height * (least - 1) / side + 1 + nameRows();
    room.area += std::uint64_t{width} * height;
    room.width = std::max(room.width, width);
    room.height = std::max(room.height, height);
  }
  return room;
}

bool hasRoom(const IndexSize& size, const StampRoom& room) {
  return size.width >= room.width && size.height >= room.height &&
         std::uint64_t{size.width} * size.height >= room.area;
}

}  // namespace

std::uint32_t candidateHeight(std::uint32_t width, const IndexSize& requested) {
  const std::uint64_t doubled = 2 * std::uint64_t{width} * requested.height + requested.width;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(doubled / (2 * std::uint64_t{requested.width}), 0xFFFFFFFF));
}

bool sizeDoes(const IndexSize& size) {
  options.indexWidth = size.width;
  options.indexHeight = size.height;
  indexArea = std::uint32_t{size.width} * size.height;
  medianSide = medianLongerSide();
  if (options.equalStamps) {
    return searchEqualSide(false) != 0 &&
           medianStampSide() >= std::min(medianSide, kLeastStampSide);
  }
  return bisectFactors(false, givesTheMedianItsStamp);
}

std::size_t fewestSheetsThatDo(const IndexSize& requested) {
  const PlannerOptions saved = options;
  const std::uint32_t savedArea = indexArea;
  const std::size_t count = allEntries().size();
  const std::size_t most = std::min(count, kMostSheets);
  // A number of sheets as /P gives it: the groups of at most ceil(count / k).
  const auto sheetsFor = [&](std::size_t k) { return sheetsForAtMost(count, (count + k - 1) / k); };
  const auto does = [&](std::size_t k) {
    cutIntoSheets(sheetsFor(k));
    return sizeDoes(requested);
  };
  std::size_t found = 0;
  const std::size_t start = sheetCount();  // does not: the plan that failed
  std::size_t low = start;
  std::size_t high = 0;
  for (std::size_t reach = 1; low < most; reach *= 2) {
    const std::size_t k = std::min(most, start + reach);
    if (does(k)) {
      high = k;
      break;
    }
    low = k;
  }
  if (high != 0) {
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      if (does(middle)) {
        high = middle;
      } else {
        low = middle;
      }
    }
    found = sheetsFor(high);
  }
  options = saved;
  indexArea = savedArea;
  return found;
}

namespace {

// The smallest candidate for the requested size for which `does` holds, by
// the search described in size_hint.h; `room`, when given, lets the scan
// below skip the candidates too small for it. Leaves the options and the
// index area as it found them.
template <typename Does>
IndexSize smallestCandidate(const IndexSize& requested, Does doesSize, const StampRoom* room) {
  const PlannerOptions saved = options;
  const std::uint32_t savedArea = indexArea;
  // Candidates are numbered by their width in steps: first..last.
  const std::uint32_t first = requested.width / kWidthStep + 1;
  std::uint32_t last = kLargestIndexSide / kWidthStep;
  while (last >= first && candidateHeight(last * kWidthStep, requested) > kLargestIndexSide) --last;
  const auto candidate = [&](std::uint32_t k) {
    return IndexSize{static_cast<std::uint16_t>(k * kWidthStep),
                     static_cast<std::uint16_t>(candidateHeight(k * kWidthStep, requested))};
  };
  const auto does = [&](std::uint32_t k) {
    const IndexSize size = candidate(k);
    return size.height != 0 && doesSize(size);
  };

  IndexSize found;
  if (first <= last) {
    // A candidate that does, by doubling the step and then halving the
    // interval: `low` never does (the requested size, then failed
    // candidates), `high` is the candidate under test, then one that does.
    std::uint32_t low = first - 1;
    std::uint32_t high = first;
    std::uint32_t reach = 1;
    bool any = true;
    while (!does(high)) {
      if (high == last) {
        any = false;
        break;
      }
      low = high;
      reach *= 2;
      high = std::min(last, first - 1 + reach);
    }
    if (any) {
      while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (does(middle)) {
          high = middle;
        } else {
          low = middle;
        }
      }
      // A larger index does not always give a larger ratio (rows break and
      // shift differently), so a smaller candidate may do too: those up to
      // kScanBelow steps below, that have room for the stamps, are tried,
      // smallest first.
      const std::uint32_t from = high - std::min(high - first, kScanBelow);
      for (std::uint32_t k = from; k < high; ++k) {
        if ((room == nullptr || hasRoom(candidate(k), *room)) && does(k)) {
          high = k;
          break;
        }
      }
      found = candidate(high);
    }
  }
  options = saved;
  indexArea = savedArea;
  return found;
}

// The labels of the plan the search finds for the options' index size, after
// the crop to the stamps' area, as the script writer will place them.
bool labelsDistinctAt(const IndexSize& size) {
  options.indexWidth = size.width;
  options.indexHeight = size.height;
  indexArea = std::uint32_t{size.width} * size.height;
  if (!bisectFactors(false)) return false;
  std::int32_t left = size.width, right = 0;
  std::vector<LabelStamp> stamps;
  for (const ImageEntry* e = head; e != nullptr; e = e->next) {
    const std::int32_t width = scaledSize(e->width, scaleMultiplier, scaleDivisor);
    const std::int32_t height = scaledSize(e->height, scaleMultiplier, scaleDivisor);
    left = std::min<std::int32_t>(left, e->x);
    right = std::max<std::int32_t>(right, e->x + width);
    stamps.push_back({e->x, e->y, width, height, labelText(e->hostName, planFont)});
  }
  for (LabelStamp& stamp : stamps) stamp.x -= left;
  const std::vector<LabelPlace> places =
      placeLabelsOn(stamps, right - left, options.textSpacing, options.glyphScale, planFont);
  return indistinctLabels(stamps, places) == 0;
}

// What the layout keeps of the entries and its own state, to put back after
// a search on other sizes.
struct SavedPlan {
  std::vector<ImageEntry> entries;
  std::uint16_t triedMultiplier, triedDivisor, scaleMultiplier, scaleDivisor;
  bool triedFits, repeatedRatio;
};

SavedPlan savePlan() {
  SavedPlan plan{{},           triedMultiplier, triedDivisor, scaleMultiplier,
                 scaleDivisor, triedFits,       repeatedRatio};
  for (const ImageEntry* e = head; e != nullptr; e = e->next) plan.entries.push_back(*e);
  return plan;
}

void restorePlan(const SavedPlan& plan) {
  std::size_t i = 0;
  for (ImageEntry* e = head; e != nullptr; e = e->next) {
    ImageEntry* const next = e->next;
    ImageEntry* const prev = e->prev;
    *e = plan.entries[i++];
    e->next = next;
    e->prev = prev;
  }
  triedMultiplier = plan.triedMultiplier;
  triedDivisor = plan.triedDivisor;
  scaleMultiplier = plan.scaleMultiplier;
  scaleDivisor = plan.scaleDivisor;
  triedFits = plan.triedFits;
  repeatedRatio = plan.repeatedRatio;
}

}  // namespace

IndexSize smallestFittingSize(const IndexSize& requested) {
  const StampRoom room = leastStampRoom();
  return smallestCandidate(requested, sizeDoes, &room);
}

IndexSize smallestDistinctSize(const IndexSize& requested) {
  const SavedPlan plan = savePlan();
  const IndexSize found = smallestCandidate(requested, labelsDistinctAt, nullptr);
  restorePlan(plan);
  return found;
}

void warnOfLikeLabels() {
  const IndexSize requested = requestedIndexSize;
  std::size_t alike = 0;
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    selectSheet(sheet);
    alike += indistinctLabels(labelStamps(), placeLabels());
  }
  selectSheet(0);
  if (alike == 0) return;
  std::string message = msg::atThisSize + std::to_string(alike) + msg::labelsNotDistinct;
  // A larger sheet in pixels is no advice for a sheet on paper.
  const bool noSize = requested.width == 0 || requested.height == 0 || options.onPaper ||
                      sheetCount() > 1 || options.equalStamps;
  const IndexSize size = noSize ? IndexSize{} : smallestDistinctSize(requested);
  if (size.width == 0) {
    message += msg::inSmallerGroups;
  } else {
    message += msg::tryLowerWidth + std::to_string(size.width) + msg::tryHeight +
               std::to_string(size.height);
  }
  warning(message);
}

std::string sizeHint() {
  const IndexSize requested{options.indexWidth, options.indexHeight};
  if (requested.width == 0 || requested.height == 0) return {};
  const IndexSize size = smallestFittingSize(requested);
  const std::size_t count = allEntries().size();
  const std::size_t sheetCountThatDoes = fewestSheetsThatDo(requested);
  std::string sheetsPart;
  if (sheetCountThatDoes != 0) {
    sheetsPart = std::to_string((count + sheetCountThatDoes - 1) / sheetCountThatDoes) +
                 msg::forSheets + std::to_string(sheetCountThatDoes) + msg::sheetsEnd;
  }
  if (size.width == 0) {
    return sheetsPart.empty() ? std::string(msg::tooManyPhotographs)
                              : msg::tooManyPhotographs + std::string(msg::trySheets) + sheetsPart;
  }
  return std::string(msg::tryWidth) + std::to_string(size.width) + msg::tryHeight +
         std::to_string(size.height) + msg::tryEnd +
         (sheetsPart.empty() ? std::string(".") : msg::orTrySheets + sheetsPart);
}
