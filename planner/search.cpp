#include "planner/search.h"

#include <algorithm>

#include "planner/image_list.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/paper.h"
#include "planner/planner.h"
#include "planner/size_hint.h"
#include "platform/console.h"

namespace {

// Sizes every stamp for the chosen ratio, shrinks the index image to the area
// the stamps use (every x then counts from the new left edge), or on paper
// places that area on the paper, which keeps its size, and prints the
// disk estimate: all stamp files, the uncompressed index image and one decoded
// source of the largest width and height.
void cropAndEstimate() {
  const std::uint64_t bytesPerPixel = options.colourMode == 'G' ? 1 : 3;
  std::int32_t right = 0;
  std::int32_t left = options.indexWidth;
  std::uint64_t tempKb = 0;
  for (ImageEntry* e = head; e != nullptr; e = e->next) {
    e->stampWidth = static_cast<std::uint16_t>(scaledSize(e->width, scaleMultiplier, scaleDivisor));
    e->stampHeight =
        static_cast<std::uint16_t>(scaledSize(e->height, scaleMultiplier, scaleDivisor));
    left = std::min<std::int32_t>(left, e->x);
    right = std::max<std::int32_t>(right, e->x + e->stampWidth);
    tempKb += fileKb(std::uint64_t{e->stampWidth} * e->stampHeight * bytesPerPixel);
  }
  if (options.onPaper) {
    placeOnPaper(left, right);
  } else {
    options.indexHeight = usedHeight();
    for (ImageEntry* e = head; e != nullptr; e = e->next) {
      e->x = static_cast<std::uint16_t>(e->x - left);
    }
    options.indexWidth = static_cast<std::uint16_t>(right - left);
  }
  tempKb += fileKb(std::uint64_t{options.indexWidth} * options.indexHeight * bytesPerPixel);
  tempKb += fileKb(std::uint64_t{maxWidth} * maxHeight * bytesPerPixel);
  dos::writeLine(msg::diskEstimate + std::to_string(tempKb) + msg::kbOfDisk +
                 std::to_string(tempKb * 1024) + msg::bytesEnd);
}

}  // namespace

std::uint64_t fileKb(std::uint64_t pixelBytes) {
  return 2 * ((pixelBytes + 18 + 2047) / 2048);
}

void searchScalingFactor() {
  requestedIndexSize = {options.indexWidth, options.indexHeight};
  // The advice is worked out before the error line; its searches print nothing.
  if (!bisectFactors(true)) {
    // A larger sheet in pixels is no advice for a sheet on paper.
    if (options.onPaper) fatalError(msg::noRatioFits);
    std::string advice = sizeHint();
    if (advice.empty()) advice = options.indexWidth == 0 ? msg::widthIsZero : msg::heightIsZero;
    fatalError(msg::noRatioFits, advice);
  }
  dos::writeLine(msg::choseFactor +
                 factorText(static_cast<double>(scaleMultiplier) / scaleDivisor));
  cropAndEstimate();
}
