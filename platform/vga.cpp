// The drawing operations on the memory screen (vga_screen.cpp) and the
// graphics mode that opens the window showing it (vga_window.cpp).
#include "platform/vga.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/vga_window.h"
#include "platform/video.h"

namespace vga {

namespace {

// Drawing settings live in these variables: the setters store them and later drawing calls read
// them, plot through putPixel and report each finished shape once with noteScreenChange. Opening
// graphics saves the palette and colour registers, resets the fill, colour and alignment, loads
// the 16-colour palette and then opens the window; closing puts the saved registers back. The font
// is not reset on opening, so text needs one set at some time before it is written.
const std::uint8_t* fillPattern = nullptr;
std::uint8_t fillColour = 15;
std::uint8_t drawingColour = 15;
TextAlign textAlign = TextAlign::left;
const BitmapFont* bitmapFont = nullptr;

bool graphicsOpen = false;
std::string windowTitle = "RASPLAN";
std::uint8_t savedPalette[16];
std::uint8_t savedColours[256][3];

// Each byte is one pattern row from the top, its highest bit the leftmost pixel; a set bit takes
// the fill colour.
constexpr std::uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kThickSlashes[8] = {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70};
constexpr std::uint8_t kCrossHatch[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
constexpr std::uint8_t kWideDots[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
constexpr std::uint8_t kCloseDots[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

const std::uint8_t* patternOf(FillStyle style) {
  switch (style) {
    case FillStyle::solid:
      return kSolid;
    case FillStyle::thickSlashes:
      return kThickSlashes;
    case FillStyle::crossHatch:
      return kCrossHatch;
    case FillStyle::wideDots:
      return kWideDots;
    case FillStyle::closeDots:
      return kCloseDots;
  }
  // A value outside the enumerators still gets a usable pattern, so the result is never null.
  return kSolid;
}

void setPaletteRegister(std::uint8_t index, std::uint8_t value) {
  dos::BiosRegisters r;
  r.ax = 0x1000;
  // The register number goes in the low byte and its value in the high byte: register 6 with value
  // 0x14 gives 0x1406.
  r.bx = static_cast<std::uint16_t>(value << 8 | index);
  dos::biosVideoService(r);
}

void setColourRegister(std::uint8_t index, const std::uint8_t rgb[3]) {
  dos::BiosRegisters r;
  r.ax = 0x1010;
  r.bx = index;
  // Red travels in the high byte of DX, green and blue in the high and low bytes of CX: 42, 21, 0
  // becomes DX 0x2A00 and CX 0x1500.
  r.dx = static_cast<std::uint16_t>(rgb[0] << 8);
  r.cx = static_cast<std::uint16_t>(rgb[1] << 8 | rgb[2]);
  dos::biosVideoService(r);
}

// The 16-colour mode starts with the EGA palette: palette register i selects
// colour register 0, 1, 2, 3, 4, 5, 20, 7, 56..63, and colour registers 0..63
// hold the 64 EGA colours (bits 0-2 blue, green, red at 42; bits 3-5 the same
// at 21).
void loadModePalette() {
  static constexpr std::uint8_t kPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (std::uint8_t i = 0; i < 16; ++i) setPaletteRegister(i, kPalette[i]);
  for (std::uint8_t i = 0; i < 64; ++i) {
    // Colour 20 has bits 2 and 4 set, giving red 42, green 21, blue 0, which is brown; colour 63
    // gives 63 for all three.
    const std::uint8_t rgb[3] = {
        static_cast<std::uint8_t>((i >> 2 & 1) * 42 + (i >> 5 & 1) * 21),
        static_cast<std::uint8_t>((i >> 1 & 1) * 42 + (i >> 4 & 1) * 21),
        static_cast<std::uint8_t>((i & 1) * 42 + (i >> 3 & 1) * 21),
    };
    setColourRegister(i, rgb);
  }
}

// Orders the corners and cuts the rectangle to the screen; false when nothing
// of it is left.
bool clipRectangle(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  // A rectangle wholly outside ends up reversed after the cut: x from -10 to -5 becomes 0 to -5.
  return x1 <= x2 && y1 <= y2;
}

}  // namespace

void setWindowTitle(std::string_view title) {
  windowTitle = std::string(title);
}

int openGraphics() {
  const dos::VideoState& state = dos::videoState();
  // The copies must be taken before loadModePalette overwrites these registers.
  std::memcpy(savedPalette, state.paletteRegister, sizeof savedPalette);
  std::memcpy(savedColours, state.colourRegister, sizeof savedColours);
  clearScreen();
  fillPattern = kSolid;
  fillColour = 15;
  drawingColour = 15;
  textAlign = TextAlign::left;
  loadModePalette();
  if (!openWindow(windowTitle)) {
    for (std::uint8_t i = 0; i < 16; ++i) setPaletteRegister(i, savedPalette[i]);
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int i = 0; i < 256; ++i) setColourRegister(static_cast<std::uint8_t>(i), savedColours[i]);
    return kNoDisplay;
  }
  graphicsOpen = true;
  return kGraphicsOk;
}

void closeGraphics() {
  // Without a successful opening there are no saved registers to put back, and a repeated call
  // does nothing.
  if (!graphicsOpen) return;
  graphicsOpen = false;
  closeWindow();
  for (std::uint8_t i = 0; i < 16; ++i) setPaletteRegister(i, savedPalette[i]);
  for (int i = 0; i < 256; ++i) setColourRegister(static_cast<std::uint8_t>(i), savedColours[i]);
}

int largestX() {
  return kScreenWidth - 1;
}
int largestY() {
  return kScreenHeight - 1;
}

void setFillStyle(FillStyle style, std::uint8_t colour) {
  fillPattern = patternOf(style);
  fillColour = colour;
}

void fillBar(int x1, int y1, int x2, int y2) {
  if (!clipRectangle(x1, y1, x2, y2)) return;
  const std::uint8_t* pattern = fillPattern == nullptr ? kSolid : fillPattern;
  for (int y = y1; y <= y2; ++y) {
    // The pattern is anchored to the screen, not to the bar's corner, so adjoining bars join
    // without a seam. Clipping has made x and y non-negative, which keeps the remainders within 0
    // to 7.
    const std::uint8_t bits = pattern[y % 8];
    for (int x = x1; x <= x2; ++x) {
      // Clear pattern bits paint colour 0, so the bar covers what was beneath it.
      putPixel(x, y, (bits >> (7 - x % 8) & 1) != 0 ? fillColour : 0);
    }
  }
  noteScreenChange();
}

void setColour(std::uint8_t colour) {
  drawingColour = colour;
}

void drawRectangle(int x1, int y1, int x2, int y2) {
  // With the corners ordered, both loops run whichever opposite corners the caller gives.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int x = x1; x <= x2; ++x) {
    putPixel(x, y1, drawingColour);
    putPixel(x, y2, drawingColour);
  }
  for (int y = y1; y <= y2; ++y) {
    putPixel(x1, y, drawingColour);
    putPixel(x2, y, drawingColour);
  }
  noteScreenChange();
}

void setTextAlignment(TextAlign align) {
  textAlign = align;
}

// Only the pointer is kept, so the font must outlive its use by writeText.
void setBitmapFont(const BitmapFont* font) {
  bitmapFont = font;
}

void writeText(int x, int y, std::string_view text) {
  if (bitmapFont == nullptr) return;
  const int width = 8 * static_cast<int>(text.size());
  // Unless aligned left, x is the last pixel column of the text: three characters ending at x 100
  // start at 77.
  const int left = textAlign == TextAlign::left ? x : x - width + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const std::uint8_t* glyph = (*bitmapFont)[static_cast<unsigned char>(text[i])];
    const int cellLeft = left + 8 * static_cast<int>(i);
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Clear glyph bits are skipped, leaving the background visible.
        if ((glyph[row] >> (7 - column) & 1) != 0) {
          putPixel(cellLeft + column, y + row, drawingColour);
        }
      }
    }
  }
  noteScreenChange();
}

void drawBitmap(int x, int y, const std::uint16_t* rows, int width, int height) {
  for (int row = 0; row < height; ++row) {
    // A row is one 16-bit word with bit 15 leftmost, so columns beyond 16 have no data and are not
    // drawn.
    for (int column = 0; column < width && column < 16; ++column) {
      if ((rows[row] >> (15 - column) & 1) != 0) putPixel(x + column, y + row, drawingColour);
    }
  }
  noteScreenChange();
}

}  // namespace vga
