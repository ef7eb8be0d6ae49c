#include "planner/labels.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "font/font.h"
#include "planner/image_list.h"
#include "planner/label_text.h"
#include "planner/planner.h"

namespace {

// The most cells a label may have: its line in INDEX.WRT ("32767 32767 R " and
// the text) must stay within the 255 characters the writer reads of a line. A
// line whose direction field carries more than its letter (the size "R12" and
// a mark) keeps four characters more for it.
constexpr std::size_t kMaxLabelCells = 240;
constexpr std::size_t kMaxScaledLabelCells = 236;
// The blank a growing label leaves before the cells of a neighbouring one, so
// that two names never read as one: two blank pixel columns, not a whole
// cell, since labels stand at pixel positions and a cell given to a gap is a
// character taken from a name.
constexpr std::int32_t kLabelGap = 2;

// The cell and the gap of the placement under way: the font's 8 x 8 cell and
// the gap, both times the plan's glyph scale.
std::int32_t cell = kGlyphSize;
std::int32_t labelGap = kLabelGap;

// One label while it grows: the interval [start, end) of its cells.
struct Growing {
  std::int32_t rowTop = 0;
  std::int32_t roomStart = 0, roomEnd = 0;  // between the stamps meeting its row
  std::int32_t start = 0, end = 0;
  std::int32_t wanted = 0;          // the pixel width of the whole text
  bool active = false;              // still wants, and may get, more
  std::vector<std::size_t> rivals;  // labels whose rows meet this one's
};

// Where a centred run of `width` pixels starts under the stamp: the halving
// rounds toward zero, so a wider text starts half its excess left of it.
std::int32_t centredStart(const LabelStamp& stamp, std::int32_t width) {
  return stamp.x + (stamp.width - width) / 2;
}

bool rowsMeet(std::int32_t topA, std::int32_t heightA, std::int32_t topB, std::int32_t heightB) {
  return topA < topB + heightB && topB < topA + heightA;
}

// The room on the label's row between the stamps that meet the row.
void findRoom(const std::vector<LabelStamp>& stamps, std::size_t i, std::int32_t indexWidth,
              Growing& label) {
  const LabelStamp& own = stamps[i];
  label.roomStart = 0;
  label.roomEnd = indexWidth;
  for (std::size_t j = 0; j < stamps.size(); ++j) {
    const LabelStamp& other = stamps[j];
    if (j == i || other.width <= 0 || !rowsMeet(label.rowTop, cell, other.y, other.height)) {
      continue;
    }
    if (2 * other.x + other.width < 2 * own.x + own.width) {
      label.roomStart = std::max(label.roomStart, other.x + other.width);
    } else {
      label.roomEnd = std::min(label.roomEnd, other.x);
    }
  }
}

// The labels whose rows meet, found through the order of their rows.
void findRivals(std::vector<Growing>& labels) {
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return labels[a].rowTop < labels[b].rowTop;
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    Growing& a = labels[order[k]];
    for (std::size_t m = k + 1; m < order.size(); ++m) {
      Growing& b = labels[order[m]];
      if (b.rowTop >= a.rowTop + cell) break;
      if (a.roomStart >= b.roomEnd || b.roomStart >= a.roomEnd) continue;
      a.rivals.push_back(order[m]);
      b.rivals.push_back(order[k]);
    }
  }
}

// How far the label may reach on either side, keeping `gap` pixels from a
// rival's cells; false when a rival already covers where it stands.
bool freeReach(const std::vector<Growing>& labels, const Growing& label, std::int32_t gap,
               std::int32_t& left, std::int32_t& right) {
  left = label.roomStart;
  right = label.roomEnd;
  for (std::size_t r : label.rivals) {
    const Growing& rival = labels[r];
    if (rival.start == rival.end) continue;  // no cells yet
    if (rival.end <= label.start) {
      left = std::max(left, rival.end + gap);
    } else if (rival.start >= label.end) {
      right = std::min(right, rival.start - gap);
    } else {
      return false;
    }
  }
  return true;
}

