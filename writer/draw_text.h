// Opening the image and drawing one text command into it: its fields, its
// margins and its cells.
//
// Each character is one opaque 8 x 8 cell, white ink on black, written
// straight into the image file row by row: one seek and one write per cell
// row, nothing read back. Direction R runs left to right; U runs bottom up
// with every character turned a quarter turn anticlockwise, the first
// character in the lowest cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kCellSize = 8;

// One character cell: 8 rows of 8 pixels, 1 byte (grey) or 3 bytes (colour)
// per pixel, each row contiguous so that it is written in one piece.
struct GlyphCell {
  std::array<std::uint8_t, kCellSize * kCellSize * 3> bytes{};
  std::size_t rowBytes = 0;  // 8 or 24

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

// Opens the image for reading and writing and checks its header; in script
// mode opens the script too. Fills the image fields of labelRun.
void openLabelTarget();

// Splits and checks one text command, tests both margins and writes its cells.
void drawText(std::string_view line);
