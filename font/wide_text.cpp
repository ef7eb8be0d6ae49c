/*
 * Turns UTF-8 text into a list of base characters, each with the marks drawn over it, and
 * measures, draws or re-encodes that list. wideCharacters settles replacements and dropped marks
 * once, so the other functions take its result as it stands. Nothing is kept between calls.
 */
#include "font/wide_text.h"

#include "font/utf8.h"

std::vector<WideCharacter> wideCharacters(std::string_view utf8) {
  std::vector<WideCharacter> characters;
  for (const char32_t codePoint : decodeUtf8(utf8)) {
    const bool known = hasWideGlyph(codePoint);
    const int advance = wideAdvance(codePoint);
    // Testing known keeps a code point without a glyph out of this branch: it becomes a
    // replacement and does not vanish.
    if (known && advance == 0) {
      // A mark: over the character before, when it has ink and there is one.
      if (!characters.empty() && wideGlyph(codePoint).rows != decltype(WideGlyph::rows){}) {
        characters.back().marks += codePoint;
      }
      continue;
    }
    WideCharacter character;
    character.codePoint = known ? codePoint : kReplacementCharacter;
    character.cells = advance;
    characters.push_back(character);
  }
  return characters;
}

int wideCells(const std::vector<WideCharacter>& characters) {
  int cells = 0;
  for (const WideCharacter& character : characters) cells += character.cells;
  return cells;
}

std::array<std::uint16_t, kWideGlyphHeight> composedRows(const WideCharacter& character) {
  std::array<std::uint16_t, kWideGlyphHeight> rows = wideGlyph(character.codePoint).rows;
  for (const char32_t mark : character.marks) {
    const WideGlyph glyph = wideGlyph(mark);
    for (int r = 0; r < kWideGlyphHeight; ++r) {
      unsigned bits = glyph.rows[r];
      // A narrow mark has its ink in bits 15 to 8: 0x1800 becomes 0x0018.
      if (glyph.cells < character.cells) bits >>= 8;                   // over the right half
      // The left half is shifted past bit 15 and masked off: 0x1234 becomes 0x3400.
      if (glyph.cells > character.cells) bits = (bits << 8) & 0xFF00;  // its right half
      rows[r] = static_cast<std::uint16_t>(rows[r] | bits);
    }
  }
  return rows;
}

// The length follows from the size of the value, six bits to each continuation byte: U+5317 gives
// E5 8C 97.
std::string utf8Of(char32_t codePoint) {
  std::string bytes;
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xE0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (codePoint >> 18));
    bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

// Not always the bytes that were read: a replaced character gives EF BF BD, and dropped marks do
// not come back.
std::string utf8Of(const WideCharacter& character) {
  std::string bytes = utf8Of(character.codePoint);
  for (const char32_t mark : character.marks) bytes += utf8Of(mark);
  return bytes;
}
