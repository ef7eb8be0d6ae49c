// The built-in font: the glyphs whose values are fixed, the spacing rule of
// letters and digits, and the characters the codes draw.
#include "font/font.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace {

using Glyph = std::array<std::uint8_t, 8>;

// Copies the eight rows into an array, which compares and prints as a whole. Row 0 is the top one,
// and bit 0x80 of a row is its leftmost column.
Glyph glyphOf(int code) {
  Glyph glyph{};
  for (int r = 0; r < 8; ++r) glyph[r] = builtinFont[code][r];
  return glyph;
}

}  // namespace

TEST(BuiltinFont, HoldsTheFixedGlyphsExactly) {
  struct Case {
    int code;
    Glyph bytes;
    const char* note;
  };
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "null"},
      {32, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "blank"},
      {255, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "no-break space"},
      {1, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}, "smiling face"},
      {48, {0x3E, 0x63, 0x67, 0x6F, 0x7B, 0x73, 0x3E, 0x00}, "0"},
      {65, {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}, "A"},
      {76, {0x78, 0x30, 0x30, 0x30, 0x31, 0x33, 0x7F, 0x00}, "L"},
      {95, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, "low line"},
      {97, {0x00, 0x00, 0x3C, 0x06, 0x3E, 0x66, 0x3B, 0x00}, "a"},
      {103, {0x00, 0x00, 0x3B, 0x66, 0x66, 0x3E, 0x06, 0x7C}, "g"},
      {176, {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88}, "light shade"},
      {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, "horizontal line"},
      {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "full block"},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphOf(c.code), c.bytes) << c.code << " " << c.note;
}

// The free column and row keep neighbouring characters apart when cells are set side by side or
// one above the other. The letters in descenders may use the bottom row, as g does with 0x7C, but
// not the left column.
TEST(BuiltinFont, LettersAndDigitsKeepTheLeftColumnAndTheBottomRowFree) {
  const std::string descenders = "gjpqy";
  for (int code = 0; code < 256; ++code) {
    const bool letterOrDigit = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                               (code >= '0' && code <= '9');
    if (!letterOrDigit) continue;
    const Glyph glyph = glyphOf(code);
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(glyph[r] & 0x80, 0) << "leftmost column of " << static_cast<char>(code);
    }
    if (descenders.find(static_cast<char>(code)) == std::string::npos) {
      EXPECT_EQ(glyph[7], 0) << "bottom row of " << static_cast<char>(code);
    }
    // An empty glyph would pass both checks above, so some ink is asked for as well.
    EXPECT_NE(glyph, Glyph{}) << static_cast<char>(code) << " has no ink";
  }
}

TEST(BuiltinFont, GivesEveryPrintableCharacterOtherThanTheBlanksSomeInk) {
  // Codes 0 and 255 lie outside the loop and 32 is skipped; these are the three that the fixed
  // glyphs above require to be empty.
  for (int code = 1; code < 255; ++code) {
    if (code == 32) continue;
    EXPECT_NE(glyphOf(code), Glyph{}) << code;
  }
}

TEST(CodePage, EveryCodeDrawsACharacterOfItsOwn) {
  // The labels look a character's code up in this table: two codes with one
  // character would leave one of them unreachable.
  for (int code = 32; code < 127; ++code) EXPECT_EQ(characterOfCode[code], code) << code;
  // Code 0 alone maps to 0; the last loop refuses that value for codes 1 to 255.
  EXPECT_EQ(characterOfCode[0], 0);
  // Samples outside the range that maps to itself, among them its upper neighbour 127 and the end
  // of the table at 255.
  const std::pair<int, std::uint16_t> symbols[] = {
      {1, 0x263A},   {10, 0x25D9},  {127, 0x2302}, {128, 0x00C7},
      {175, 0x00BB}, {219, 0x2588}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const auto& [code, character] : symbols) EXPECT_EQ(characterOfCode[code], character) << code;
  std::set<std::uint16_t> characters;
  for (int code = 1; code < 256; ++code) {
    EXPECT_NE(characterOfCode[code], 0) << code;
    // insert gives false in second when the character is already in the set, so the later of two
    // equal codes is the one reported.
    EXPECT_TRUE(characters.insert(characterOfCode[code]).second) << code << " repeats a character";
  }
}
