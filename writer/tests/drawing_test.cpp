// What raslabel writes into the image: the margins, the pixels of the cells in
// both directions, grey and colour, and nothing outside the cells.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "font/wide_font.h"
#include "writer/tests/label_files.h"

namespace {

using namespace writer_test;
using testing_support::RunResult;
using testing_support::TempDir;

// The pixel bytes of the image file as left by a run.
Image imageIn(const TempDir& dir, const Image& shape) {
  // The dimensions come from shape, not from the file's header. Everything behind the header
  // counts as raster, so this suits only files without trailing bytes.
  const std::string file = dir.read("IMG.TGA");
  Image image{shape.width, shape.height, shape.bytesPerPixel, {}};
  image.raster.assign(file.begin() + kTargaHeaderSize, file.end());
  return image;
}

// The grey values of 8 pixels from (x, y) along a row, or down a column.
std::vector<int> rowAt(Image& image, int x, int y) {
  std::vector<int> values;
  // Only the first byte of each pixel is taken, which is the whole pixel in a grey image alone.
  for (int i = 0; i < 8; ++i) values.push_back(*image.pixel(x + i, y));
  return values;
}
std::vector<int> columnAt(Image& image, int x, int y) {
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(*image.pixel(x, y + i));
  return values;
}

RunResult runScript(const TempDir& dir, const Image& image, const std::string& script) {
  dir.write("IMG.TGA", targaFile(image));
  dir.write("S.RSP", script);
  // Both words lack an extension, so each run also relies on .TGA and .RSP being added.
  return label(dir, {"IMG", "@S"});
}

}  // namespace

TEST(RaslabelDrawing, LetsTheTextEndAtTheEdgesButNotBeyond) {
  struct Case {
    std::string line;
    std::string error;  // "" when the text fits
  };
  const std::string AtoH = "ABCDEFGH";
  // Each limit is tried at the last position that fits and one pixel beyond: 784 + 16 = 800 fits,
  // 785 + 16 does not, and eight letters upward from 536 end at 600.
  const Case cases[] = {
      {"792 0 R A", ""},
      {"793 0 R A", "text exceeds right margin"},
      {"784 0 R AB", ""},
      {"785 0 R AB", "text exceeds right margin"},
      {"792 0 U " + AtoH, ""},  // U needs x + 8 whatever the length
      {"793 0 U A", "text exceeds right margin"},
      {"0 592 R A", ""},
      {"0 593 R A", "text exceeds bottom margin"},
      {"0 536 U " + AtoH, ""},
      {"0 537 U " + AtoH, "text exceeds bottom margin"},
      {"0 600 U", ""},  // an empty text has no height in U
      {"800 0 R", ""},  // nor a width in R
      {"801 0 R", "text exceeds right margin"},
      {"0 593 R", "text exceeds bottom margin"},
      {"793 0 U", "text exceeds right margin"},
      {"793 593 R A", "text exceeds right margin"},  // the right margin is tested first
  };
  for (const Case& c : cases) {
    // A fresh directory and image for each case keep one case's drawing out of the next.
    TempDir dir;
    const Image image = patterned(800, 600, 1);
    const RunResult run = runScript(dir, image, c.line + "\r\n");
    if (c.error.empty()) {
      EXPECT_EQ(run.exitCode, 0) << c.line;
      EXPECT_EQ(run.output, kBanner + kOk) << c.line;
    } else {
      EXPECT_EQ(run.exitCode, 20) << c.line;
      EXPECT_EQ(run.output, kBanner + "Error in scriptfile line 1: " + c.error + "!\r\n");
      // The unchanged file shows that the margins are tested before any cell is written.
      EXPECT_EQ(dir.read("IMG.TGA"), targaFile(image)) << c.line;
    }
  }
}

