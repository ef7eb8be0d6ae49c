// The arrangement preview drawn into the memory screen: the virtual screen and
// its mapping, every kind of box pixel by pixel, the name strips kept inside the
// index image, the size labels, and the graphics start and end.
#include "planner/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "common/common.h"
#include "font/font.h"
#include "planner/image_list.h"
#include "planner/planner.h"
#include "platform/console.h"
#include "platform/vga.h"
#include "platform/video.h"

namespace {

constexpr std::uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kThickSlashes[8] = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};
constexpr std::uint8_t kCrossHatch[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr std::uint8_t kWideDots[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
constexpr std::uint8_t kCloseDots[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

struct Stamp {
  const char* name;
  std::uint16_t x, y, width, height;
  const char* host = nullptr;  // the host name; the DOS name's last part when null
};

// Sets up the options and the image list, and draws on a fresh memory screen.
class PreviewDrawing : public ::testing::Test {
 protected:
  void draw(std::uint16_t indexWidth, std::uint16_t indexHeight,
            std::initializer_list<Stamp> stamps) {
    drawStamps(indexWidth, indexHeight, std::vector<Stamp>(stamps));
  }

  void drawStamps(std::uint16_t indexWidth, std::uint16_t indexHeight,
                  const std::vector<Stamp>& stamps) {
    options = PlannerOptions{};
    options.indexWidth = indexWidth;
    options.indexHeight = indexHeight;
    entries_.clear();
    head = nullptr;
    ImageEntry* last = nullptr;
    for (const Stamp& s : stamps) {
      ImageEntry& e = entries_.emplace_back();
      e.name = s.name;
      e.hostName = s.host != nullptr ? s.host : nameWithExtension(s.name);
      e.x = s.x;
      e.y = s.y;
      e.stampWidth = s.width;
      e.stampHeight = s.height;
      e.prev = last;
      (last == nullptr ? head : last->next) = &e;
      last = &e;
    }
    cursor = last;
    preview.screenWidth = 640;
    preview.screenHeight = 480;
    vga::setBitmapFont(&builtinFont);
    vga::clearScreen();
    drawArrangement();
  }

  void TearDown() override {
    head = cursor = nullptr;
    entries_.clear();
    preview = PreviewState{};
    options = PlannerOptions{};
  }

 private:
  std::deque<ImageEntry> entries_;
};

// Every pixel of the box shows the pattern: the colour on 1 bits, 0 on 0 bits.
void expectPattern(int x1, int y1, int x2, int y2, const std::uint8_t* pattern, int colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const int expected = (pattern[y % 8] >> (7 - x % 8) & 1) != 0 ? colour : 0;
      ASSERT_EQ(vga::pixelAt(x, y), expected) << "at " << x << ", " << y;
    }
  }
}

void expectOutline(int x1, int y1, int x2, int y2, int colour) {
  for (int x = x1; x <= x2; ++x) {
    ASSERT_EQ(vga::pixelAt(x, y1), colour) << "top at " << x;
    ASSERT_EQ(vga::pixelAt(x, y2), colour) << "bottom at " << x;
  }
  for (int y = y1; y <= y2; ++y) {
    ASSERT_EQ(vga::pixelAt(x1, y), colour) << "left at " << y;
    ASSERT_EQ(vga::pixelAt(x2, y), colour) << "right at " << y;
  }
}

// White glyphs on black cells, the text's top-left pixel at (left, top).
void expectText(const std::string& text, int left, int top) {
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
        const int expected = (glyph[row] >> (7 - column) & 1) != 0 ? 15 : 0;
        ASSERT_EQ(vga::pixelAt(x, top + row), expected) << text << " at " << x << ", " << top + row;
      }
    }
  }
}

