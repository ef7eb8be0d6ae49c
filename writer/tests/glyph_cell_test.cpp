// The character cell: the glyph upright for R, turned a quarter turn
// anticlockwise for U, every pixel 255 or 0 in each of its bytes.
#include <gtest/gtest.h>

#include <string>

#include "writer/draw_text.h"

namespace {

// The cell as 8 lines of "#" (ink) and "." (background), checking that every
// byte of a pixel carries the same value, 255 or 0.
std::string picture(const GlyphCell& cell, int bytesPerPixel) {
  std::string text;
  for (int k = 0; k < 8; ++k) {
    for (int j = 0; j < 8; ++j) {
      const std::uint8_t* pixel = cell.row(k) + j * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) {
        EXPECT_TRUE(pixel[b] == pixel[0] && (pixel[0] == 0 || pixel[0] == 255));
      }
      text += pixel[0] == 255 ? '#' : '.';
    }
    text += '\n';
  }
  return text;
}

const std::string kUprightA =
    "...##...\n"
    "..####..\n"
    ".##..##.\n"
    ".##..##.\n"
    ".######.\n"
    ".##..##.\n"
    ".##..##.\n"
    "........\n";

// Column j is glyph row j, its rightmost pixel at the top.
const std::string kTurnedA =
    "........\n"
    "..#####.\n"
    ".######.\n"
    "##..#...\n"
    "##..#...\n"
    ".######.\n"
    "..#####.\n"
    "........\n";

}  // namespace

TEST(GlyphCell, DrawsTheGlyphUprightOrTurnedInGreyAndColour) {
  for (int bytesPerPixel : {1, 3}) {
    const GlyphCell upright = buildGlyphCell('A', false, bytesPerPixel);
    EXPECT_EQ(upright.rowBytes, static_cast<std::size_t>(8 * bytesPerPixel));
    EXPECT_EQ(picture(upright, bytesPerPixel), kUprightA) << bytesPerPixel;
    EXPECT_EQ(picture(buildGlyphCell('A', true, bytesPerPixel), bytesPerPixel), kTurnedA)
        << bytesPerPixel;
  }
}

TEST(GlyphCell, FillsOrClearsTheWholeCellForBlocksAndBlanks) {
  const std::string full = std::string(8, '#') + "\n";
  const std::string empty = std::string(8, '.') + "\n";
  std::string allInk, allBackground;
  for (int k = 0; k < 8; ++k) {
    allInk += full;
    allBackground += empty;
  }
  for (int bytesPerPixel : {1, 3}) {
    for (bool upward : {false, true}) {
      EXPECT_EQ(picture(buildGlyphCell(219, upward, bytesPerPixel), bytesPerPixel), allInk);
      EXPECT_EQ(picture(buildGlyphCell(0, upward, bytesPerPixel), bytesPerPixel), allBackground);
      EXPECT_EQ(picture(buildGlyphCell(255, upward, bytesPerPixel), bytesPerPixel), allBackground);
      EXPECT_EQ(picture(buildGlyphCell(' ', upward, bytesPerPixel), bytesPerPixel), allBackground);
    }
  }
}