// Step 1: the cells under the label's own stamp, inside its room and clear
// of the labels placed before it.
void takeOwnCells(const LabelStamp& stamp, std::vector<Growing>& labels, std::size_t i) {
  Growing& label = labels[i];
  std::int32_t width = std::min(label.wanted, stamp.width / cell * cell);
  width = std::min(width, (label.roomEnd - label.roomStart) / cell * cell);
  std::int32_t start = centredStart(stamp, width);
  start = std::clamp(start, label.roomStart, label.roomEnd - width);
  label.start = start;
  label.end = start + width;
  std::int32_t left = 0, right = 0;
  if (width > 0 &&
      (!freeReach(labels, label, 0, left, right) || label.start < left || label.end > right)) {
    // Only a layout whose stamps overlap gets here: start from nothing.
    label.start = label.end = std::clamp(centredStart(stamp, 0), label.roomStart, label.roomEnd);
  }
}

// Step 2: one more cell, split between the sides so that the label stays as
// close as it can to where the centring rule puts a text of its new width.
bool growOneCell(const LabelStamp& stamp, std::vector<Growing>& labels, std::size_t i) {
  Growing& label = labels[i];
  std::int32_t left = 0, right = 0;
  if (!freeReach(labels, label, labelGap, left, right)) return false;
  const std::int32_t freeLeft = label.start - left;
  const std::int32_t freeRight = right - label.end;
  if (freeLeft + freeRight < cell) return false;
  const std::int32_t wish = label.start - centredStart(stamp, label.end - label.start + cell);
  const std::int32_t leftPart =
      std::clamp(wish, std::max(0, cell - freeRight), std::min(cell, freeLeft));
  label.start -= leftPart;
  label.end += cell - leftPart;
  return true;
}

}  // namespace

std::vector<LabelPlace> placeLabelsOn(const std::vector<LabelStamp>& stamps,
                                      std::int32_t indexWidth, std::int32_t textSpacing,
                                      std::int32_t glyphScale) {
  cell = kGlyphSize * glyphScale;
  labelGap = kLabelGap * glyphScale;
  const std::size_t maxCells = glyphScale > 1 ? kMaxScaledLabelCells : kMaxLabelCells;
  std::vector<Growing> labels(stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    Growing& label = labels[i];
    label.rowTop = stamps[i].y + stamps[i].height + textSpacing - cell;
    findRoom(stamps, i, indexWidth, label);
    const bool wide = stamps[i].width >= cell && label.roomEnd - label.roomStart >= cell;
    const std::size_t cells = std::min(stamps[i].text.size(), maxCells);
    label.wanted = wide ? cell * static_cast<std::int32_t>(cells) : 0;
  }
  findRivals(labels);
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    takeOwnCells(stamps[i], labels, i);
    labels[i].active = labels[i].end - labels[i].start < labels[i].wanted;
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      Growing& label = labels[i];
      if (!label.active) continue;
      label.active = growOneCell(stamps[i], labels, i) && label.end - label.start < label.wanted;
      grew = true;
    }
  }

  std::vector<LabelPlace> places(stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const Growing& label = labels[i];
    const auto cells = static_cast<std::size_t>((label.end - label.start) / cell);
    places[i].x = cells == 0 ? stamps[i].x : label.start;
    places[i].y = label.rowTop;
    places[i].text = shortenLabel(stamps[i].text, cells);
  }
  return places;
}

std::vector<LabelPlace> placeLabels() {
  // On paper the names keep to the area inside the margin, as the stamps do.
  const std::int32_t margin = options.onPaper ? options.margin : 0;
  std::vector<LabelStamp> stamps;
  for (const ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    stamps.push_back({entry->x - margin, entry->y - margin, entry->stampWidth, entry->stampHeight,
                      labelText(entry->hostName)});
  }
  std::vector<LabelPlace> places = placeLabelsOn(stamps, options.indexWidth - 2 * margin,
                                                 options.textSpacing, options.glyphScale);
  for (LabelPlace& place : places) {
    place.x += margin;
    place.y += margin;
  }
  return places;
}