// A size after the direction's letter draws every glyph pixel as a k x k
// block, "K" in black on white; the margins count the larger cells.
TEST(RaslabelDrawing, DrawsAtTheSizeAndInTheInkOfTheDirectionField) {
  struct Case {
    std::string line;
    int x, y;
    bool upward;
    std::string text;
    int scale;
    bool darkInk;
  };
  const Case cases[] = {
      {"3 5 R3 Ag", 3, 5, false, "Ag", 3, false},
      {"40 2 u3 xy", 40, 2, true, "xy", 3, false},
      {"1 60 R2K Q7", 1, 60, false, "Q7", 2, true},
      {"0 0 R1 A", 0, 0, false, "A", 1, false},
      {"5 7 rk Ab", 5, 7, false, "Ab", 1, true},
      {"10 0 U12K W", 10, 0, true, "W", 12, true},
      {"0 56 R3 ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 56, false, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3, false},
  };
  for (const Case& c : cases) {
    for (int bytesPerPixel : {1, 3}) {
      TempDir dir;
      const Image before = patterned(640, 97, bytesPerPixel);  // odd height: no lucky rows
      const RunResult run = runScript(dir, before, c.line + "\r\n");
      ASSERT_EQ(run.exitCode, 0) << c.line << run.output;
      Image model = before;
      drawModel(model, c.x, c.y, c.upward, c.text, c.scale, c.darkInk);
      EXPECT_TRUE(imageIn(dir, before).raster == model.raster) << c.line << ", " << bytesPerPixel;
    }
  }

  const Case margins[] = {
      {"616 0 R3 A", 0, 0, false, "", 0, false},
      {"617 0 R3 A", 0, 0, false, "text exceeds right margin", 0, false},
      {"0 73 R3 A", 0, 0, false, "", 0, false},
      {"0 74 R3 A", 0, 0, false, "text exceeds bottom margin", 0, false},
      {"0 49 U3 AB", 0, 0, false, "", 0, false},
      {"0 50 U3K AB", 0, 0, false, "text exceeds bottom margin", 0, false},
  };
  for (const Case& c : margins) {
    TempDir dir;
    const RunResult run = runScript(dir, patterned(640, 97, 1), c.line + "\r\n");
    if (c.text.empty()) {
      EXPECT_EQ(run.exitCode, 0) << c.line;
    } else {
      EXPECT_EQ(run.output, kBanner + "Error in scriptfile line 1: " + c.text + "!\r\n");
    }
  }
}

TEST(RaslabelDrawing, WritesTheLetterAUprightAndTurned) {
  // The top row of A is 18 hexadecimal, bits 4 and 3, which are pixels 3 and 4 from the left. The
  // pattern is symmetric, so the same values serve for the turned letter, where bit k lands in row
  // k.
  const std::vector<int> ink34 = {0, 0, 0, 255, 255, 0, 0, 0};
  const std::vector<int> blank(8, 0);
  {
    TempDir dir;
    const Image before = patterned(16, 16, 1);
    // ASSERT rather than EXPECT, as the pixels mean nothing after a failed run.
    ASSERT_EQ(runScript(dir, before, "0 0 R A\r\n").exitCode, 0);
    Image after = imageIn(dir, before);
    EXPECT_EQ(rowAt(after, 0, 0), ink34);
    EXPECT_EQ(rowAt(after, 0, 7), blank);
    EXPECT_EQ(columnAt(after, 0, 0), blank);  // the free left column
  }
  {
    TempDir dir;
    const Image before = patterned(16, 16, 1);
    ASSERT_EQ(runScript(dir, before, "0 0 U A\r\n").exitCode, 0);
    Image after = imageIn(dir, before);
    EXPECT_EQ(columnAt(after, 0, 0), ink34);  // glyph row 0, 18 hexadecimal
    EXPECT_EQ(rowAt(after, 0, 7), blank);     // bit 7 of every glyph row
    EXPECT_EQ(rowAt(after, 0, 0), blank);     // bit 0 of every glyph row
  }
}

TEST(RaslabelDrawing, PutsTheFirstCharacterOfAnUpwardTextInTheLowestCell) {
  TempDir dir;
  const Image before = patterned(8, 24, 1);
  ASSERT_EQ(runScript(dir, before, "0 0 U AB\r\n").exitCode, 0);
  Image after = imageIn(dir, before);
  EXPECT_EQ(columnAt(after, 0, 8), (std::vector<int>{0, 0, 0, 255, 255, 0, 0, 0}));  // A
  Image model = before;
  // Two characters from y = 0 put A at 8 and B at 0. Comparing the whole raster with the model
  // also catches writes outside both cells.
  drawModel(model, 0, 8, true, "A");
  drawModel(model, 0, 0, true, "B");
  EXPECT_EQ(after.raster, model.raster);  // rows 16 to 23 untouched
}

TEST(RaslabelDrawing, ClearsOrFillsWholeCellsWithBlackAndWhiteOnly) {
  for (int bytesPerPixel : {1, 3}) {
    TempDir dir;
    const Image before = patterned(24, 8, bytesPerPixel);
    // The explicit length of 11 keeps the zero byte, which would otherwise end the string: six
    // bytes of fields, three characters and the line end. The first two characters give blank
    // cells and the third a full one, hence the change at x = 16.
    ASSERT_EQ(runScript(dir, before, std::string("0 0 R \0\xFF\xDB\r\n", 11)).exitCode, 0);
    Image after = imageIn(dir, before);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 24; ++x) {
        const std::uint8_t* p = after.pixel(x, y);
        for (int b = 0; b < bytesPerPixel; ++b) {
          EXPECT_EQ(p[b], x < 16 ? 0 : 255) << x << "," << y << " of " << bytesPerPixel;
        }
      }
    }
  }
}

