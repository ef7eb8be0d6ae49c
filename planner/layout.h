// The stamp layout engine: turns one scaling factor into a ratio m/n of two
// small whole numbers and an arrangement of every stamp of the image list in
// rows inside the index image, or reports that nothing fits at that factor.
//
// The entries always hold the last arrangement that fitted: a fitting attempt
// saves it into savedX/savedY/savedRow, a failing one restores what it changed.
// The bisection (bisection.h) calls arrangeStamps once per factor; the script writer
// and the preview read scaleMultiplier/scaleDivisor and the entries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "planner/image_list.h"

// ---------------------------------------------------------------- layout state
extern std::uint16_t triedMultiplier;  // m of the last attempt, 0 before any
extern std::uint16_t triedDivisor;     // n of the last attempt, 0 before any
extern bool triedFits;                 // result of the last attempt
extern bool repeatedRatio;             // the last call met the ratio tried just before
extern std::uint16_t scaleMultiplier;  // m of the last ratio that fitted
extern std::uint16_t scaleDivisor;     // n of the last ratio that fitted

struct Ratio {
  std::uint16_t multiplier = 1;
  std::uint16_t divisor = 1;
};

// The ratio m/n (m <= 98, n <= 99, no common factor) closest to the factor:
// of equally close pairs the one with the larger m, then the larger n.
Ratio ratioForFactor(double factor);

// Size of a stamp of a source `size` pixels long at m/n: the exact ratio
// rounded up, (size * m - 1) div n + 1, the rule raszoom sizes its output by.
std::int32_t scaledSize(std::uint16_t size, std::uint16_t multiplier, std::uint16_t divisor);

// One attempt: sizes, rows, centring, shift and the height test for the
// factor. True when every stamp fits. A ratio equal to the one tried just
// before answers with that attempt's result and changes nothing.
bool arrangeStamps(double factor);

// The attempt at one ratio on every sheet (sheets.h), without the test for a
// repeated ratio; the stamps of /E entries are sized by their own ratio. True
// when every sheet fits; with one sheet a failing attempt leaves the last
// arrangement that fitted, with several only the sheets before the first
// that failed are laid out anew (the search lays them all out again at the
// ratio it chooses).
bool arrangeAtRatio(Ratio ratio);

// The rows of the index image the stamps may use: all but the footer's room.
std::int32_t stampAreaHeight();

// Moves stamps up into free room under the row above (whole rows, or single
// stamps under /A+) and returns the height used. Never moves a stamp, with its
// name rows, into an earlier stamp and its name rows. Works on rows as
// arrangeStamps filled them, with the stamps at or above where it put them;
// on an arrangement it has already shifted it changes nothing.
std::uint16_t applyVerticalShift();

// Room by which stamp e may move up under the row above, whose last entry is
// q: up to stampSpacing free rows below the lowest overlapping stamp of that
// row (e widened by stampSpacing on both sides); 0 when none overlaps.
std::int16_t upwardRoom(const ImageEntry* e, const ImageEntry* q);

// Lifts the entry and every entry after it by the amount (negative: lowers).
void moveUpFrom(ImageEntry* entry, std::int32_t amount);

// The largest y + stampHeight + nameRows() over all entries (0 for none).
std::uint16_t usedHeight();

// Copy x, y, row into the saved fields (restore: back) for the entries from
// head up to, not including, cursor; all entries when cursor is null.
void savePlacement();
void restorePlacement();
