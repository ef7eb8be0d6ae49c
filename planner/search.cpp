#include "planner/search.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "common/common.h"

#include "common/entry_block.h"

#include "planner/decode_scale.h"
#include "planner/free_space.h"
#include "planner/image_list.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/paper.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "planner/size_hint.h"
#include "planner/stamp_side.h"
#include "platform/console.h"
#include "platform/process.h"

namespace {

// Sizes every stamp for the chosen ratio (each its own under /E); with one
// sheet shrinks the index image to the area the stamps use (every x then
// counts from the new left edge), or on paper places that area on the paper,
// which keeps its size; prints the disk estimate: all stamp files, the
// uncompressed index image and the decoded images that lie beside them at
// once (decodedImagesKb). Several sheets keep the size asked for, so that the
// pages match; their index images are made one after the other. Returns the
// estimate in Kb.
std::uint64_t cropAndEstimate() {
  const std::uint64_t bytesPerPixel = options.colourMode == 'G' ? 1 : 3;
  std::int32_t right = 0;
  std::int32_t left = options.indexWidth;
  std::uint64_t tempKb = 0;
  for (ImageEntry* e : allEntries()) {
    const Ratio ratio =
        e->divisor != 0 ? Ratio{e->multiplier, e->divisor} : Ratio{scaleMultiplier, scaleDivisor};
    e->stampWidth =
        static_cast<std::uint16_t>(scaledSize(e->width, ratio.multiplier, ratio.divisor));
    e->stampHeight =
        static_cast<std::uint16_t>(scaledSize(e->height, ratio.multiplier, ratio.divisor));
    left = std::min<std::int32_t>(left, e->x);
    right = std::max<std::int32_t>(right, e->x + e->stampWidth);
    tempKb += fileKb(std::uint64_t{e->stampWidth} * e->stampHeight * bytesPerPixel);
  }
  if (options.onPaper) {
    placeOnPaper();
  } else if (sheetCount() == 1) {
    options.indexHeight = usedHeight();
    for (ImageEntry* e = head; e != nullptr; e = e->next) {
      e->x = static_cast<std::uint16_t>(e->x - left);
    }
    options.indexWidth = static_cast<std::uint16_t>(right - left);
  }
  tempKb += fileKb(std::uint64_t{options.indexWidth} * options.indexHeight * bytesPerPixel);
  // rasbat runs as many blocks at once by default as there are processors.
  tempKb +=
      decodedImagesKb(static_cast<std::size_t>(std::min(dos::usableProcessorCount(), kMostJobs)));
  dos::writeLine(msg::diskEstimate + std::to_string(tempKb) + msg::kbOfDisk +
                 std::to_string(tempKb * 1024) + msg::bytesEnd);
  return tempKb;
}

// The estimate, then the warning for a disk with less room (free_space.h).
void estimateAndWarn() {
  const std::uint64_t tempKb = cropAndEstimate();
  const std::uint64_t bytesPerPixel = options.colourMode == 'G' ? 1 : 3;
  warnOfTemporarySpace(tempKb * 1024, 1024 * fileKb(std::uint64_t{options.indexWidth} *
                                                    options.indexHeight * bytesPerPixel));
}

// The line after a search that found nothing: a larger size or more sheets,
// or for an index without a shape, which side is 0.
std::string searchAdvice() {
  // A larger sheet in pixels is no advice for a sheet on paper.
  if (options.onPaper) return {};
  std::string advice = sizeHint();
  if (advice.empty()) advice = options.indexWidth == 0 ? msg::widthIsZero : msg::heightIsZero;
  return advice;
}

}  // namespace

std::uint64_t fileKb(std::uint64_t pixelBytes) {
  return 2 * ((pixelBytes + 18 + 2047) / 2048);
}

