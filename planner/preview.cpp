// The arrangement preview. The index image is centred on a virtual screen of a
// standard size (or of 5 : 4 proportions for large images), which is mapped
// onto the 640 x 480 graphics screen; stamps, name strips and labels are then
// drawn in list order, later drawing covering earlier drawing.
//
// The graphics screen is a window of its own, so the text on the terminal is
// never touched and needs no saving; the text cursor of the video state is
// saved and put back all the same.
#include "planner/preview.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/common.h"
#include "font/font.h"
#include "font/wide_text.h"
#include "planner/image_list.h"
#include "planner/label_text.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/vga.h"

PreviewState preview;

namespace {

// The free memory the preview asks for before it starts.
constexpr std::uint32_t kGraphicsMemory = 16384;

// The colours of the drawing (palette indices; colour registers in startGraphics).
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kGrey = 11;
constexpr std::uint8_t kBlue = 12;
constexpr std::uint8_t kLightGreen = 13;
constexpr std::uint8_t kOrange = 14;
constexpr std::uint8_t kWhite = 15;

std::string sizeText(std::uint16_t width, std::uint16_t height) {
  return (wordToText(width) + "x" + wordToText(height)).substr(0, 12);
}

// What the window's title tells the user: "rasplan: press a key to go on",
// with several sheets "rasplan: sheet 2 of 5, press a key to go on".
constexpr std::string_view kWindowTitle = "rasplan: press a key to go on";
constexpr char kSheetTitle[] = "rasplan: sheet ";
constexpr char kSheetOf[] = " of ";
constexpr char kSheetTitleEnd[] = ", press a key to go on";
std::string windowTitle(kWindowTitle);

// A box filled with the pattern in the colour and outlined in that colour.
void drawPatternBox(vga::FillStyle style, std::uint8_t colour, int x1, int y1, int x2, int y2) {
  vga::setFillStyle(style, colour);
  vga::fillBar(x1, y1, x2, y2);
  vga::setColour(colour);
  vga::drawRectangle(x1, y1, x2, y2);
}

int textWidth(const std::string& text) {
  return kGlyphSize * static_cast<int>(text.size());
}

// The width of a label text of the plan's font.
int labelWidth(const std::string& text) {
  return kGlyphSize * static_cast<int>(labelCells(text, planFont));
}

// The text a stamp box spanning `boxWidth` x `boxHeight` screen pixels
// (corner to corner) shows: the name of INDEX.WRT when it fits inside the
// double outline, else the full name shortened by the same rule to the cells
// that fit (the screen may be smaller than the virtual one); nothing in a box
// too low for a row of text.
std::string nameInBox(const std::string& written, const std::string& full, std::size_t shared,
                      std::int32_t boxWidth, std::int32_t boxHeight) {
  // The bar covers from 2 pixels inside the corner to one past the text, and
  // must end before the inner outline.
  if (boxHeight < textHeight(planFont) + 4 || boxWidth < kGlyphSize + 4) return {};
  const auto cells = static_cast<std::size_t>((boxWidth - 4) / kGlyphSize);
  if (labelCells(written, planFont) <= cells) return written;
  return shortenLabel(full, cells, planFont, shared);
}

// A label text in the plan's font, in the drawing colour.
void writeLabel(int x, int y, const std::string& text) {
  if (planFont == LabelFont::small) {
    vga::writeText(x, y, text);
    return;
  }
  for (const WideCharacter& character : wideCharacters(text)) {
    const std::array<std::uint16_t, kWideGlyphHeight> rows = composedRows(character);
    vga::drawBitmap(x, y, rows.data(), kGlyphSize * character.cells, kWideGlyphHeight);
    x += kGlyphSize * character.cells;
  }
}

// The virtual size on black at the top right of the screen. The glyphs keep
// their left column free, not their right one: the text ends one pixel
// inside the screen so that its last stroke is not lost at the edge.
void drawVirtualSize() {
  const int sw = preview.screenWidth;
  const std::string label = sizeText(preview.virtualWidth, preview.virtualHeight);
  vga::setFillStyle(vga::FillStyle::solid, kBlack);
  vga::fillBar(sw - textWidth(label) - 2, 0, sw - 1, kGlyphSize - 1);
  vga::setColour(kWhite);
  vga::setTextAlignment(vga::TextAlign::right);
  vga::writeText(sw - 2, 0, label);
  vga::setTextAlignment(vga::TextAlign::left);
}

// What the boxes mean, on black at the bottom right of the screen: a cell of
// each box's pattern and colour, then its word, the last one ending one pixel
// inside the screen.
void drawLegend() {
  struct Key {
    vga::FillStyle style;
    std::uint8_t colour;
    const char* words;
  };
  const Key keys[] = {
      {vga::FillStyle::crossHatch, kLightGreen, msg::legendStamp},
      {vga::FillStyle::thickSlashes, kOrange, msg::legendName},
      {vga::FillStyle::closeDots, kBlue, msg::legendIndex},
  };
  int width = 0;
  for (const Key& key : keys) width += kGlyphSize + textWidth(key.words);
  const int sw = preview.screenWidth;
  const int top = preview.screenHeight - kGlyphSize;
  int x = sw - 2 - width;
  vga::setFillStyle(vga::FillStyle::solid, kBlack);
  vga::fillBar(x - 1, top, sw - 1, top + kGlyphSize - 1);
  for (const Key& key : keys) {
    drawPatternBox(key.style, key.colour, x, top, x + kGlyphSize - 1, top + kGlyphSize - 1);
    x += kGlyphSize;
    vga::setColour(kWhite);
    vga::writeText(x, top, key.words);
    x += textWidth(key.words);
  }
}

}  // namespace

