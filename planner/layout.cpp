// The stamp layout engine.
//
// Divisions of this file:
//   - the ratio for a factor and the stamp size for a ratio;
//   - one attempt: arrangeStamps with closeRow, savePlacement, restorePlacement;
//   - the vertical shift: upwardRoom, moveUpFrom, usedHeight, applyVerticalShift,
//     and the guard that keeps a moved stamp out of the stamps above it.
//
// Positions and sizes are worked out in 32-bit signed arithmetic and stored in
// the 16-bit fields of the entries only once they are known to fit there.
#include "planner/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/common.h"
#include "planner/labels.h"
#include "planner/planner.h"
#include "planner/sheets.h"

std::uint16_t triedMultiplier = 0;
std::uint16_t triedDivisor = 0;
bool triedFits = false;
bool repeatedRatio = false;
std::uint16_t scaleMultiplier = 0;
std::uint16_t scaleDivisor = 0;

namespace {

constexpr std::int32_t kLargestPosition = 65535;  // what the 16-bit y of an entry holds

// Working state of one attempt, shared by arrangeStamps and closeRow.
ImageEntry* rowStart = nullptr;
std::int32_t nextX = 0;
std::int32_t rowTop = 0;
std::int32_t rowHeight = 0;
std::uint16_t rowNumber = 0;

std::int32_t spacing() {
  return options.stampSpacing;
}

// Lower edge (exclusive) of a stamp with its name rows.
std::int32_t boxBottom(const ImageEntry* p) {
  return p->y + p->stampHeight + nameRows();
}

}  // namespace

// ---------------------------------------------------------------- ratio and size

Ratio ratioForFactor(double factor) {
  // The factor counts only through L, its value times 100000 rounded to a
  // whole number, halves away from zero.
  const std::int64_t target = std::llround(factor * 100000.0);
  std::int32_t bestMultiplier = 98;
  std::int32_t bestDivisor = 99;
  std::int64_t bestDistance = std::llabs(target - 98 * 100000 / 99);
  for (std::int32_t m = 98; m >= 1; --m) {
    for (std::int32_t n = 99; n >= 1; --n) {
      const std::int64_t distance = std::llabs(target - m * 100000 / n);
      if (distance < bestDistance) {  // a tie keeps the pair examined first
        bestDistance = distance;
        bestMultiplier = m;
        bestDivisor = n;
      }
    }
  }
  const std::int32_t common = greatestCommonDivisor(bestMultiplier, bestDivisor);
  return {static_cast<std::uint16_t>(bestMultiplier / common),
          static_cast<std::uint16_t>(bestDivisor / common)};
}

std::int32_t scaledSize(std::uint16_t size, std::uint16_t multiplier, std::uint16_t divisor) {
  return (static_cast<std::int32_t>(size) * multiplier - 1) / divisor + 1;
}

// ---------------------------------------------------------------- one attempt

void savePlacement() {
  for (ImageEntry* p = head; p != cursor; p = p->next) {
    p->savedX = p->x;
    p->savedY = p->y;
    p->savedRow = p->row;
  }
}

void restorePlacement() {
  for (ImageEntry* p = head; p != cursor; p = p->next) {
    p->x = p->savedX;
    p->y = p->savedY;
    p->row = p->savedRow;
  }
}

namespace {

// Finishes the row from rowStart up to, not including, cursor: mirrored when
// it is an odd row under /N*, centred horizontally in the index image, each
// stamp with its name rows centred vertically in the row (an odd pixel of
// either remainder goes right and below).
void closeRow() {
  const std::int32_t width = nextX - spacing();
  const std::int32_t indent = (options.indexWidth - width) / 2;
  const bool mirrored = options.optimizeOrder && rowNumber % 2 == 1;
  for (ImageEntry* p = rowStart; p != cursor; p = p->next) {
    std::int32_t x = p->x;
    if (mirrored) x = width - p->stampWidth - x;
    p->x = static_cast<std::uint16_t>(x + indent);
    p->y = static_cast<std::uint16_t>(p->y + (rowHeight - p->stampHeight - nameRows()) / 2);
  }
  rowTop += rowHeight + spacing();
  ++rowNumber;
  rowStart = cursor;
  nextX = 0;
  rowHeight = 0;
}

bool attemptFails() {
  restorePlacement();
  triedFits = false;
  return false;
}

}  // namespace

