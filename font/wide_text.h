// A text in the 16-pixel font (wide_font.h), character by character: what the
// writer draws, the preview shows and the planner measures.
//
// A character takes one or two cells; the combining marks after it are drawn
// over it and take no cell. A mark with no character before it, and a mark or
// format character without ink, is dropped. A code point without a glyph (a
// control character, an unassigned one, one past U+FFFF) and every byte of the
// UTF-8 that starts no well-formed sequence become one replacement character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/wide_font.h"

struct WideCharacter {
  char32_t codePoint = kReplacementCharacter;  // the replacement when it had no glyph
  std::u32string marks;                        // the marks drawn over it, in order
  int cells = 1;                               // 1 or 2
};

std::vector<WideCharacter> wideCharacters(std::string_view utf8);

// The cells of the whole text.
int wideCells(const std::vector<WideCharacter>& characters);

// The character's rows with its marks drawn in, 8 or 16 pixels wide (bit 15
// the leftmost pixel). A mark narrower than its character lies over the
// character's right half, a wider one is cut to the character's width: both
// end where the character ends, as the font draws its marks.
std::array<std::uint16_t, kWideGlyphHeight> composedRows(const WideCharacter& character);

// The UTF-8 of the character with its marks.
std::string utf8Of(const WideCharacter& character);
std::string utf8Of(char32_t codePoint);
