#include "planner/label_text.h"

#include <algorithm>
#include <array>

#include "font/font.h"

namespace {

constexpr std::uint32_t kNotDrawable = 0xFFFFFFFF;

// The end of a shortened name keeps at least this many characters: a
// camera's counter (IMG_1234, DSC_0042) or the minutes and seconds of a time
// stamp.
constexpr std::size_t kKeptEnd = 4;

// The codes that the text script's reader takes for the end of a line or of
// the file.
bool endsScriptLine(std::uint8_t code) {
  return code == 10 || code == 13 || code == 26;
}

// Unicode to font code for the characters beyond ASCII, looked up in a table
// sorted by character, built once from the characters the font draws
// (font/font.h); code 0 and the codes that end a script line are left out.
struct CodeOfCharacter {
  std::uint16_t character;
  std::uint8_t code;
};

std::array<CodeOfCharacter, 256> sortedCharacters(std::size_t& count) {
  std::array<CodeOfCharacter, 256> table{};
  count = 0;
  for (unsigned code = 1; code < 256; ++code) {
    if ((code >= 32 && code < 127) || endsScriptLine(static_cast<std::uint8_t>(code))) continue;
    table[count++] = {characterOfCode[code], static_cast<std::uint8_t>(code)};
  }
  // Insertion sort: 160 entries, once.
  for (std::size_t i = 1; i < count; ++i) {
    const CodeOfCharacter entry = table[i];
    std::size_t j = i;
    for (; j > 0 && table[j - 1].character > entry.character; --j) table[j] = table[j - 1];
    table[j] = entry;
  }
  return table;
}

// The code point of the UTF-8 sequence at `position`, moving position past
// it; kNotDrawable (moving on by one byte) for a byte that starts no valid
// sequence: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a value beyond U+10FFFF.
std::uint32_t nextCharacter(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t smallest = 0;
  if (lead < 0x80) {
    ++position;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    ++position;
    return kNotDrawable;
  }
  if (text.size() - position < length) {
    ++position;
    return kNotDrawable;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) {
      ++position;
      return kNotDrawable;
    }
    value = value << 6 | (next & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++position;
    return kNotDrawable;
  }
  position += length;
  return value;
}

}  // namespace

std::uint8_t fontCodeOf(std::uint32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<std::uint8_t>(codePoint);
  static std::size_t count = 0;
  static const std::array<CodeOfCharacter, 256> table = sortedCharacters(count);
  std::size_t low = 0, high = count;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (table[middle].character < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < count && table[low].character == codePoint) return table[low].code;
  return kReplacementGlyph;  // control characters included
}

std::string fontCodesOfUtf8(std::string_view utf8) {
  std::string codes;
  std::size_t position = 0;
  while (position < utf8.size()) {
    const std::uint32_t character = nextCharacter(utf8, position);
    codes +=
        static_cast<char>(character == kNotDrawable ? kReplacementGlyph : fontCodeOf(character));
  }
  // The script reader trims blanks at both ends; a blank cell of code 255 stays.
  if (!codes.empty() && codes.front() == ' ') codes.front() = static_cast<char>(kBlankGlyph);
  if (!codes.empty() && codes.back() == ' ') codes.back() = static_cast<char>(kBlankGlyph);
  return codes;
}

std::string consoleText(std::string_view hostName) {
  std::string text;
  std::size_t position = 0;
  while (position < hostName.size()) {
    const std::size_t start = position;
    const std::uint32_t character = nextCharacter(hostName, position);
    const bool control = character < 32 || (character >= 127 && character < 0xA0);
    if (character == kNotDrawable || control) {
      text += '?';
    } else {
      text += hostName.substr(start, position - start);
    }
  }
  return text;
}

std::string labelText(std::string_view hostName) {
  std::string_view stem = hostName;
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  return fontCodesOfUtf8(stem);
}

std::string shortenLabel(std::string_view text, std::size_t cells) {
  if (text.size() <= cells) return std::string(text);
  if (cells == 0) return std::string();
  const std::size_t kept = cells - 1;
  const std::size_t beginning =
      kept == 0 ? 0 : std::min((kept - 1) / 2, kept - std::min(kept, kKeptEnd));
  const std::size_t end = kept - beginning;
  std::string shortened(text.substr(0, beginning));
  shortened += static_cast<char>(kShorteningMarker);
  shortened += text.substr(text.size() - end);
  return shortened;
}
