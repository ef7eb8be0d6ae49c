#include "writer/draw_text.h"

#include <algorithm>
#include <vector>

#include "common/common.h"
#include "common/targa.h"
#include "common/tool_driver.h"
#include "font/font.h"
#include "font/wide_text.h"
#include "platform/files.h"
#include "writer/messages.h"
#include "writer/writer.h"

namespace {

inline constexpr std::uint8_t kInk = 255;
inline constexpr std::uint8_t kBackground = 0;

struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool horizontal = true;
  bool wideFont = false;
};

// A coordinate field: a whole number from 0 to 32767 (the reader's signed
// 16-bit range; larger values are refused rather than wrapped).
bool readCoordinate(std::string_view field, std::int32_t& value) {
  std::int64_t number = 0;
  if (!readWholeNumber(field, number) || number < 0 || number > 32767) return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

// The field rules: x, y and the direction, or a command error.
Placement checkFields(const TextCommand& command) {
  Placement placement;
  if (!readCoordinate(command.xField, placement.x)) commandError(msg::illegalX);
  if (!readCoordinate(command.yField, placement.y)) commandError(msg::illegalY);
  Direction direction;
  // Only the glyphs' own size is drawn.
  if (!readDirection(command.directionField, direction) || direction.size != 1) {
    commandError(msg::illegalDirection);
  }
  placement.horizontal = direction.horizontal;
  placement.wideFont = direction.wideFont;
  return placement;
}

void writeCell(const GlyphCell& cell, std::int32_t x, std::int32_t y) {
  for (int k = 0; k < cell.height; ++k) {
    // 64 bits: an image of 65535 x 65535 colour pixels reaches beyond 4 GiB.
    const std::int64_t offset =
        static_cast<std::int64_t>(kTargaHeaderSize) +
        (static_cast<std::int64_t>(y + k) * labelRun.width + x) * labelRun.bytesPerPixel;
    if (dos::seekFile(labelRun.image, offset, dos::Origin::start) != dos::kSuccess) {
      fatalError(msg::seeking);
    }
    if (const int status = dos::writeFile(labelRun.image, cell.row(k), cell.rowBytes);
        status != dos::kSuccess) {
      fatalError(std::string(msg::writing) + causeOf(status));
    }
  }
}

}  // namespace

GlyphCell buildGlyphCell(std::uint8_t code, bool upward, int bytesPerPixel) {
  GlyphCell cell;
  cell.rowBytes = static_cast<std::size_t>(kCellSize * bytesPerPixel);
  const std::uint8_t* glyph = builtinFont[code];
  for (int k = 0; k < kCellSize; ++k) {
    for (int j = 0; j < kCellSize; ++j) {
      // R: glyph row k, bit 7 leftmost. U: glyph row j becomes cell column j,
      // its rightmost pixel at the top.
      const bool ink = upward ? (glyph[j] >> k) & 1 : (glyph[k] >> (7 - j)) & 1;
      std::uint8_t* pixel = cell.bytes.data() + k * cell.rowBytes + j * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) pixel[b] = ink ? kInk : kBackground;
    }
  }
  return cell;
}

GlyphCell buildWideCell(const std::array<std::uint16_t, 16>& rows, int cells, bool upward,
                        int bytesPerPixel) {
  const int glyphWidth = kCellSize * cells;
  GlyphCell cell;
  cell.width = upward ? kWideGlyphHeight : glyphWidth;
  cell.height = upward ? glyphWidth : kWideGlyphHeight;
  cell.rowBytes = static_cast<std::size_t>(cell.width * bytesPerPixel);
  for (int k = 0; k < cell.height; ++k) {
    for (int j = 0; j < cell.width; ++j) {
      // U: glyph row j becomes cell column j, its rightmost pixel at the top.
      const int glyphRow = upward ? j : k;
      const int glyphColumn = upward ? glyphWidth - 1 - k : j;
      const bool ink = (rows[glyphRow] >> (15 - glyphColumn)) & 1;
      std::uint8_t* pixel = cell.bytes.data() + k * cell.rowBytes + j * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) pixel[b] = ink ? kInk : kBackground;
    }
  }
  return cell;
}