namespace {

// The ratio a stamp is sized by: the entry's own under /E, else the plan's.
Ratio stampRatio(const ImageEntry* e, Ratio ratio) {
  return e->divisor != 0 ? Ratio{e->multiplier, e->divisor} : ratio;
}

// Lays out the list from head (one sheet) at the ratio; true when it fits,
// with the arrangement saved, otherwise with the saved one restored.
bool arrangeSheet(Ratio planRatio) {
  const std::int32_t areaHeight = stampAreaHeight();
  rowStart = cursor = head;
  nextX = 0;
  rowTop = 0;
  rowHeight = 0;
  rowNumber = 0;
  while (cursor != nullptr) {
    ImageEntry* e = cursor;
    const Ratio ratio = stampRatio(e, planRatio);
    const std::int32_t width = scaledSize(e->width, ratio.multiplier, ratio.divisor);
    const std::int32_t height = scaledSize(e->height, ratio.multiplier, ratio.divisor);
    // Wider than the index image it fits in no row; taller (with its name
    // rows) it ends below the index image wherever it stands, so the height
    // test at the end could only fail.
    if (width > options.indexWidth || height + nameRows() > areaHeight) {
      return attemptFails();
    }
    e->stampWidth = static_cast<std::uint16_t>(width);
    e->stampHeight = static_cast<std::uint16_t>(height);
    if (nextX + width > options.indexWidth) closeRow();  // e begins the next row
    // A row that reaches past what an entry's y holds cannot be recorded:
    // the attempt does not fit (only a list of very many rows, far taller
    // than any index image before the shift, gets there).
    if (rowTop + height + nameRows() > kLargestPosition) return attemptFails();
    e->x = static_cast<std::uint16_t>(nextX);
    e->y = static_cast<std::uint16_t>(rowTop);
    e->row = rowNumber;
    nextX += width + spacing();
    rowHeight = std::max(rowHeight, height + nameRows());
    cursor = cursor->next;
  }
  closeRow();

  if (applyVerticalShift() > areaHeight) return attemptFails();
  savePlacement();
  return true;
}

}  // namespace

std::int32_t stampAreaHeight() {
  return std::max<std::int32_t>(0, options.indexHeight - footerRoom());
}

bool arrangeAtRatio(Ratio ratio) {
  bool fits = true;
  ImageEntry* const first = head;
  for (std::size_t i = 0; fits && i < sheetCount(); ++i) {
    selectSheet(i);
    fits = arrangeSheet(ratio);
  }
  head = first;
  if (!fits) return false;
  scaleMultiplier = ratio.multiplier;
  scaleDivisor = ratio.divisor;
  triedFits = true;
  return true;
}

bool arrangeStamps(double factor) {
  const Ratio ratio = ratioForFactor(factor);
  if (ratio.multiplier == triedMultiplier && ratio.divisor == triedDivisor) {
    repeatedRatio = true;
    return triedFits;
  }
  repeatedRatio = false;
  triedMultiplier = ratio.multiplier;
  triedDivisor = ratio.divisor;
  return arrangeAtRatio(ratio);
}

// ---------------------------------------------------------------- vertical shift

std::int16_t upwardRoom(const ImageEntry* e, const ImageEntry* q) {
  const std::int32_t left = std::max<std::int32_t>(0, e->x - spacing());
  const std::int32_t right = e->x + e->stampWidth + spacing();
  const std::int32_t top = std::max<std::int32_t>(0, e->y - spacing() - nameRows());
  std::int32_t room = 32767;  // also: no overlapping stamp met yet
  for (const ImageEntry* p = q; p != nullptr && p->row == q->row; p = p->prev) {
    if (p->x < right && left < p->x + p->stampWidth) {
      room = std::min(room, std::max<std::int32_t>(0, top - p->y - p->stampHeight));
    }
  }
  return static_cast<std::int16_t>(room == 32767 ? 0 : room);
}

void moveUpFrom(ImageEntry* entry, std::int32_t amount) {
  for (ImageEntry* p = entry; p != nullptr; p = p->next) {
    p->y = static_cast<std::uint16_t>(p->y - amount);
  }
}

std::uint16_t usedHeight() {
  std::int32_t used = 0;
  for (const ImageEntry* p = head; p != nullptr; p = p->next) used = std::max(used, boxBottom(p));
  return static_cast<std::uint16_t>(used);
}

