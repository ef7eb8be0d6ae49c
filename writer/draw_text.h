// Opening the image and drawing one text command into it: its fields, its
// margins and its cells.
//
// Each character is one opaque cell, white ink on black, written straight
// into the image file row by row: one seek and one write per cell row, nothing
// read back. Direction R runs left to right; U runs bottom up with every
// character turned a quarter turn anticlockwise, the first character in the
// lowest cell.
//
// The direction field is its letter, optional size digits (only 1, the size
// of the glyphs as they are, is drawn today) and an optional W. Without the W
// the text is bytes, each drawn with its glyph of the built-in 8 x 8 font
// (font.h). With it the text is UTF-8 in the 16-pixel font (wide_text.h):
// cells 8 pixels wide and 16 high, a full-width character two cells, marks
// over the character before, one replacement glyph for whatever the font
// lacks and for every byte that starts no well-formed sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kCellSize = 8;
inline constexpr int kLargestGlyphSide = 16;

// One character: up to 16 rows of up to 16 pixels (8 x 8 in the built-in
// font; 8 or 16 wide and 16 high in the 16-pixel font, turned for U), 1 byte
// (grey) or 3 bytes (colour) per pixel, each row contiguous so that it is
// written in one piece.
struct GlyphCell {
  std::array<std::uint8_t, kLargestGlyphSide * kLargestGlyphSide * 3> bytes{};
  std::size_t rowBytes = 0;  // width times the bytes of a pixel
  int width = kCellSize;
  int height = kCellSize;

  const std::uint8_t* row(int k) const { return bytes.data() + k * rowBytes; }
};

// A text command: x, y, the direction and the text.
struct TextCommand {
  std::string xField;
  std::string yField;
  std::string directionField;
  std::string text;  // the rest of the line, inner blanks kept; may be empty
};

// Splits a line into the three blank-separated fields and the text; fields
// that are missing stay empty.
TextCommand splitCommand(std::string_view line);

// The cell of character `code`, upright or turned for direction U; ink 255,
// background 0 in every byte of a pixel.
GlyphCell buildGlyphCell(std::uint8_t code, bool upward, int bytesPerPixel);

// The same for a glyph of the 16-pixel font: its 16 rows, bit 15 leftmost,
// `cells` (1 or 2) cells wide.
GlyphCell buildWideCell(const std::array<std::uint16_t, 16>& rows, int cells, bool upward,
                        int bytesPerPixel);

// The direction field: "R" or "U" in either case, then optional size digits,
// then an optional "W". False for any other field.
struct Direction {
  bool horizontal = true;
  int size = 1;
  bool wideFont = false;
};
bool readDirection(std::string_view field, Direction& direction);

// Opens the image for reading and writing and checks its header; in script
// mode opens the script too. Fills the image fields of labelRun.
void openLabelTarget();

// Splits and checks one text command, tests both margins and writes its cells.
void drawText(std::string_view line);