TEST(RaslabelDrawing, WritesWhiteTriplesInAColourImage) {
  TempDir dir;
  const Image before = patterned(16, 8, 3);
  ASSERT_EQ(runScript(dir, before, "0 0 R A\r\n").exitCode, 0);
  Image after = imageIn(dir, before);
  const std::uint8_t* ink = after.pixel(3, 0);
  const std::uint8_t* background = after.pixel(2, 0);
  EXPECT_EQ((std::vector<int>{ink[0], ink[1], ink[2]}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ((std::vector<int>{background[0], background[1], background[2]}),
            (std::vector<int>{0, 0, 0}));
  // Bytes 24 to 47 are pixels 8 to 15 of the top row, just right of the cell, and must keep their
  // old values.
  EXPECT_EQ(std::vector<std::uint8_t>(after.pixel(8, 0), after.pixel(8, 0) + 24),
            std::vector<std::uint8_t>(before.raster.begin() + 24, before.raster.begin() + 48));
}

TEST(RaslabelDrawing, ChangesNothingOutsideTheCells) {
  for (int bytesPerPixel : {1, 3}) {
    TempDir dir;
    const Image before = patterned(61, 47, bytesPerPixel);  // odd sizes: no lucky alignment
    // Bytes behind the raster must survive, since the image is changed in place and not rewritten.
    const std::string trailer = "after the raster";
    dir.write("IMG.TGA", targaFile(before) + trailer);
    // Several texts end exactly at an edge: 39 + 8 = 47 at the bottom, 53 + 8 and 45 + 16 = 61 at
    // the right. The lower-case "u" has to work like "U".
    dir.write("S.RSP",
              "3 5 R Index\r\n"
              "0 39 R 0123456\r\n"
              "53 0 U up tx\r\n"
              "20 20 u Lg\r\n"
              "45 30 R \xB0\xC4\r\n");
    const RunResult run = label(dir, {"IMG", "@S"});
    ASSERT_EQ(run.exitCode, 0);
    // The model calls must keep the script's order because some cells overlap: "up tx" covers part
    // of "0123456" in row 39, and the last text covers part of "up tx" in rows 30 to 37. Cells are
    // opaque, so the later one wins.
    Image model = before;
    drawModel(model, 3, 5, false, "Index");
    drawModel(model, 0, 39, false, "0123456");
    drawModel(model, 53, 0, true, "up tx");
    drawModel(model, 20, 20, true, "Lg");
    drawModel(model, 45, 30, false, "\xB0\xC4");
    // Comparing the complete file covers the header and the trailer as well as the pixels.
    EXPECT_EQ(dir.read("IMG.TGA"), targaFile(model) + trailer) << bytesPerPixel;
  }
}

// ---------------------------------------------------------------- the 16-pixel font

namespace {

// One character as the test expects it: the code point drawn, the marks over
// it, and its cells.
struct Expected {
  char32_t codePoint;
  int cells;
  std::vector<char32_t> marks = {};
};

// Reads the image back glyph for glyph from (0, 0) in direction RW: every
// character's cells hold exactly its Unifont glyph (marks drawn into it) and
// nothing else of the image changed.
void expectWideText(Image& after, const Image& before, const std::vector<Expected>& text,
                    const std::string& note) {
  int left = 0;
  for (const Expected& character : text) {
    std::array<std::uint16_t, 16> rows = wideGlyph(character.codePoint).rows;
    EXPECT_EQ(wideGlyph(character.codePoint).cells, character.cells) << note;
    for (const char32_t mark : character.marks) {
      for (int r = 0; r < 16; ++r)
        rows[r] = static_cast<std::uint16_t>(rows[r] | wideGlyph(mark).rows[r]);
    }
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8 * character.cells; ++x) {
        const int expected = (rows[y] >> (15 - x) & 1) != 0 ? 255 : 0;
        ASSERT_EQ(*after.pixel(left + x, y), expected)
            << note << ": U+" << std::hex << static_cast<std::uint32_t>(character.codePoint)
            << std::dec << " at " << left + x << "," << y;
      }
    }
    left += 8 * character.cells;
  }
  Image rest = after;  // everything right of the text and below it as it was
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (x < left && y < 16) continue;
      ASSERT_EQ(*rest.pixel(x, y), *const_cast<Image&>(before).pixel(x, y))
          << note << " at " << x << "," << y;
    }
  }
}

}  // namespace

