#include "planner/labels.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>
#include <set>

#include "common/common.h"
#include "font/font.h"
#include "planner/image_list.h"
#include "planner/planner.h"

LabelFont planFont = LabelFont::small;

namespace {

// The longest label text in bytes: its line in INDEX.WRT ("32767 32767 R "
// and the text) must stay within the 255 characters the writer reads of a
// line. A line whose direction field carries more than its letter (the size
// "R12", the marks K and W) keeps four characters more for it.
constexpr std::size_t kMaxLabelBytes = 240;
constexpr std::size_t kMaxMarkedLabelBytes = 236;
// The cell of the placement under way, the width of a cell in either font
// times the glyph scale; the blank between two labels whose rows meet is one
// whole cell.
std::int32_t cellWidth = kGlyphSize;

// One label while it grows: the interval [start, end) of its cells.
struct Growing {
  std::int32_t rowTop = 0;
  std::int32_t roomStart = 0, roomEnd = 0;  // between the stamps meeting its row
  std::int32_t start = 0, end = 0;
  std::int32_t wanted = 0;          // the pixel width of the whole text
  bool active = false;              // still wants, and may get, more
  bool placed = false;              // has taken its own cells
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
              std::int32_t height, Growing& label) {
  const LabelStamp& own = stamps[i];
  label.roomStart = 0;
  label.roomEnd = indexWidth;
  for (std::size_t j = 0; j < stamps.size(); ++j) {
    const LabelStamp& other = stamps[j];
    if (j == i || other.width <= 0 || !rowsMeet(label.rowTop, height, other.y, other.height)) {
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
void findRivals(std::vector<Growing>& labels, std::int32_t height) {
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return labels[a].rowTop < labels[b].rowTop;
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    Growing& a = labels[order[k]];
    for (std::size_t m = k + 1; m < order.size(); ++m) {
      Growing& b = labels[order[m]];
      if (b.rowTop >= a.rowTop + height) break;
      a.rivals.push_back(order[m]);
      b.rivals.push_back(order[k]);
    }
  }
}

// How far the label may reach on either side, keeping the gap from a rival's
// cells; false when a rival already covers where it stands.
bool freeReach(const std::vector<Growing>& labels, const Growing& label, std::int32_t& left,
               std::int32_t& right) {
  left = label.roomStart;
  right = label.roomEnd;
  for (std::size_t r : label.rivals) {
    const Growing& rival = labels[r];
    if (!rival.placed || rival.start == rival.end) continue;  // no cells yet
    if (rival.end <= label.start) {
      left = std::max(left, rival.end + cellWidth);
    } else if (rival.start >= label.end) {
      right = std::min(right, rival.start - cellWidth);
    } else {
      return false;
    }
  }
  return true;
}

// Step 1: the cells under the label's own stamp, inside its room and a gap
// away from the labels placed before it.
void takeOwnCells(const LabelStamp& stamp, std::vector<Growing>& labels, std::size_t i) {
  Growing& label = labels[i];
  std::int32_t left = label.roomStart, right = label.roomEnd;
  const std::int32_t middle = 2 * stamp.x + stamp.width;
  for (std::size_t r : label.rivals) {
    const Growing& rival = labels[r];
    if (!rival.placed || rival.start == rival.end) continue;
    if (rival.start + rival.end <= middle) {
      left = std::max(left, rival.end + cellWidth);
    } else {
      right = std::min(right, rival.start - cellWidth);
    }
  }
  std::int32_t width = std::min(label.wanted, stamp.width / cellWidth * cellWidth);
  width = std::max(0, std::min(width, (right - left) / cellWidth * cellWidth));
  const std::int32_t start =
      width == 0 ? std::clamp(centredStart(stamp, 0), label.roomStart, label.roomEnd)
                 : std::clamp(centredStart(stamp, width), left, right - width);
  label.start = start;
  label.end = start + width;
  label.placed = true;
}

// Step 2: one more cell, split between the sides so that the label stays as
// close as it can to where the centring rule puts a text of its new width.
bool growOneCell(const LabelStamp& stamp, std::vector<Growing>& labels, std::size_t i) {
  Growing& label = labels[i];
  std::int32_t left = 0, right = 0;
  if (!freeReach(labels, label, left, right)) return false;
  const std::int32_t freeLeft = label.start - left;
  const std::int32_t freeRight = right - label.end;
  if (freeLeft + freeRight < cellWidth) return false;
  const std::int32_t wish = label.start - centredStart(stamp, label.end - label.start + cellWidth);
  const std::int32_t leftPart =
      std::clamp(wish, std::max(0, cellWidth - freeRight), std::min(cellWidth, freeLeft));
  label.start -= leftPart;
  label.end += cellWidth - leftPart;
  return true;
}

// Step 3: every label under a stamp of a width shared with others gets the
// smallest room of them; a shortened label's room is what it has, a whole
// one's at least its text.
void equalCells(const std::vector<LabelStamp>& stamps, std::vector<Growing>& labels) {
  std::map<std::int32_t, std::int32_t> smallestRoom;  // by stamp width
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const Growing& label = labels[i];
    const std::int32_t room = label.end - label.start;
    if (room >= label.wanted) continue;
    const auto [it, fresh] = smallestRoom.emplace(stamps[i].width, room);
    if (!fresh) it->second = std::min(it->second, room);
  }
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    Growing& label = labels[i];
    const auto it = smallestRoom.find(stamps[i].width);
    if (it == smallestRoom.end() || label.end - label.start <= it->second) continue;
    const std::int32_t width = it->second;
    label.start = std::clamp(centredStart(stamps[i], width), label.start, label.end - width);
    label.end = label.start + width;
  }
}

}  // namespace

