// The 16-pixel font: the glyphs of GNU Unifont for the Basic Multilingual Plane,
// for the characters that the 8 x 8 font (font.h) lacks. A glyph is 16 pixels
// high and one cell of 8 pixels wide (half-width characters: Latin, Greek,
// Cyrillic, ...) or two cells (full-width: CJK, Hangul, ...).
//
// The glyphs are generated into the program from the unifont package's
// unifont.hex when it is built (make_unifont.py); nothing reads a font file at
// run time. Combining marks have zero width: their ink is drawn over the
// character before them, and marks and format characters without ink are
// dropped. Control characters, unassigned code points and code points past
// U+FFFF have no glyph; the replacement glyph U+FFFD stands in for them.
#pragma once

#include <array>
#include <cstdint>

// A glyph's height in pixels, and the width of one cell.
inline constexpr int kWideGlyphHeight = 16;
inline constexpr int kWideCellWidth = 8;

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct WideGlyph {
  bool found;  // false: the code point has no glyph, and this is U+FFFD's
  bool mark;   // zero width: drawn over the character before (or dropped when it has no ink)
  int cells;   // width of the rows: 1 (8 pixels) or 2 (16 pixels)
  // Row 0 at the top; bit 15 is the leftmost pixel, so a one-cell glyph uses
  // bits 15 to 8 and leaves the low byte clear. A 1 bit is ink.
  std::array<std::uint16_t, kWideGlyphHeight> rows;
};

// The glyph of codePoint, or U+FFFD's with found false when it has none.
WideGlyph wideGlyph(char32_t codePoint);

// Whether codePoint has a glyph of its own (a mark without ink counts: it is
// dropped, not replaced).
bool hasWideGlyph(char32_t codePoint);

// How many cells codePoint moves the pen on: 0 for a mark, else the cells of
// its glyph (of U+FFFD when it has none: 1).
int wideAdvance(char32_t codePoint);
