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
// and "K" for black ink on white cells, the ink of a white sheet ("R3K",
// "UK"). A field of the letter alone draws as it always has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCellSize = 8;
inline constexpr int kLargestGlyphScale = 32;

// What the direction field asks for.
struct TextStyle {
  bool upward = false;   // U rather than R
  int scale = 1;         // each glyph pixel a scale x scale block
  bool darkInk = false;  // K: black ink, white background
};

// The direction field read as its letter (R or U, either case), an optional
// size of 1 to kLargestGlyphScale without leading zeros and an optional "K".
// False for any other field.
bool readDirection(std::string_view field, TextStyle& style);

// One character cell: 8k rows of 8k pixels, 1 byte (grey) or 3 bytes
// (colour) per pixel, each row contiguous so that it is written in one piece.
struct GlyphCell {
  std::vector<std::uint8_t> bytes;
  std::size_t rowBytes = 0;  // 8k or 24k
  int size = kCellSize;      // 8k: its rows and its columns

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

// Opens the image for reading and writing and checks its header; in script
// mode opens the script too. Fills the image fields of labelRun.
void openLabelTarget();

// Splits and checks one text command, tests both margins and writes its cells.
void drawText(std::string_view line);
