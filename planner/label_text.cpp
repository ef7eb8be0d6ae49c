#include "planner/label_text.h"

#include <algorithm>
#include <array>

#include "common/host_text.h"
#include "font/font.h"

namespace {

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
    const std::uint32_t character = nextUtf8Character(utf8, position);
    codes += static_cast<char>(character == kNotUtf8 ? kReplacementGlyph : fontCodeOf(character));
  }
  // The script reader trims blanks at both ends; a blank cell of code 255 stays.
  if (!codes.empty() && codes.front() == ' ') codes.front() = static_cast<char>(kBlankGlyph);
  if (!codes.empty() && codes.back() == ' ') codes.back() = static_cast<char>(kBlankGlyph);
  return codes;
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
