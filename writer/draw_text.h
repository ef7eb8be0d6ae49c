// Opening the image and drawing one text command into it: its fields, its
// margins and its cells.
//
// Each character is one opaque 8 x 8 cell, white ink on black, written
// straight into the image file row by row: one seek and one write per cell
// row, nothing read back. Direction R runs left to right; U runs bottom up
// with every character turned a quarter turn anticlockwise, the first
// character in the lowest cell.
//
// The direction field may say more after its letter: a size k of 1 to 32
// ("R3"), which draws every glyph pixel as a k x k block in cells of 8k x 8k,
// "K" for black ink on white cells, the ink of a white sheet ("R3K", "UK"),
// and last "W" for the 16-pixel font ("RW", "R3KW"). A field of the letter
// alone draws as it always has.
//
// Without the W the text is bytes, each drawn with its glyph of the built-in
// 8 x 8 font (font.h). With it the text is UTF-8 in the 16-pixel font
// (wide_text.h): cells 8 pixels wide and 16 high (times k), a full-width
// character two cells, marks over the character before, one replacement glyph
// for whatever the font lacks and for every byte that starts no well-formed
// sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCellSize = 8;
inline constexpr int kLargestGlyphScale = 32;

// What the direction field asks for.
struct TextStyle {
  bool upward = false;    // U rather than R
  int scale = 1;          // each glyph pixel a scale x scale block
  bool darkInk = false;   // K: black ink, white background
  bool wideFont = false;  // W: UTF-8 in the 16-pixel font
};

// The direction field read as its letter (R or U, either case), an optional
// size of 1 to kLargestGlyphScale without leading zeros, an optional "K" and
// an optional "W". False for any other field.
bool readDirection(std::string_view field, TextStyle& style);

// One character: 8k rows of 8k pixels in the 8 x 8 font; in the 16-pixel
// font 16k rows of 8k or 16k pixels (the other way round when turned for U);
// 1 byte (grey) or 3 bytes (colour) per pixel, each row contiguous so that it
// is written in one piece.
struct GlyphCell {
  std::vector<std::uint8_t> bytes;
  std::size_t rowBytes = 0;  // width times the bytes of a pixel
  int width = kCellSize;     // its columns
  int height = kCellSize;    // its rows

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

// The cell of character `code`, upright or turned for direction U, at the
// style's scale; ink 255 and background 0 in every byte of a pixel (the other
// way round with darkInk).
GlyphCell buildGlyphCell(std::uint8_t code, const TextStyle& style, int bytesPerPixel);
// The plain 8 x 8 cell, white on black.
GlyphCell buildGlyphCell(std::uint8_t code, bool upward, int bytesPerPixel);

// The same for a glyph of the 16-pixel font: its 16 rows, bit 15 leftmost,
// `cells` (1 or 2) cells wide.
GlyphCell buildWideCell(const std::array<std::uint16_t, 16>& rows, int cells,
                        const TextStyle& style, int bytesPerPixel);

// Opens the image for reading and writing and checks its header; in script
// mode opens the script too. Fills the image fields of labelRun.
void openLabelTarget();

// Splits and checks one text command, tests both margins and writes its cells.
void drawText(std::string_view line);