void previewArrangement() {
  dos::flushConsole();  // the planner's lines stay readable while the window waits
  // Several sheets are shown in turn, each in a window of its own whose
  // title names it; a key goes on to the next.
  ImageEntry* const first = head;
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    selectSheet(sheet);
    windowTitle = sheetCount() == 1 ? std::string(kWindowTitle)
                                    : std::string(kSheetTitle) + std::to_string(sheet + 1) +
                                          kSheetOf + std::to_string(sheetCount()) + kSheetTitleEnd;
    startGraphics();
    if (preview.screenWidth == 0) break;
    drawArrangement();
    // Without a window manager the window's title is not shown: the terminal
    // says what the planner waits for.
    dos::writeLine(msg::pressAKey);
    waitForKey();
    stopGraphics();
  }
  head = first;
}

void startGraphics() {
  preview.screenWidth = 0;
  if (dos::largestFreeBlock() < kGraphicsMemory) {
    warning(msg::previewMemory);
    return;
  }
  preview.savedCursorColumn = cursorColumn();
  preview.savedCursorRow = cursorRow();
  vga::setWindowTitle(windowTitle);
  if (vga::openGraphics() != vga::kGraphicsOk) {
    warning(msg::noVga);
    return;
  }
  vga::setBitmapFont(&builtinFont);
  preview.screenWidth = static_cast<std::uint16_t>(vga::largestX() + 1);
  preview.screenHeight = static_cast<std::uint16_t>(vga::largestY() + 1);
  setPaletteIdentity();
  setDacColour(kBlack, 0, 0, 0);
  setDacColour(kGrey, 31, 31, 31);
  setDacColour(kBlue, 0, 31, 63);
  setDacColour(kLightGreen, 31, 63, 31);
  setDacColour(kOrange, 63, 31, 0);
  setDacColour(kWhite, 63, 63, 63);
}

void stopGraphics() {
  vga::closeGraphics();
  preview.screenWidth = 0;
  setCursorPosition(preview.savedCursorColumn, preview.savedCursorRow);
}

void chooseVirtualScreen() {
  const std::uint32_t w = options.indexWidth;
  const std::uint32_t h = options.indexHeight;
  std::uint32_t vw = 640, vh = 480;
  if (w > 1024 || h > 768) {
    if (w * 4 / 5 >= h) {
      vw = w;
      vh = w * 4 / 5;
    } else {
      vh = h;
      vw = h * 5 / 4;
    }
  } else if (w > 800 || h > 600) {
    vw = 1024;
    vh = 768;
  } else if (w > 640 || h > 480) {
    vw = 800;
    vh = 600;
  }
  preview.virtualWidth = static_cast<std::uint16_t>(vw);
  preview.virtualHeight = static_cast<std::uint16_t>(vh);
  preview.offsetX = static_cast<std::uint16_t>((vw - w) / 2);
  preview.offsetY = static_cast<std::uint16_t>((vh - h) / 2);
}

