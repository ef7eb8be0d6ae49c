// The 16-pixel font: widths and marks, the glyphs against the lines of the
// unifont.hex they were generated from, the replacement glyph, and names in
// several scripts decoded and found glyph for glyph.
#include "font/wide_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "font/utf8.h"

namespace {

using Rows = std::array<std::uint16_t, kWideGlyphHeight>;

struct HexGlyph {
  char32_t codePoint;
  int cells;
  Rows rows;
};

// Every line of the package's unifont.hex, as code point, width and rows in
// the layout of WideGlyph::rows.
std::vector<HexGlyph> readHexFile() {
  std::vector<HexGlyph> glyphs;
  // A file that cannot be opened reads as no lines and gives an empty list, so a test that depends
  // on the contents has to check for that itself.
  std::ifstream file(RAS_UNIFONT_HEX);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string bits = line.substr(colon + 1);
    // 64 hex digits are 16 rows of 4, a glyph 16 pixels wide; any other length is taken as one
    // cell, 16 rows of 2 digits.
    HexGlyph glyph{static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16)),
                   bits.size() == 64 ? 2 : 1,
                   {}};
    const std::size_t digits = 2 * glyph.cells;  // hex digits per row
    for (int r = 0; r < kWideGlyphHeight; ++r) {
      const auto row = std::stoul(bits.substr(r * digits, digits), nullptr, 16);
      // A one-cell row moves to the high byte, where bit 15 is the leftmost pixel: 0x18 becomes
      // 0x1800.
      glyph.rows[r] = static_cast<std::uint16_t>(glyph.cells == 2 ? row : row << 8);
    }
    glyphs.push_back(glyph);
  }
  return glyphs;
}

// Parsed at the first call and kept until the program ends, so the tests share one list and
// pointers into it stay valid.
const std::vector<HexGlyph>& hexFile() {
  static const std::vector<HexGlyph> glyphs = readHexFile();
  return glyphs;
}

// Walks the list from the start, which suits a single lookup but not one per code point. The
// result points into the shared list, and is nullptr when the file has no such line.
const HexGlyph* hexGlyphOf(char32_t codePoint) {
  for (const HexGlyph& glyph : hexFile()) {
    if (glyph.codePoint == codePoint) return &glyph;
  }
  return nullptr;
}

}  // namespace

TEST(WideFont, GivesEachCharacterItsWidthAndTellsMarksApart) {
  struct Case {
    char32_t codePoint;
    bool found;
    bool mark;
    int cells;
    int advance;
    const char* note;
  };
  // The cells and the advance differ just for marks: U+093E is drawn two cells wide and yet moves
  // the pen by 0. Rows with found false expect one cell and an advance of 1, those of U+FFFD,
  // whose glyph is returned in their place.
  const Case cases[] = {
      {U'A', true, false, 1, 1, "A"},
      {U'é', true, false, 1, 1, "e acute"},
      {U'Ł', true, false, 1, 1, "L with stroke"},
      {U'Ж', true, false, 1, 1, "Cyrillic zhe"},
      {U'α', true, false, 1, 1, "Greek alpha"},
      {U'北', true, false, 2, 2, "CJK north"},
      {U'上', true, false, 2, 2, "CJK up"},
      {U'한', true, false, 2, 2, "Hangul syllable"},
      {0x0301, true, true, 1, 0, "combining acute accent"},
      {0x0308, true, true, 1, 0, "combining diaeresis"},
      {0x093E, true, true, 2, 0,
       "Devanagari vowel sign aa, which Unifont draws over its consonant"},
      {0x200D, true, true, 1, 0, "zero width joiner: dropped"},
      {0xFE0F, true, true, 1, 0, "variation selector: dropped"},
      {0xFFFD, true, false, 1, 1, "replacement character"},
      {0x0007, false, false, 1, 1, "control character"},
      {0x0378, false, false, 1, 1, "unassigned"},
      {0xD800, false, false, 1, 1, "surrogate"},
      {0xE000, false, false, 1, 1, "private use"},
      {0x1F600, false, false, 1, 1, "past the Basic Multilingual Plane"},
  };
  for (const Case& c : cases) {
    const WideGlyph glyph = wideGlyph(c.codePoint);
    EXPECT_EQ(glyph.found, c.found) << c.note;
    // hasWideGlyph looks up the range without unpacking a glyph, so its answer is held against the
    // same flag.
    EXPECT_EQ(hasWideGlyph(c.codePoint), c.found) << c.note;
    EXPECT_EQ(glyph.mark, c.mark) << c.note;
    EXPECT_EQ(glyph.cells, c.cells) << c.note;
    EXPECT_EQ(wideAdvance(c.codePoint), c.advance) << c.note;
  }
}