// The names of photographs in eight alphabets, each drawn by raslabel in the
// 16-pixel font and read back from the image glyph for glyph: full-width
// characters take two cells, a combining mark is drawn over the letter before
// it and takes no cell, a byte that starts no UTF-8 sequence and a character
// the font lacks are one replacement glyph each.
TEST(RaslabelDrawing, DrawsNamesOfEveryAlphabetInTheSixteenPixelFont) {
  struct Case {
    std::string text;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"\xE5\x8C\x97\xE4\xBA\xAC", {{0x5317, 2}, {0x4EAC, 2}}},  // 北京
      {"\xE4\xB8\x8A\xE6\xB5\xB7", {{0x4E0A, 2}, {0x6D77, 2}}},  // 上海
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",       // Москва
       {{0x41C, 1}, {0x43E, 1}, {0x441, 1}, {0x43A, 1}, {0x432, 1}, {0x430, 1}}},
      {"\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2", {{0x41A, 1}, {0x438, 1}, {0x457, 1}, {0x432, 1}}},
      {"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",  // Αθήνα
       {{0x391, 1}, {0x3B8, 1}, {0x3AE, 1}, {0x3BD, 1}, {0x3B1, 1}}},
      {"Z\xC3\xBCrich", {{'Z', 1}, {0xFC, 1}, {'r', 1}, {'i', 1}, {'c', 1}, {'h', 1}}},
      {"K\xC3\xB8"
       "benhavn",
       {{'K', 1}, {0xF8, 1}, {'b', 1}, {'e', 1}, {'n', 1}, {'h', 1}, {'a', 1}, {'v', 1}, {'n', 1}}},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       {{0x141, 1}, {0xF3, 1}, {'d', 1}, {0x17A, 1}}},  // Łódź
      {"Zu\xCC\x88rich",  // Zürich with the mark apart, as some file systems keep it
       {{'Z', 1}, {'u', 1, {0x308}}, {'r', 1}, {'i', 1}, {'c', 1}, {'h', 1}}},
      {"a\xFF\xC3z\x01", {{'a', 1}, {0xFFFD, 1}, {0xFFFD, 1}, {'z', 1}, {0xFFFD, 1}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Image before = patterned(120, 24, 1);
    const RunResult run = runScript(dir, before, "0 0 RW " + c.text + "\r\n");
    ASSERT_EQ(run.exitCode, 0) << c.text << run.output;
    Image after = imageIn(dir, before);
    expectWideText(after, before, c.expected, c.text);
  }
}

// The margins count cells 8 pixels wide and 16 high, a full-width character
// two cells; U turns every glyph, the first character in the lowest cells.
TEST(RaslabelDrawing, MeasuresAndTurnsTheSixteenPixelFont) {
  struct Case {
    std::string line;
    std::string error;
  };
  const std::string beijing = "\xE5\x8C\x97\xE4\xBA\xAC";  // four cells
  const Case cases[] = {
      {"8 0 RW " + beijing, ""},
      {"9 0 RW " + beijing, "text exceeds right margin"},
      {"0 8 RW A", ""},
      {"0 9 RW A", "text exceeds bottom margin"},
      {"24 0 UW A", ""},
      {"25 0 UW A", "text exceeds right margin"},
      {"0 16 UW A", ""},
      {"0 17 UW A", "text exceeds bottom margin"},
      {"0 0 UW " + beijing.substr(0, 3) + "A", ""},  // three cells: 24 rows
      {"0 1 UW " + beijing.substr(0, 3) + "A", "text exceeds bottom margin"},
      {"0 0 R3W A", "text exceeds bottom margin"},  // 48 rows at size 3
      {"0 0 U3W", "text exceeds right margin"},     // 48 columns across at size 3
      {"0 0 RWK A", "illegal direction"},           // the W comes last
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Image image = patterned(40, 24, 1);
    const RunResult run = runScript(dir, image, c.line + "\r\n");
    if (c.error.empty()) {
      EXPECT_EQ(run.output, kBanner + kOk) << c.line;
    } else {
      EXPECT_EQ(run.output, kBanner + "Error in scriptfile line 1: " + c.error + "!\r\n") << c.line;
    }
  }
  // 北 turned: its glyph row j is image column j, read from the bottom cell
  // (rows 16 to 31 for the first of two characters) upwards.
  TempDir dir;
  const Image before = patterned(16, 32, 1);
  ASSERT_EQ(runScript(dir, before, "0 0 UW " + beijing + "\r\n").exitCode, 0);
  Image after = imageIn(dir, before);
  for (const auto& [codePoint, top] :
       {std::pair{char32_t{0x5317}, 16}, std::pair{char32_t{0x4EAC}, 0}}) {
    const WideGlyph glyph = wideGlyph(codePoint);
    for (int j = 0; j < 16; ++j) {
      for (int k = 0; k < 16; ++k) {
        const int expected = (glyph.rows[j] >> k & 1) != 0 ? 255 : 0;
        ASSERT_EQ(*after.pixel(j, top + k), expected) << j << "," << top + k;
      }
    }
  }
}