TEST(PreviewMapping, ChoosesTheVirtualScreenAndCentresTheIndexOnIt) {
  struct Case {
    std::uint16_t width, height;
    std::uint16_t virtualWidth, virtualHeight, offsetX, offsetY;
  };
  const Case cases[] = {
      {786, 590, 800, 600, 7, 5},       {640, 480, 640, 480, 0, 0},
      {641, 480, 800, 600, 79, 60},     {800, 600, 800, 600, 0, 0},
      {801, 600, 1024, 768, 111, 84},   {1024, 768, 1024, 768, 0, 0},
      {2000, 1000, 2000, 1600, 0, 300}, {1000, 1000, 1250, 1000, 125, 0},
      {100, 2048, 2560, 2048, 1230, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    options.indexWidth = c.width;
    options.indexHeight = c.height;
    chooseVirtualScreen();
    EXPECT_EQ(preview.virtualWidth, c.virtualWidth);
    EXPECT_EQ(preview.virtualHeight, c.virtualHeight);
    EXPECT_EQ(preview.offsetX, c.offsetX);
    EXPECT_EQ(preview.offsetY, c.offsetY);
  }
  options = PlannerOptions{};
}

TEST(PreviewMapping, MapsIndexPointsToScreenPixels) {
  struct Case {
    std::uint16_t width, height;
    std::int32_t x, y, screenX, screenY;
  };
  const Case cases[] = {
      {786, 590, 0, 0, 5, 4},         {786, 590, 785, 589, 633, 475},
      {640, 480, 0, 0, 0, 0},         {640, 480, 639, 479, 639, 479},
      {640, 480, 123, 457, 123, 457}, {2000, 1000, 1999, 999, 639, 389},
  };
  preview.screenWidth = 640;
  preview.screenHeight = 480;
  for (const Case& c : cases) {
    options.indexWidth = c.width;
    options.indexHeight = c.height;
    chooseVirtualScreen();
    std::int32_t x = c.x, y = c.y;
    toScreen(x, y);
    EXPECT_EQ(x, c.screenX) << c.width << "x" << c.height << " point " << c.x;
    EXPECT_EQ(y, c.screenY) << c.width << "x" << c.height << " point " << c.y;
  }
  preview = PreviewState{};
  options = PlannerOptions{};
}

// An index of 640 x 480 maps one to one, so the boxes can be checked in index
// coordinates. The name strip of SUNSET12 runs from x 39 to 102, rows 88 to 95.
TEST_F(PreviewDrawing, DrawsStampsNamesAndStripsInTheirPatternsAndColours) {
  draw(640, 480, {{"C:\\PICS\\SUNSET12.JPG", 21, 11, 100, 75}});

  // Stamp: a double outline in light green around the cross-hatch.
  expectOutline(21, 11, 120, 85, 13);
  expectOutline(22, 12, 119, 84, 13);
  expectPattern(23, 22, 118, 83, kCrossHatch, 13);
  expectPattern(88, 13, 118, 21, kCrossHatch, 13);
  // The name at screen size on a black box from (23, 13) to (87, 21).
  expectPattern(23, 13, 23, 21, kSolid, 0);
  expectPattern(23, 13, 87, 13, kSolid, 0);
  expectText("SUNSET12", 24, 14);
  // The name strip: thick slashes in orange inside an orange outline.
  expectOutline(39, 88, 102, 95, 14);
  expectPattern(40, 89, 101, 94, kThickSlashes, 14);
  // Around it all, the index area: close dots in blue with a blue outline.
  expectPattern(1, 1, 20, 469, kCloseDots, 12);
  expectPattern(121, 1, 581, 7, kCloseDots, 12);
  expectPattern(121, 8, 638, 400, kCloseDots, 12);
  expectPattern(21, 86, 38, 400, kCloseDots, 12);
  expectPattern(103, 86, 120, 400, kCloseDots, 12);
  expectPattern(39, 96, 102, 400, kCloseDots, 12);
  // Its outline, but for the corners where the virtual size and the legend
  // are drawn over it.
  expectPattern(0, 0, 581, 0, kSolid, 12);
  expectPattern(0, 0, 0, 479, kSolid, 12);
  expectPattern(639, 8, 639, 471, kSolid, 12);
  expectPattern(0, 479, 364, 479, kSolid, 12);
  expectText("640x480", 583, 0);
  // The index size, on black, inside the bottom-left corner.
  expectPattern(1, 470, 58, 470, kSolid, 0);
  expectPattern(1, 470, 1, 478, kSolid, 0);
  expectText("640x480", 2, 471);
}

TEST_F(PreviewDrawing, KeepsNameStripsInsideTheIndexImage) {
  draw(640, 480,
       {{"C:\\PICS\\LONGNAME.JPG", 620, 200, 16, 20},  // centred: 596 to 659
        {"C:\\PICS\\ABCDEFG.JPG", 2, 300, 10, 20}});   // centred: -21 to 34

  expectOutline(576, 222, 639, 229, 14);
  expectPattern(577, 223, 638, 228, kThickSlashes, 14);
  expectPattern(570, 222, 575, 229, kCloseDots, 12);

  expectOutline(0, 322, 55, 329, 14);
  expectPattern(1, 323, 54, 328, kThickSlashes, 14);
  expectPattern(56, 322, 60, 329, kCloseDots, 12);

  // The names stay inside their narrow stamps: the one cell of the right one
  // holds the marker, the left one has no room for a name.
  expectText("\xAF", 623, 203);
  expectPattern(622, 202, 630, 202, kSolid, 0);
  expectPattern(631, 202, 633, 210, kCrossHatch, 13);
  expectPattern(4, 302, 9, 317, kCrossHatch, 13);
}

// Three stamps 60 pixels wide, 8 apart, with long host names: all three names
// get the 7 cells of the middle one (one width, one number of cells; the
// stamp of the same width with a short name keeps its whole name), as in
// INDEX.WRT; in the boxes, whose 6 cells are too few for those texts, the
// names are shortened by the same rule. A stamp 7 pixels wide has no name.
TEST_F(PreviewDrawing, ShowsTheTextsOfTheTextScript) {
  draw(640, 480,
       {{"C:\\PICS\\IMG_20~1.JPG", 100, 10, 60, 40, "IMG_20240101_120000.jpg"},
        {"C:\\PICS\\IMG_20~2.JPG", 168, 10, 60, 40, "IMG_20240101_120016.jpg"},
        {"C:\\PICS\\IMG_20~3.JPG", 236, 10, 60, 40, "IMG_20240101_120032.jpg"},
        {"C:\\PICS\\SUNSET.JPG", 400, 100, 60, 40},
        {"C:\\PICS\\NARROW.JPG", 300, 200, 7, 40}});
  expectText(
      "I\xAF"
      "0016",
      171, 13);
  expectText(
      "I\xAF"
      "0032",
      239, 13);
  expectPattern(287, 12, 293, 21, kCrossHatch, 13);  // the box's pattern after the bar
  expectText("SUNSET", 403, 103);                    // what fits is shown as it is
  expectOutline(102, 52, 157, 59, 14);
  expectOutline(170, 52, 225, 59, 14);
  expectOutline(238, 52, 293, 59, 14);
  // Nothing but the stamp for the narrow one: no black box, no strip.
  expectPattern(302, 202, 304, 237, kCrossHatch, 13);
  expectPattern(300, 242, 306, 249, kCloseDots, 12);
}

// Rows of narrow stamps with long names on an 800 x 600 index, drawn smaller
// on the screen: no stroke of a name lies outside the box of its stamp.
TEST_F(PreviewDrawing, DrawsNoNameOutsideItsBox) {
  std::vector<Stamp> stamps;
  std::vector<std::string> hosts;
  hosts.reserve(60);
  for (int i = 0; i < 60; ++i) {
    hosts.push_back("IMG_20240101_12" + std::to_string(1000 + i) + ".jpg");
  }
  for (int i = 0; i < 60; ++i) {
    const auto x = static_cast<std::uint16_t>(38 * (i % 20));
    const auto y = static_cast<std::uint16_t>(i < 20 ? 0 : i < 40 ? 40 : 100);
    const auto width = static_cast<std::uint16_t>(i < 40 ? 29 : 36);
    const auto height = static_cast<std::uint16_t>(i < 20 ? 22 : i < 40 ? 12 : 50);
    stamps.push_back({"C:\\PICS\\IMG.JPG", x, y, width, height, hosts[i].c_str()});
  }
  drawStamps(800, 600, stamps);
  chooseVirtualScreen();
  std::vector<std::array<int, 4>> boxes;  // the insides of the double outlines
  for (const Stamp& s : stamps) {
    std::int32_t x1 = s.x, y1 = s.y, x2 = s.x + s.width - 1, y2 = s.y + s.height - 1;
    toScreen(x1, y1);
    toScreen(x2, y2);
    boxes.push_back({x1 + 2, y1 + 2, x2 - 2, y2 - 2});
  }
  int inked = 0;
  for (int y = 8; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (vga::pixelAt(x, y) != 15) continue;
      if (y >= 420 && x < 120) continue;   // the index size
      if (y >= 472 && x >= 365) continue;  // the legend
      ++inked;
      const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
        return b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3];
      });
      ASSERT_TRUE(inside) << "a name's stroke at " << x << ", " << y;
    }
  }
  EXPECT_GT(inked, 500);
}

