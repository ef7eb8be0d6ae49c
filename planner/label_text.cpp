#include "planner/label_text.h"

#include <algorithm>
#include <array>

#include "common/host_text.h"
#include "font/font.h"
#include "font/wide_font.h"
#include "font/wide_text.h"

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

int textHeight(LabelFont font) {
  return font == LabelFont::tall ? kWideGlyphHeight : kGlyphSize;
}

bool needsTallFont(std::string_view hostName) {
  std::size_t position = 0;
  while (position < hostName.size()) {
    const std::uint32_t character = nextUtf8Character(hostName, position);
    if (character == kNotUtf8 || fontCodeOf(character) != kReplacementGlyph) continue;
    // U+25A0 is the 8 x 8 font's own black square.
    if (character != 0x25A0 && hasWideGlyph(character) && wideAdvance(character) > 0) return true;
  }
  return false;
}

LabelFont fontForNames(const std::vector<std::string>& hostNames) {
  for (const std::string& name : hostNames) {
    if (needsTallFont(name)) return LabelFont::tall;
  }
  return LabelFont::small;
}

std::string labelText(std::string_view hostName, LabelFont font) {
  std::string_view stem = hostName;
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  if (font == LabelFont::small) return fontCodesOfUtf8(stem);
  std::vector<WideCharacter> characters = wideCharacters(stem);
  // The script reader trims blanks at both ends; a no-break space stays.
  if (!characters.empty()) {
    for (WideCharacter* end : {&characters.front(), &characters.back()}) {
      if (end->codePoint == U' ') end->codePoint = 0xA0;
    }
  }
  std::string text;
  for (const WideCharacter& character : characters) text += utf8Of(character);
  return text;
}

std::vector<LabelCharacter> labelCharacters(std::string_view text, LabelFont font) {
  std::vector<LabelCharacter> characters;
  if (font == LabelFont::small) {
    for (std::size_t i = 0; i < text.size(); ++i) characters.push_back({text.substr(i, 1), 1});
    return characters;
  }
  std::size_t position = 0;
  for (const WideCharacter& character : wideCharacters(text)) {
    const std::size_t length = utf8Of(character).size();
    characters.push_back(
        {text.substr(position, length), static_cast<std::size_t>(character.cells)});
    position += length;
  }
  return characters;
}

std::size_t labelCells(std::string_view text, LabelFont font) {
  if (font == LabelFont::small) return text.size();
  std::size_t cells = 0;
  for (const LabelCharacter& character : labelCharacters(text, font)) cells += character.cells;
  return cells;
}

std::size_t sharedBeginning(const std::vector<std::string>& texts, LabelFont font) {
  if (texts.size() < 2) return 0;
  const std::vector<LabelCharacter> first = labelCharacters(texts[0], font);
  std::size_t shared = first.size();
  for (std::size_t t = 1; t < texts.size() && shared > 0; ++t) {
    const std::vector<LabelCharacter> other = labelCharacters(texts[t], font);
    std::size_t same = 0;
    while (same < shared && same < other.size() && other[same].bytes == first[same].bytes) ++same;
    shared = same;
  }
  return shared;
}

std::string shortenLabel(std::string_view text, std::size_t cells, LabelFont font,
                         std::size_t shared) {
  const std::vector<LabelCharacter> characters = labelCharacters(text, font);
  std::size_t total = 0;
  for (const LabelCharacter& character : characters) total += character.cells;
  if (total <= cells) return std::string(text);
  if (cells == 0) return std::string();
  const std::size_t kept = cells - 1;
  std::size_t beginning = 0;  // cells the beginning may take
  if (shared == 0 && kept > 0)
    beginning = std::min((kept - 1) / 2, kept - std::min(kept, kKeptEnd));

  std::size_t first = 0, used = 0;  // characters and cells of the beginning
  while (first < characters.size() && used + characters[first].cells <= beginning) {
    used += characters[first++].cells;
  }
  std::size_t last = characters.size();  // the end starts at character `last`
  while (last > first && used + characters[last - 1].cells <= kept) {
    used += characters[--last].cells;
  }
  std::string shortened;
  for (std::size_t i = 0; i < first; ++i) shortened += characters[i].bytes;
  shortened += font == LabelFont::small ? std::string(1, static_cast<char>(kShorteningMarker))
                                        : utf8Of(U'\u00BB');
  for (std::size_t i = last; i < characters.size(); ++i) shortened += characters[i].bytes;
  return shortened;
}