void toScreen(std::int32_t& x, std::int32_t& y) {
  x = (preview.offsetX + x) * preview.screenWidth / preview.virtualWidth;
  y = (preview.offsetY + y) * preview.screenHeight / preview.virtualHeight;
}

void drawArrangement() {
  const std::int32_t w = options.indexWidth;
  const std::int32_t h = options.indexHeight;
  const int sw = preview.screenWidth;
  const int sh = preview.screenHeight;
  chooseVirtualScreen();

  // Background over the whole screen.
  vga::setFillStyle(vga::FillStyle::wideDots, kGrey);
  vga::fillBar(0, 0, sw - 1, sh - 1);

  // The index area.
  std::int32_t x1 = 0, y1 = 0, x2 = w - 1, y2 = h - 1;
  toScreen(x1, y1);
  toScreen(x2, y2);
  drawPatternBox(vga::FillStyle::closeDots, kBlue, x1, y1, x2, y2);
  const int labelX = x1 + 2;
  const int labelY = y2 - 8;

  // The names and their strips are those of INDEX.WRT, in its font.
  const std::vector<LabelStamp> full = labelStamps();
  const std::vector<LabelPlace> labels = placeLabels();
  std::vector<std::string> fullTexts;
  for (const LabelStamp& stamp : full) fullTexts.push_back(stamp.text);
  const std::size_t shared = sharedBeginning(fullTexts, planFont);
  const int height = textHeight(planFont);
  std::size_t i = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next, ++i) {
    const std::int32_t x = cursor->x;
    const std::int32_t y = cursor->y;
    std::int32_t sx1 = x, sy1 = y;
    std::int32_t sx2 = x + cursor->stampWidth - 1, sy2 = y + cursor->stampHeight - 1;
    const LabelPlace& label = labels[i];
    const std::int32_t tw = labelWidth(label.text);

    // The strip in which the name will be written into the index image.
    std::int32_t lx1 = label.x, ly1 = label.y;
    std::int32_t lx2 = label.x + tw - 1, ly2 = label.y + height - 1;

    toScreen(sx1, sy1);
    toScreen(sx2, sy2);
    toScreen(lx1, ly1);
    toScreen(lx2, ly2);

    drawPatternBox(vga::FillStyle::crossHatch, kLightGreen, sx1, sy1, sx2, sy2);
    vga::drawRectangle(sx1 + 1, sy1 + 1, sx2 - 1, sy2 - 1);
    if (label.text.empty()) continue;  // a stamp too narrow for a name

    // The name at screen size in the stamp's corner, on a black bar inside
    // the box's double outline; it never runs over another box or name.
    const std::string shown = nameInBox(label.text, full[i].text, shared, sx2 - sx1, sy2 - sy1);
    if (!shown.empty()) {
      vga::setFillStyle(vga::FillStyle::solid, kBlack);
      vga::fillBar(sx1 + 2, sy1 + 2, sx1 + 2 + labelWidth(shown), sy1 + 2 + height);
      vga::setColour(kWhite);
      writeLabel(sx1 + 3, sy1 + 3, shown);
    }

    drawPatternBox(vga::FillStyle::thickSlashes, kOrange, lx1, ly1, lx2, ly2);
  }

  // The index size inside the bottom-left corner of the index area.
  const std::string indexLabel =
      sizeText(static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
  vga::setFillStyle(vga::FillStyle::solid, kBlack);
  vga::fillBar(labelX - 1, labelY - 1, labelX + textWidth(indexLabel), labelY + 7);
  vga::setColour(kWhite);
  vga::writeText(labelX, labelY, indexLabel);

  // Last, so that no box covers them: the virtual size at the top right and
  // the legend at the bottom right, where the last row, centred, most often
  // leaves room.
  drawVirtualSize();
  drawLegend();
}
