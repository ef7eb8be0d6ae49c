// Where each photograph's name goes in the index image, and how much of it.
//
// A label stays on the text row below its stamp (its top textSpacing - 8 rows
// below the stamp's last row) and is centred under the stamp where the room
// allows. Its room on that row reaches from the nearest stamp on the left that
// meets the row (or the left edge of the index image) to the nearest on the
// right (or the right edge); labels whose rows meet share the room between
// them:
// 1. every label first takes what lies under its own stamp: the stamp's width
//    rounded down to whole 8-pixel cells (or its whole text when shorter),
//    centred under the stamp;
// 2. then, in rounds, every label that wants more grows by one cell, on the
//    side that keeps it closest to centred, as far as its room allows and
//    keeping two blank pixels from the labels already there (two names must
//    not read as one; a whole blank cell would cost a character); a label
//    that has all of its text, or cannot grow, stops, and its neighbours may take what it left. A
//    label at the end of a row may so reach out beyond its stamp into the free room on its outer
//    side.
// So no label overlaps another label or another stamp or runs past the index
// image, each gets at least its stamp's width in cells, and a neighbour that
// needs less leaves more to the others. A stamp narrower than one cell gets
// no label. A label that cannot have its whole text is shortened in the
// middle (label_text.h); so is one longer than 240 cells, which would not fit
// a line of the text script. A label that fits under its stamp stands where the
// plain centring rule puts it: x + (stampWidth - 8 * length) / 2.
//
// A plan with a resolution draws its names at the glyph scale k: everything
// above holds with cells of 8k pixels and a gap of 2k. On paper the room ends
// at the margin instead of the sheet's edges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LabelPlace {
  std::int32_t x = 0;  // left edge of the first cell: the text position in INDEX.WRT
  std::int32_t y = 0;  // top row of the cells
  std::string text;    // font codes, shortened to the room; empty: no label
};

// The labels of every entry of the image list, in list order, from the final
// arrangement, the host names and the options.
std::vector<LabelPlace> placeLabels();

// The same rule on plain records (the stamps and the full texts in font
// codes), for the tests and for placeLabels.
struct LabelStamp {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text;
};
// `glyphScale` k draws every glyph pixel as a k x k block: the cells are
// 8k pixels wide and high, the gap between growing labels 2k.
std::vector<LabelPlace> placeLabelsOn(const std::vector<LabelStamp>& stamps,
                                      std::int32_t indexWidth, std::int32_t textSpacing,
                                      std::int32_t glyphScale = 1);
