// Where each photograph's name goes in the index image, and how much of it.
//
// The plan's font (label_text.h) is chosen once from all names: the 8 x 8 font
// when it draws every one, else the 16-pixel font for every label. The rows a
// stamp keeps below it for its name grow with it (nameRows).
//
// A label stays on the text row below its stamp (its top textSpacing - 8 rows
// below the stamp's last row, in either font) and is centred under the stamp
// where the room allows. Its room on that row reaches from the nearest stamp
// on the left that meets the row (or the left edge of the index image) to the
// nearest on the right (or the right edge); labels whose rows meet share the
// room between them, and any two of them stay at least one blank cell (8
// pixels) apart, so that two names never read as one:
// 1. every label first takes what lies under its own stamp: the stamp's width
//    rounded down to whole 8-pixel cells (or its whole text when shorter),
//    centred under the stamp, less what the gap to a label placed before it
//    takes;
// 2. then, in rounds, every label that wants more grows by one cell, on the
//    side that keeps it closest to centred, as far as its room and the gap
//    allow; a label that has all of its text, or cannot grow, stops, and its
//    neighbours may take what it left. A label at the end of a row may so
//    reach out beyond its stamp into the free room on its outer side;
// 3. labels under stamps of the same width then get the same number of cells,
//    the smallest room any of them has (a name shorter than that stays whole),
//    so that names of one length are cut alike.
// So no label overlaps another label or another stamp or runs past the index
// image. A stamp narrower than one cell gets no label. A label that cannot
// have its whole text is shortened (label_text.h), dropping first what all
// names of the sheet share at their beginning; so is one whose line would not
// fit the 255 characters the writer reads of a line of INDEX.WRT. A label that
// fits under its stamp stands where the plain centring rule puts it:
// x + (stampWidth - 8 * cells) / 2.
//
// Labels can still be alike when the room is small (two names that differ
// only in what was left out); indistinctLabels counts them, and the planner
// warns with a size at which they would all differ (warnOfLikeLabels).
//
// A plan with a resolution draws its names at the glyph scale k: everything
// above holds with cells and a gap of 8k pixels and text 8k (16k) high. On
// paper the room ends at the margin instead of the sheet's edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/label_text.h"

// ---------------------------------------------------------------- the plan's font
extern LabelFont planFont;  // LabelFont::small until choosePlanFont

// The font for the host names of every entry of the image list.
void choosePlanFont();

// The rows below a stamp that its name takes, space included: textSpacing,
// and 8k more in the 16-pixel font (k the glyph scale).
std::int32_t nameRows();

// The direction field of INDEX.WRT: "R", the glyph scale when it is more than
// 1 ("R3"), "K" for black names on a white sheet, "W" for the 16-pixel font.
std::string directionField(LabelFont font);

// ---------------------------------------------------------------- placing labels
struct LabelPlace {
  std::int32_t x = 0;     // left edge of the first cell: the text position in INDEX.WRT
  std::int32_t y = 0;     // top row of the cells
  std::string text;       // in the font's encoding, shortened to the room; empty: no label
  std::size_t cells = 0;  // the text's width in 8-pixel cells
};

// The labels of every entry of the image list, in list order, from the final
// arrangement, the host names, the options and the plan's font.
std::vector<LabelPlace> placeLabels();

// The same rule on plain records (the stamps and the full texts in the
// font's encoding): a set of stamps that share one sheet. `glyphScale` k
// draws every glyph pixel as a k x k block: the cells are 8k pixels wide.
struct LabelStamp {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text;
};
std::vector<LabelPlace> placeLabelsOn(const std::vector<LabelStamp>& stamps,
                                      std::int32_t indexWidth, std::int32_t textSpacing,
                                      std::int32_t glyphScale = 1,
                                      LabelFont font = LabelFont::small);

// How many labels read like another label of a different name (stamps
// without a label count as alike among themselves).
std::size_t indistinctLabels(const std::vector<LabelStamp>& stamps,
                             const std::vector<LabelPlace>& places);

// The stamps of the image list with their full texts in the plan's font.
std::vector<LabelStamp> labelStamps();