std::uint64_t decodedImagesKb(std::size_t atOnce) {
  const std::uint64_t bytesPerPixel = options.colourMode == 'G' ? 1 : 3;
  std::vector<std::uint64_t> images;
  for (const ImageEntry* e : allEntries()) {
    const DecodeScale scale = entryDecodeScale(*e);
    images.push_back(fileKb(std::uint64_t{decodedSize(e->width, scale.eighths)} *
                            decodedSize(e->height, scale.eighths) * bytesPerPixel));
  }
  const std::size_t counted = std::min(atOnce, images.size());
  std::partial_sort(images.begin(), images.begin() + static_cast<std::ptrdiff_t>(counted),
                    images.end(), std::greater<>());
  std::uint64_t kb = 0;
  for (std::size_t i = 0; i < counted; ++i) kb += images[i];
  return kb;
}

void searchScalingFactor() {
  requestedIndexSize = {options.indexWidth, options.indexHeight};
  if (options.equalStamps) {
    if (searchEqualSide(true) == 0) fatalError(msg::noSideFits, searchAdvice());
    dos::writeLine(msg::choseSide + std::to_string(chosenStampSide()));
    estimateAndWarn();
    return;
  }
  // The advice is worked out before the error line; its searches print nothing.
  if (!bisectFactors(true)) fatalError(msg::noRatioFits, searchAdvice());
  // With several sheets the attempts left some sheets at other ratios.
  if (sheetCount() > 1) arrangeAtRatio({scaleMultiplier, scaleDivisor});
  dos::writeLine(msg::choseFactor +
                 factorText(static_cast<double>(scaleMultiplier) / scaleDivisor));
  estimateAndWarn();
}

namespace {

// True when the plan at `count` sheets gives the median photograph a stamp of
// at least /M's side.
bool reachesLeastStamp(std::size_t count) {
  cutIntoSheets(count);
  return searchSilently() && medianStampSide() >= options.leastStampSide;
}

// The fewest sheets, from `from` on, at which /M is reached; 0 when not even
// the most sheets reach it.
std::size_t fewestSheetsReaching(std::size_t from, std::size_t most) {
  if (reachesLeastStamp(from)) return from;
  std::size_t low = from;  // never reaches
  std::size_t high = from;
  std::size_t reach = 1;
  do {
    if (high == most) return 0;
    low = high;
    high = std::min(most, from + reach);
    reach *= 2;
  } while (!reachesLeastStamp(high));
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (reachesLeastStamp(middle)) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return high;
}

void printSheetSummary() {
  if (sheets.empty()) return;
  const std::uint16_t larger = sheets.front().count;
  const std::uint16_t smaller = sheets.back().count;
  std::string line = msg::totalLine + std::to_string(sheets.size()) + msg::sheets;
  if (larger == smaller) {
    line += msg::sheetsOf + std::to_string(larger) + msg::photographs;
  } else {
    std::size_t many = 0;
    for (const Sheet& sheet : sheets) many += sheet.count == larger ? 1 : 0;
    line += msg::sheetsColon + std::to_string(many) + msg::groupOf + std::to_string(larger) +
            msg::groupAnd + std::to_string(sheets.size() - many) + msg::groupOf +
            std::to_string(smaller) + msg::photographs;
  }
  dos::writeLine(line);
}

}  // namespace

void planSheets() {
  const std::size_t count = imageCount;
  std::size_t wanted = sheetsForAtMost(count, options.photosPerSheet);
  if (options.leastStampSide != 0) {
    const std::size_t most = std::min(count, kMostSheets + 1);
    const std::size_t reached = wanted > most ? 0 : fewestSheetsReaching(wanted, most);
    if (reached == 0 && most > kMostSheets) fatalError(msg::tooManySheets);
    if (reached == 0) {
      fatalError(msg::stampNotReached + std::to_string(options.leastStampSide) + msg::pixelsEnd);
    }
    wanted = reached;
  }
  if (wanted > kMostSheets) fatalError(msg::tooManySheets);
  cutIntoSheets(wanted);
  printSheetSummary();
}