namespace {

// What the shift knows of the rows it has finished, seen from row k.
//
// upwardRoom looks only at row k - 1, and the move it allows keeps a stamp
// clear of that row; a stamp of row k - 2 or higher that reaches down beside a
// short stamp of the rows between is not seen. settle() looks for those.
struct RowsAbove {
  const ImageEntry* firstAbove = nullptr;    // first entry of row k - 1
  const ImageEntry* lastAbove = nullptr;     // last entry of row k - 1
  const ImageEntry* lastTwoAbove = nullptr;  // last entry of row k - 2
  // Top of row k - 1 as closeRow placed it. Stamps only ever move up from
  // there, so no stamp of rows up to k - 2 ends lower than this less spacing.
  std::int32_t layoutTopAbove = 0;
  std::int32_t layoutTop = 0;  // top of row k as closeRow placed it
};

// For every pixel column, the lowest box bottom of the stamps of rows up to
// k - 2 in that column: where it lies above a stamp's new top, no stamp up
// there can overlap it, and most stamps are settled by this look-up alone.
// Kept between calls so that it is allocated only when the index grows.
std::vector<std::int32_t> reachOfColumns;

std::int32_t reachOver(const ImageEntry* e) {
  const auto from = reachOfColumns.begin() + e->x;
  return *std::max_element(from, from + e->stampWidth);
}

void addToReach(const ImageEntry* first, const ImageEntry* end) {
  for (const ImageEntry* p = first; p != end; p = p->next) {
    const auto from = reachOfColumns.begin() + p->x;
    const std::int32_t bottom = boxBottom(p);
    for (auto c = from; c != from + p->stampWidth; ++c) *c = std::max(*c, bottom);
  }
}

bool boxesOverlap(const ImageEntry* e, std::int32_t y, const ImageEntry* p) {
  return e->x < p->x + p->stampWidth && p->x < e->x + e->stampWidth && y < boxBottom(p) &&
         p->y < y + e->stampHeight + nameRows();
}

// The smallest offset, at or below `offset` (larger y), at which the stamps
// [first, end) of row k, each moved by it, overlap no stamp of rows up to
// k - 2 with their name rows. At the offset the caller's move gives, the stamps
// of row k - 1 are clear of them already.
std::int32_t settle(const ImageEntry* first, const ImageEntry* end, std::int32_t offset,
                    const RowsAbove& above) {
  for (;;) {
    bool clear = true;
    std::int32_t top = kLargestPosition;
    for (const ImageEntry* e = first; e != end; e = e->next) {
      clear = clear && reachOver(e) <= e->y + offset;
      top = std::min(top, e->y + offset);
    }
    if (clear) return offset;

    bool pushed = false;
    std::int32_t layoutTop = above.layoutTopAbove;  // of the row after the one scanned
    const ImageEntry* p = above.lastTwoAbove;
    while (p != nullptr && layoutTop - spacing() > top) {
      const std::uint16_t row = p->row;
      std::int32_t height = 0;
      for (; p != nullptr && p->row == row; p = p->prev) {
        height = std::max<std::int32_t>(height, p->stampHeight + nameRows());
        for (const ImageEntry* e = first; e != end; e = e->next) {
          if (boxesOverlap(e, e->y + offset, p)) {
            offset = boxBottom(p) - e->y;  // just below p's name rows
            pushed = true;
          }
        }
      }
      layoutTop -= height + spacing();
    }
    if (!pushed) return offset;
  }
}

// Single-stamp mode, row k >= 1: each stamp moves up by its own room, less
// what would put it into a stamp above.
void shiftStamps(ImageEntry* first, const ImageEntry* end, const RowsAbove& above) {
  for (ImageEntry* e = first; e != end; e = e->next) {
    const std::int32_t room = upwardRoom(e, above.lastAbove);
    if (room == 0) continue;
    e->y = static_cast<std::uint16_t>(e->y + settle(e, e->next, -room, above));
  }
}

// Whole-row mode, row k >= 1: the row, and every row after it, moves up by the
// smallest room of its stamps, less what would put one of them into a stamp
// above; a row that the moves before it carried into such a stamp moves down
// out of it.
void shiftRow(ImageEntry* first, const ImageEntry* end, const RowsAbove& above) {
  std::int32_t room = 32767;
  for (const ImageEntry* e = first; e != end; e = e->next) {
    room = std::min<std::int32_t>(room, upwardRoom(e, above.lastAbove));
  }
  const std::int32_t offset = settle(first, end, -room, above);
  if (offset != 0) moveUpFrom(first, -offset);
}

}  // namespace

std::uint16_t applyVerticalShift() {
  std::int32_t span = 0;
  for (const ImageEntry* p = head; p != nullptr; p = p->next) {
    span = std::max<std::int32_t>(span, p->x + p->stampWidth);
  }
  reachOfColumns.assign(span, 0);

  RowsAbove above;
  ImageEntry* first = head;
  while (first != nullptr) {
    ImageEntry* end = first;
    const ImageEntry* last = first;
    std::int32_t height = 0;
    for (; end != nullptr && end->row == first->row; end = end->next) {
      height = std::max<std::int32_t>(height, end->stampHeight + nameRows());
      last = end;
    }

    if (above.lastAbove == nullptr) {
      // The first row: aligned to the top in single-stamp mode, kept centred
      // in whole-row mode.
      if (options.shiftVertically) {
        for (ImageEntry* p = first; p != end; p = p->next) p->y = 0;
      }
    } else if (options.shiftVertically) {
      shiftStamps(first, end, above);
    } else {
      shiftRow(first, end, above);
    }

    if (above.firstAbove != nullptr) addToReach(above.firstAbove, first);
    above.firstAbove = first;
    above.lastTwoAbove = above.lastAbove;
    above.lastAbove = last;
    above.layoutTopAbove = above.layoutTop;
    above.layoutTop += height + spacing();
    first = end;
  }
  return usedHeight();
}