TEST(WideFont, HoldsEveryGlyphItKeepsExactlyAsTheHexFileDrawsIt) {
  // An empty list would skip the loop and compare nothing; the path is printed to show which file
  // was read.
  ASSERT_GT(hexFile().size(), 50000u) << RAS_UNIFONT_HEX;
  int kept = 0;
  for (const HexGlyph& line : hexFile()) {
    const WideGlyph glyph = wideGlyph(line.codePoint);
    if (!glyph.found) continue;
    // Counted before the skip below, so marks without ink are part of kept.
    ++kept;
    // A blank range stores no words and leaves the rows at zero, so there is nothing to hold
    // against the hex line. A glyph without ink that is not a mark is still compared.
    const bool dropped = glyph.mark && glyph.rows == Rows{};
    if (dropped) continue;
    // ASSERT ends the test at the first difference, where a shifted table could otherwise report
    // thousands. The cast prints the code point as a number.
    ASSERT_EQ(glyph.cells, line.cells) << std::hex << static_cast<std::uint32_t>(line.codePoint);
    ASSERT_EQ(glyph.rows, line.rows) << std::hex << static_cast<std::uint32_t>(line.codePoint);
  }
  // The fillers of unassigned code points and the control characters are left out.
  EXPECT_GT(kept, 55000);
  EXPECT_LT(kept, static_cast<int>(hexFile().size()));
}

TEST(WideFont, DrawsTheReplacementGlyphForCodePointsWithoutOne) {
  const HexGlyph* replacement = hexGlyphOf(0xFFFD);
  // Ends the test here, before the loop reads through the pointer.
  ASSERT_NE(replacement, nullptr);
  // Two control characters, an unassigned code point, a noncharacter, and the first and last code
  // points past U+FFFF, which rangeOf turns down before its search.
  for (const char32_t codePoint : {U'\x01', U'\x9F', char32_t{0x0378}, char32_t{0xFDD0},
                                   char32_t{0x10000}, char32_t{0x10FFFF}}) {
    const WideGlyph glyph = wideGlyph(codePoint);
    EXPECT_FALSE(glyph.found);
    EXPECT_FALSE(glyph.mark);
    EXPECT_EQ(glyph.cells, 1);
    EXPECT_EQ(glyph.rows, replacement->rows) << static_cast<std::uint32_t>(codePoint);
  }
}

TEST(WideFont, DrawsNamesInEveryScriptGlyphForGlyph) {
  struct Case {
    const char* name;
    int cells;
  };
  // The cells add up pen movement, not code points: 北京 gives 2 + 2 = 4, and the Zürich spelled
  // with U+0308 has 7 code points but 6 cells, as the mark adds 0.
  const Case cases[] = {
      {"北京", 4},   {"上海", 4},      {"Москва", 6}, {"Київ", 4},         {"Αθήνα", 5},
      {"Zürich", 6}, {"København", 9}, {"Łódź", 4},   {"Zu\u0308rich", 6},  // u followed by a
                                                                            // combining diaeresis
  };
  for (const Case& c : cases) {
    int cells = 0;
    for (const char32_t codePoint : decodeUtf8(c.name)) {
      const WideGlyph glyph = wideGlyph(codePoint);
      EXPECT_TRUE(glyph.found) << c.name << " U+" << std::hex
                               << static_cast<std::uint32_t>(codePoint);
      // Holds for the combining diaeresis too: if it were stored as a mark without ink, it would
      // fail here.
      EXPECT_NE(glyph.rows, Rows{}) << c.name << " has a glyph without ink";
      cells += wideAdvance(codePoint);
    }
    EXPECT_EQ(cells, c.cells) << c.name;
  }
  const std::vector<char32_t> beijing = decodeUtf8("北京");
  const std::vector<char32_t> shanghai = decodeUtf8("上海");
  // The loop below indexes both lists up to 1, so their sizes must hold first.
  ASSERT_EQ(beijing.size(), 2u);
  ASSERT_EQ(shanghai.size(), 2u);
  // The sums above cannot tell one full-width character from another; a lookup that gave them all
  // the same glyph would pass there and fail here.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(wideGlyph(beijing[i]).rows, wideGlyph(shanghai[i]).rows) << "character " << i;
  }
}
