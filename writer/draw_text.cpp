/*
 * Draws one text command into the open image by building each character's cell in memory and
 * writing it over the raster row by row. openLabelTarget must run first, because the margins, the
 * file offsets and the pixel size all come from the image fields it sets in labelRun. drawText
 * then splits the line, checks the fields and tests both margins before its first write, so a
 * refused command changes nothing in the image. Only after that do the cell builders and writeCell
 * take turns, one character at a time.
 */
#include "writer/draw_text.h"

#include "common/common.h"
#include "common/targa.h"
#include "common/tool_driver.h"
#include "font/font.h"
#include "font/wide_text.h"
#include "platform/files.h"
#include "writer/messages.h"
#include "writer/writer.h"

namespace {

// One value serves each byte of a pixel, so the same two constants give white and black in grey
// and in colour images; darkInk swaps their roles.
inline constexpr std::uint8_t kInk = 255;
inline constexpr std::uint8_t kBackground = 0;

// The checked fields of a command. drawText also uses x and y as its pen, moving them from cell to
// cell.
struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  TextStyle style;
};

// A coordinate field: a whole number from 0 to 32767 (the reader's signed
// 16-bit range; larger values are refused rather than wrapped).
bool readCoordinate(std::string_view field, std::int32_t& value) {
  // Read into 64 bits and tested before the cast, so the narrowing cannot change the number; a
  // refused field leaves value as it was.
  std::int64_t number = 0;
  if (!readWholeNumber(field, number) || number < 0 || number > 32767) return false;
  value = static_cast<std::int32_t>(number);
  return true;
}

// The field rules: x, y and the direction, or a command error.
Placement checkFields(const TextCommand& command) {
  // The fields are tested in the order they are typed, so a command with several bad fields
  // reports the first.
  Placement placement;
  if (!readCoordinate(command.xField, placement.x)) commandError(msg::illegalX);
  if (!readCoordinate(command.yField, placement.y)) commandError(msg::illegalY);
  if (!readDirection(command.directionField, placement.style)) commandError(msg::illegalDirection);
  return placement;
}

