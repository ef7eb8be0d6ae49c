#include "writer/draw_text.h"

#include "common/common.h"
#include "common/targa.h"
#include "common/tool_driver.h"
#include "font/font.h"
#include "platform/files.h"
#include "writer/messages.h"
#include "writer/writer.h"

namespace {

inline constexpr std::uint8_t kInk = 255;
inline constexpr std::uint8_t kBackground = 0;

struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  TextStyle style;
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
  if (!readDirection(command.directionField, placement.style)) commandError(msg::illegalDirection);
  return placement;
}

void writeCell(const GlyphCell& cell, std::int32_t x, std::int32_t y) {
  for (int k = 0; k < cell.size; ++k) {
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

bool readDirection(std::string_view field, TextStyle& style) {
  const std::string text = upperCase(field);
  if (text.empty() || (text[0] != 'R' && text[0] != 'U')) return false;
  style = TextStyle{};
  style.upward = text[0] == 'U';
  std::size_t i = 1;
  if (i < text.size() && text[i] >= '1' && text[i] <= '9') {
    int scale = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      scale = scale * 10 + (text[i] - '0');
      if (scale > kLargestGlyphScale) return false;
    }
    style.scale = scale;
  }
  if (i < text.size() && text[i] == 'K') {
    style.darkInk = true;
    ++i;
  }
  return i == text.size();
}

GlyphCell buildGlyphCell(std::uint8_t code, const TextStyle& style, int bytesPerPixel) {
  GlyphCell cell;
  cell.size = kCellSize * style.scale;
  cell.rowBytes = static_cast<std::size_t>(cell.size * bytesPerPixel);
  cell.bytes.assign(cell.rowBytes * static_cast<std::size_t>(cell.size), 0);
  const std::uint8_t ink = style.darkInk ? kBackground : kInk;
  const std::uint8_t background = style.darkInk ? kInk : kBackground;
  const std::uint8_t* glyph = builtinFont[code];
  for (int k = 0; k < cell.size; ++k) {
    const int gk = k / style.scale;  // the glyph's pixel of this block
    for (int j = 0; j < cell.size; ++j) {
      const int gj = j / style.scale;
      // R: glyph row k, bit 7 leftmost. U: glyph row j becomes cell column j,
      // its rightmost pixel at the top.
      const bool on = style.upward ? (glyph[gj] >> gk) & 1 : (glyph[gk] >> (7 - gj)) & 1;
      std::uint8_t* pixel = cell.bytes.data() + k * cell.rowBytes + j * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) pixel[b] = on ? ink : background;
    }
  }
  return cell;
}

GlyphCell buildGlyphCell(std::uint8_t code, bool upward, int bytesPerPixel) {
  TextStyle style;
  style.upward = upward;
  return buildGlyphCell(code, style, bytesPerPixel);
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
  const auto n = static_cast<std::int32_t>(command.text.size());
  const bool horizontal = !at.style.upward;
  const std::int32_t size = kCellSize * at.style.scale;

  if (at.x + (horizontal ? size * n : size) > labelRun.width) commandError(msg::rightMargin);
  if (at.y + (horizontal ? size : size * n) > labelRun.height) commandError(msg::bottomMargin);

  if (!horizontal) at.y += size * (n - 1);
  for (const char c : command.text) {
    const GlyphCell cell =
        buildGlyphCell(static_cast<std::uint8_t>(c), at.style, labelRun.bytesPerPixel);
    writeCell(cell, at.x, at.y);
    if (horizontal) {
      at.x += size;
    } else {
      at.y -= size;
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
