// The memory screen of the preview: pattern fills anchored at the screen
// origin, outlines, clipping, aligned 8 x 8 text and the colours shown.
#include "platform/vga.h"

#include <gtest/gtest.h>

#include <string>

#include "font/font.h"
#include "platform/video.h"

namespace {

// One fill style with the 8 x 8 pattern expected from it: one byte per row from the top, bit 7 the
// leftmost pixel. For wideDots, 0x80 sets x = 0 in row 0 and 0x08 sets x = 4 in row 2.
struct PatternCase {
  vga::FillStyle style;
  std::uint8_t bytes[8];
};

const PatternCase kPatterns[] = {
    {vga::FillStyle::solid, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {vga::FillStyle::thickSlashes, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
    {vga::FillStyle::crossHatch, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {vga::FillStyle::wideDots, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
    {vga::FillStyle::closeDots, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
};

TEST(VgaScreen, FillsWithThePatternAnchoredAtTheScreenOrigin) {
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(static_cast<int>(c.style));
    vga::clearScreen();
    // A background of 5 keeps untouched pixels apart from clear pattern bits, which must be
    // painted as 0.
    vga::setFillStyle(vga::FillStyle::solid, 5);
    vga::fillBar(0, 0, 40, 40);
    vga::setFillStyle(c.style, 9);
    vga::fillBar(21, 13, 3, 30);  // corners in either order
    for (int y = 0; y <= 40; ++y) {
      for (int x = 0; x <= 40; ++x) {
        int expected = 5;
        if (x >= 3 && x <= 21 && y >= 13 && y <= 30) {
          // Screen coordinates, not the bar's corner, pick the bit: at (3, 13) thickSlashes uses
          // byte 5, 0x1C, whose bit 4 is set, so 9 is expected.
          expected = (c.bytes[y % 8] >> (7 - x % 8) & 1) != 0 ? 9 : 0;
        }
        ASSERT_EQ(vga::pixelAt(x, y), expected) << "at " << x << ", " << y;
      }
    }
  }
}

TEST(VgaScreen, DrawsOnePixelOutlinesAndClipsAtTheEdges) {
  vga::clearScreen();
  vga::setColour(7);
  // Opposite corners in reverse order; both belong to the outline, and the inside must stay 0.
  vga::drawRectangle(10, 20, 4, 8);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool onEdge = (x == 4 || x == 10) && y >= 8 && y <= 20;
      const bool onTopOrBottom = (y == 8 || y == 20) && x >= 4 && x <= 10;
      ASSERT_EQ(vga::pixelAt(x, y), onEdge || onTopOrBottom ? 7 : 0) << x << ", " << y;
    }
  }

  vga::clearScreen();
  vga::drawRectangle(-3, -3, 700, 500);  // only off-screen edges: nothing shows
  vga::setFillStyle(vga::FillStyle::solid, 2);
  // Only the 10 x 10 pixels from (630, 470) to (639, 479) lie on the screen.
  vga::fillBar(630, 470, 900, 900);
  EXPECT_EQ(vga::pixelAt(0, 0), 0);
  EXPECT_EQ(vga::pixelAt(629, 479), 0);
  EXPECT_EQ(vga::pixelAt(630, 470), 2);
  EXPECT_EQ(vga::pixelAt(639, 479), 2);
}

// The glyph bits of the text with its top-left pixel at (left, top): set bits in
// the colour, the rest untouched (colour 0 here).
void expectText(const std::string& text, int left, int top, int colour) {
  // Counts the glyph rows that have set bits. With a blank font every expected pixel would be 0,
  // and an empty screen would pass.
  int ink = 0;
  for (char c : text) {
    for (std::uint8_t row : builtinFont[static_cast<unsigned char>(c)]) ink += row != 0;
  }
  ASSERT_GT(ink, 0) << "the font has no glyphs for " << text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t* glyph = builtinFont[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int x = left + 8 * static_cast<int>(i) + column;
        const int expected = (glyph[row] >> (7 - column) & 1) != 0 ? colour : 0;
        ASSERT_EQ(vga::pixelAt(x, top + row), expected) << text << " at " << x << ", " << top + row;
      }
    }
  }
}

TEST(VgaScreen, WritesTextAlignedLeftOrRightFromItsTopRow) {
  vga::setBitmapFont(&builtinFont);
  vga::clearScreen();
  vga::setColour(15);
  vga::setTextAlignment(vga::TextAlign::left);
  vga::writeText(10, 20, "Ag8x");
  expectText("Ag8x", 10, 20, 15);
  EXPECT_EQ(vga::pixelAt(9, 20), 0);

  // The font and colour 15 set above must outlast the clearing, as neither is set again.
  vga::clearScreen();
  vga::setTextAlignment(vga::TextAlign::right);
  vga::writeText(639, 0, "800x600");
  // Seven characters take 56 pixels, so text ending in column 639 starts at 584.
  expectText("800x600", 639 - 56 + 1, 0, 15);
}

TEST(VgaScreen, ShowsAnIndexInTheColourRegisterItsPaletteRegisterSelects) {
  dos::BiosRegisters palette;
  palette.ax = 0x1000;
  palette.bx = 40 << 8 | 3;  // palette register 3 selects colour register 40
  dos::biosVideoService(palette);
  dos::BiosRegisters colour;
  colour.ax = 0x1010;
  colour.bx = 40;
  // Red goes in DH, green in CH and blue in CL, each from 0 to 63.
  colour.dx = 63 << 8;
  colour.cx = 31 << 8 | 0;
  dos::biosVideoService(colour);

  std::uint8_t rgb[3];
  vga::shownColour(3, rgb);
  EXPECT_EQ(rgb[0], 255);
  // 31 * 255 / 63 rounds down to 125; merely multiplying by 4 would give 124, and 252 for full
  // red.
  EXPECT_EQ(rgb[1], 125);
  EXPECT_EQ(rgb[2], 0);
}

}  // namespace