// 700 x 500 lies on the virtual screen 800 x 600 at (50, 50), which maps to the
// screen pixels (40, 40) to (599, 439).
TEST_F(PreviewDrawing, DrawsTheBackgroundAndBothSizeLabels) {
  draw(700, 500, {});

  expectPattern(0, 8, 639, 39, kWideDots, 11);
  expectPattern(0, 0, 581, 7, kWideDots, 11);
  expectPattern(0, 40, 39, 479, kWideDots, 11);
  expectPattern(600, 40, 639, 471, kWideDots, 11);
  expectPattern(40, 440, 599, 471, kWideDots, 11);
  expectPattern(0, 472, 364, 479, kWideDots, 11);

  // The virtual size at the top right on black, its last stroke one pixel
  // inside the screen.
  expectPattern(582, 0, 582, 7, kSolid, 0);
  expectText("800x600", 583, 0);
  expectPattern(639, 0, 639, 7, kSolid, 0);

  expectOutline(40, 40, 599, 439, 12);
  expectPattern(41, 41, 598, 429, kCloseDots, 12);
  expectPattern(99, 430, 598, 438, kCloseDots, 12);

  // The index size at (42, 431), on a black box from (41, 430) to (98, 438).
  expectPattern(41, 430, 98, 430, kSolid, 0);
  expectPattern(41, 430, 41, 438, kSolid, 0);
  expectText("700x500", 42, 431);
}