// Does no clipping: a cell too wide would run on into the next image row, so the caller must have
// tested the margins. Row y lies y rows after the header because openLabelTarget refuses images
// that are not top-down. In a colour image 100 pixels wide, x 10 and y 2 start (2 * 100 + 10) * 3
// = 630 bytes after the header.
void writeCell(const GlyphCell& cell, std::int32_t x, std::int32_t y) {
  for (int k = 0; k < cell.height; ++k) {
    // 64 bits: an image of 65535 x 65535 colour pixels reaches beyond 4 GiB.
    const std::int64_t offset =
        static_cast<std::int64_t>(kTargaHeaderSize) +
        (static_cast<std::int64_t>(y + k) * labelRun.width + x) * labelRun.bytesPerPixel;
    // Each cell row needs its own seek, since the next one begins a whole image row further on.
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

// Reads from left to right with one index, so the suffixes count only in the order size, K, W:
// "R3KW" passes, while "RWK" stops at the K and fails. The style is already changed when a later
// part fails, so it is to be used only after a true result.
bool readDirection(std::string_view field, TextStyle& style) {
  const std::string text = upperCase(field);
  if (text.empty() || (text[0] != 'R' && text[0] != 'U')) return false;
  style = TextStyle{};
  style.upward = text[0] == 'U';
  std::size_t i = 1;
  // A size must begin with 1 to 9. In "R0" or "R03" the zero is left unread and the final length
  // test refuses the field.
  if (i < text.size() && text[i] >= '1' && text[i] <= '9') {
    int scale = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      scale = scale * 10 + (text[i] - '0');
      // Tested after each digit, so a long row of digits is refused before scale can overflow.
      if (scale > kLargestGlyphScale) return false;
    }
    style.scale = scale;
  }
  if (i < text.size() && text[i] == 'K') {
    style.darkInk = true;
    ++i;
  }
  if (i < text.size() && text[i] == 'W') {
    style.wideFont = true;
    ++i;
  }
  return i == text.size();
}

// Walks the pixels of the finished cell and divides back to the glyph's pixel, which makes the k x
// k blocks without a separate enlarging step. At scale 3 in colour the cell is 24 x 24 pixels with
// 72 bytes to a row, and its rows 0 to 2 all show glyph row 0.
GlyphCell buildGlyphCell(std::uint8_t code, const TextStyle& style, int bytesPerPixel) {
  GlyphCell cell;
  cell.width = cell.height = kCellSize * style.scale;
  cell.rowBytes = static_cast<std::size_t>(cell.width * bytesPerPixel);
  cell.bytes.assign(cell.rowBytes * static_cast<std::size_t>(cell.height), 0);
  const std::uint8_t ink = style.darkInk ? kBackground : kInk;
  const std::uint8_t background = style.darkInk ? kInk : kBackground;
  const std::uint8_t* glyph = builtinFont[code];
  for (int k = 0; k < cell.height; ++k) {
    const int gk = k / style.scale;  // the glyph's pixel of this block
    for (int j = 0; j < cell.width; ++j) {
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

GlyphCell buildWideCell(const std::array<std::uint16_t, 16>& rows, int cells,
                        const TextStyle& style, int bytesPerPixel) {
  // With cells 1 or 2 this is 8 or 16, which keeps the shift by 15 - glyphColumn below within the
  // 16 bits of a row. A narrow glyph uses only the upper eight bits.
  const int glyphWidth = kCellSize * cells;
  GlyphCell cell;
  // Turning swaps the sides: a one-cell glyph at scale 1 is 8 wide and 16 high upright, but 16
  // wide and 8 high for U.
  cell.width = (style.upward ? kWideGlyphHeight : glyphWidth) * style.scale;
  cell.height = (style.upward ? glyphWidth : kWideGlyphHeight) * style.scale;
  cell.rowBytes = static_cast<std::size_t>(cell.width * bytesPerPixel);
  cell.bytes.assign(cell.rowBytes * static_cast<std::size_t>(cell.height), 0);
  const std::uint8_t ink = style.darkInk ? kBackground : kInk;
  const std::uint8_t background = style.darkInk ? kInk : kBackground;
  for (int k = 0; k < cell.height; ++k) {
    const int gk = k / style.scale;
    for (int j = 0; j < cell.width; ++j) {
      const int gj = j / style.scale;
      // U: glyph row gj becomes cell column gj, its rightmost pixel at the top.
      const int glyphRow = style.upward ? gj : gk;
      // For a turned one-cell glyph the top row has gk 0, so column 7, bit 8, which is the glyph's
      // rightmost pixel.
      const int glyphColumn = style.upward ? glyphWidth - 1 - gk : gj;
      const bool on = (rows[glyphRow] >> (15 - glyphColumn)) & 1;
      std::uint8_t* pixel = cell.bytes.data() + k * cell.rowBytes + j * bytesPerPixel;
      for (int b = 0; b < bytesPerPixel; ++b) pixel[b] = on ? ink : background;
    }
  }
  return cell;
}

void openLabelTarget() {
  const TargaCheck check =
      readTargaHeader(labelRun.imageName, dos::Access::readWrite, labelRun.image, labelRun.header);
  // Only ok leaves the switch; the other cases need no break because fatalError does not return.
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

  // Opened after the image has been accepted, while commandText still holds the script's name.
  if (labelRun.scriptMode &&
      dos::openTextFile(labelRun.commandText, labelRun.script) != dos::kSuccess) {
    fatalError(std::string(msg::openingScript) + labelRun.commandText);
  }
  labelRun.lineNumber = 0;
}

void drawText(std::string_view line) {
  const TextCommand command = splitCommand(line);
  Placement at = checkFields(command);
  const TextStyle& style = at.style;
  // Kept for the whole call, because the width in cells must be known for the margin test before
  // the first character is drawn.
  std::vector<WideCharacter> characters;
  std::int32_t n = 0;  // cells along the text
  std::int32_t across = kCellSize;
  if (style.wideFont) {
    characters = wideCharacters(command.text);
    n = wideCells(characters);
    across = kWideGlyphHeight;
  } else {
    n = static_cast<std::int32_t>(command.text.size());
  }
  const bool horizontal = !style.upward;
  const std::int32_t cell = kCellSize * style.scale;
  across *= style.scale;

  // Touching the edge is allowed: five characters of "R2" at x 240 end at 240 + 16 * 5 = 320 and
  // fit an image 320 wide, while x 241 is refused. An empty text has length 0 but is still tested
  // for its height across the line.
  if (at.x + (horizontal ? cell * n : across) > labelRun.width) commandError(msg::rightMargin);
  if (at.y + (horizontal ? across : cell * n) > labelRun.height) commandError(msg::bottomMargin);

  // U: every character is placed by its top row, the first one lowest.
  if (!horizontal) at.y += cell * n;
  // For R the pen is the left edge of the next cell, so it moves after drawing; for U it is the
  // bottom edge, so it moves first. Three plain characters upward from y 10 start at 34 and have
  // their top rows at 26, 18 and 10, so the given y is the top of the finished text.
  const auto draw = [&](const GlyphCell& glyph, int cells) {
    if (horizontal) {
      writeCell(glyph, at.x, at.y);
      at.x += cell * cells;
    } else {
      at.y -= cell * cells;
      writeCell(glyph, at.x, at.y);
    }
  };
  if (style.wideFont) {
    for (const WideCharacter& character : characters) {
      draw(buildWideCell(composedRows(character), character.cells, style, labelRun.bytesPerPixel),
           character.cells);
    }
  } else {
    for (const char c : command.text) {
      // The cast keeps codes from 128 up positive where char is signed; otherwise they would not
      // be the glyph's number.
      draw(buildGlyphCell(static_cast<std::uint8_t>(c), style, labelRun.bytesPerPixel), 1);
    }
  }
}

// takeFields fills the array in the order of the line and returns what follows the third field as
// the text.
TextCommand splitCommand(std::string_view line) {
  std::string fields[3];
  TextCommand command;
  command.text = takeFields(line, fields);
  command.xField = fields[0];
  command.yField = fields[1];
  command.directionField = fields[2];
  return command;
}