std::vector<LabelPlace> placeLabelsOn(const std::vector<LabelStamp>& stamps,
                                      std::int32_t indexWidth, std::int32_t textSpacing,
                                      std::int32_t glyphScale, LabelFont font) {
  cellWidth = kGlyphSize * glyphScale;
  const std::int32_t height = textHeight(font) * glyphScale;
  const std::size_t maxBytes =
      glyphScale > 1 || font == LabelFont::tall ? kMaxMarkedLabelBytes : kMaxLabelBytes;
  std::vector<Growing> labels(stamps.size());
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    Growing& label = labels[i];
    label.rowTop = stamps[i].y + stamps[i].height + textSpacing - cellWidth;
    findRoom(stamps, i, indexWidth, height, label);
    const bool wide = stamps[i].width >= cellWidth && label.roomEnd - label.roomStart >= cellWidth;
    const auto cells = static_cast<std::int32_t>(labelCells(stamps[i].text, font));
    label.wanted = wide ? cellWidth * cells : 0;
    texts.push_back(stamps[i].text);
  }
  const std::size_t shared = sharedBeginning(texts, font);
  findRivals(labels, height);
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
  equalCells(stamps, labels);

  std::vector<LabelPlace> places(stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const Growing& label = labels[i];
    auto cells = static_cast<std::size_t>((label.end - label.start) / cellWidth);
    LabelPlace& place = places[i];
    place.text = shortenLabel(stamps[i].text, cells, font, shared);
    while (place.text.size() > maxBytes) {
      place.text = shortenLabel(stamps[i].text, --cells, font, shared);
    }
    place.cells = labelCells(place.text, font);
    place.y = label.rowTop;
    // A text narrower than its cells (a full-width character that did not
    // fit) is centred among them as far as it can be.
    const auto width = static_cast<std::int32_t>(cellWidth * place.cells);
    place.x = place.cells == 0
                  ? stamps[i].x
                  : std::clamp(centredStart(stamps[i], width), label.start, label.end - width);
  }
  return places;
}

std::size_t indistinctLabels(const std::vector<LabelStamp>& stamps,
                             const std::vector<LabelPlace>& places) {
  std::map<std::string, std::set<std::string>> namesOf;  // label -> the full texts it shows
  for (std::size_t i = 0; i < stamps.size() && i < places.size(); ++i) {
    namesOf[places[i].text].insert(stamps[i].text);
  }
  std::size_t alike = 0;
  for (std::size_t i = 0; i < stamps.size() && i < places.size(); ++i) {
    alike += namesOf[places[i].text].size() > 1;
  }
  return alike;
}

void choosePlanFont() {
  std::vector<std::string> names;
  for (const ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    names.push_back(entry->hostName);
  }
  planFont = fontForNames(names);
}

std::int32_t nameRows() {
  return options.textSpacing + (textHeight(planFont) - kGlyphSize) * options.glyphScale;
}

std::string directionField(LabelFont font) {
  std::string direction = "R";
  if (options.glyphScale > 1) direction += wordToText(options.glyphScale);
  if (options.lightSheet) direction += "K";
  if (font == LabelFont::tall) direction += "W";
  return direction;
}

std::vector<LabelStamp> labelStamps() {
  std::vector<LabelStamp> stamps;
  for (const ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    stamps.push_back({entry->x, entry->y, entry->stampWidth, entry->stampHeight,
                      labelText(entry->hostName, planFont)});
  }
  return stamps;
}

std::vector<LabelPlace> placeLabels() {
  // On paper the names keep to the area inside the margin, as the stamps do.
  const std::int32_t margin = options.onPaper ? options.margin : 0;
  std::vector<LabelStamp> stamps = labelStamps();
  for (LabelStamp& stamp : stamps) {
    stamp.x -= margin;
    stamp.y -= margin;
  }
  std::vector<LabelPlace> places = placeLabelsOn(stamps, options.indexWidth - 2 * margin,
                                                 options.textSpacing, options.glyphScale, planFont);
  for (LabelPlace& place : places) {
    place.x += margin;
    place.y += margin;
  }
  return places;
}