bool readDirection(std::string_view field, Direction& direction) {
  if (field.empty()) return false;
  const char letter = static_cast<char>(upperCase(std::string(field.substr(0, 1)))[0]);
  if (letter != 'R' && letter != 'U') return false;
  direction = Direction{};
  direction.horizontal = letter == 'R';
  std::size_t i = 1;
  if (i < field.size() && field[i] >= '0' && field[i] <= '9') {
    int size = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
      size = std::min(size * 10 + (field[i] - '0'), 1000);
    }
    direction.size = size;
  }
  if (i < field.size() && (field[i] == 'W' || field[i] == 'w')) {
    direction.wideFont = true;
    ++i;
  }
  return i == field.size();
}

void openLabelTarget() {
  const TargaCheck check =
      readTargaHeader(labelRun.imageName, dos::Access::readWrite, labelRun.image, labelRun.header);
  switch (check) {
    case TargaCheck::ok:
      break;
    case TargaCheck::cannotOpen:
      fatalError(std::string(msg::openingFile) + labelRun.imageName);
    case TargaCheck::cannotRead:
      fatalError(msg::readingHeader);
    case TargaCheck::notType2or3:
      fatalError(msg::notType2or3);
    case TargaCheck::badDepth:
      fatalError(msg::badDepth);
    case TargaCheck::notTopDown:
      fatalError(msg::notTopDown);
  }
  labelRun.width = labelRun.header.width;
  labelRun.height = labelRun.header.height;
  labelRun.bytesPerPixel = bytesPerPixel(labelRun.header);
  labelRun.greyscale = isGreyscale(labelRun.header);

  if (labelRun.scriptMode &&
      dos::openTextFile(labelRun.commandText, labelRun.script) != dos::kSuccess) {
    fatalError(std::string(msg::openingScript) + labelRun.commandText);
  }
  labelRun.lineNumber = 0;
}

void drawText(std::string_view line) {
  const TextCommand command = splitCommand(line);
  Placement at = checkFields(command);
  std::vector<WideCharacter> characters;
  std::int32_t n = 0;  // cells along the text
  std::int32_t across = kCellSize;
  if (at.wideFont) {
    characters = wideCharacters(command.text);
    n = wideCells(characters);
    across = kWideGlyphHeight;
  } else {
    n = static_cast<std::int32_t>(command.text.size());
  }

  if (at.x + (at.horizontal ? kCellSize * n : across) > labelRun.width) {
    commandError(msg::rightMargin);
  }
  if (at.y + (at.horizontal ? across : kCellSize * n) > labelRun.height) {
    commandError(msg::bottomMargin);
  }

  // U: every character's cell is placed by its top row, the first one lowest.
  if (!at.horizontal) at.y += kCellSize * n;
  const auto draw = [&](const GlyphCell& cell, int cells) {
    if (at.horizontal) {
      writeCell(cell, at.x, at.y);
      at.x += kCellSize * cells;
    } else {
      at.y -= kCellSize * cells;
      writeCell(cell, at.x, at.y);
    }
  };
  if (at.wideFont) {
    for (const WideCharacter& character : characters) {
      draw(buildWideCell(composedRows(character), character.cells, !at.horizontal,
                         labelRun.bytesPerPixel),
           character.cells);
    }
  } else {
    for (const char c : command.text) {
      draw(buildGlyphCell(static_cast<std::uint8_t>(c), !at.horizontal, labelRun.bytesPerPixel), 1);
    }
  }
}

TextCommand splitCommand(std::string_view line) {
  std::string fields[3];
  TextCommand command;
  command.text = takeFields(line, fields);
  command.xField = fields[0];
  command.yField = fields[1];
  command.directionField = fields[2];
  return command;
}