// Stamps in the top-right and bottom-right corners of the screen: the virtual
// size and the legend are drawn over them, whole. The legend is a cell of
// each box's pattern and colour, then its words, ending one pixel inside the
// screen, all on black.
TEST_F(PreviewDrawing, DrawsTheVirtualSizeAndTheLegendOverEveryBox) {
  draw(640, 480,
       {{"C:\\PICS\\TOPRIGHT.JPG", 540, 0, 100, 60}, {"C:\\PICS\\BOTTOM.JPG", 300, 430, 340, 40}});

  expectPattern(582, 0, 582, 7, kSolid, 0);
  expectText("640x480", 583, 0);
  expectPattern(639, 0, 639, 7, kSolid, 0);
  expectPattern(576, 12, 637, 57, kCrossHatch, 13);  // the box below the label

  expectPattern(365, 472, 365, 479, kSolid, 0);
  expectOutline(366, 472, 373, 479, 13);
  expectPattern(367, 473, 372, 478, kCrossHatch, 13);
  expectText(" stamp  ", 374, 472);
  expectOutline(438, 472, 445, 479, 14);
  expectPattern(439, 473, 444, 478, kThickSlashes, 14);
  expectText(" its name  ", 446, 472);
  expectOutline(534, 472, 541, 479, 12);
  expectPattern(535, 473, 540, 478, kCloseDots, 12);
  expectText(" index image", 542, 472);
  expectPattern(638, 472, 639, 479, kSolid, 0);
  expectPattern(303, 462, 364, 467, kCrossHatch, 13);  // the box beside the legend
}

// A display for the graphics that shows nothing: SDL's dummy driver, asked for.
class PreviewGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    preview = PreviewState{};
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(PreviewGraphics, SetsThePaletteAndPutsTheCursorAndColoursBack) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  setCursorPosition(12, 7);
  const dos::VideoState before = dos::videoState();

  startGraphics();
  ASSERT_EQ(preview.screenWidth, 640);
  EXPECT_EQ(preview.screenHeight, 480);
  const dos::VideoState& state = dos::videoState();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(state.paletteRegister[i], i) << i;
  struct Register {
    int index, red, green, blue;
  };
  for (const Register& r :
       {Register{0, 0, 0, 0}, Register{11, 31, 31, 31}, Register{12, 0, 31, 63},
        Register{13, 31, 63, 31}, Register{14, 63, 31, 0}, Register{15, 63, 63, 63}}) {
    EXPECT_EQ(state.colourRegister[r.index][0], r.red) << r.index;
    EXPECT_EQ(state.colourRegister[r.index][1], r.green) << r.index;
    EXPECT_EQ(state.colourRegister[r.index][2], r.blue) << r.index;
  }

  setCursorPosition(1, 25);
  stopGraphics();
  EXPECT_EQ(preview.screenWidth, 0);
  EXPECT_EQ(cursorColumn(), 12);
  EXPECT_EQ(cursorRow(), 7);
  EXPECT_EQ(
      0, std::memcmp(before.paletteRegister, state.paletteRegister, sizeof before.paletteRegister));
  EXPECT_EQ(0,
            std::memcmp(before.colourRegister, state.colourRegister, sizeof before.colourRegister));
}

TEST_F(PreviewGraphics, DoesNotStartWithoutADisplayAPersonCouldSee) {
  const dos::VideoState before = dos::videoState();
  ::testing::internal::CaptureStdout();
  startGraphics();
  dos::flushConsole();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Warning: no VGA detected\r\n");
  EXPECT_EQ(preview.screenWidth, 0);
  EXPECT_EQ(0, std::memcmp(before.paletteRegister, dos::videoState().paletteRegister,
                           sizeof before.paletteRegister));
}

}  // namespace
