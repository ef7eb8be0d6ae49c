#include "planner/label_text.h"

#include <algorithm>
#include <array>

namespace {

// The Unicode character drawn by each font code (0: none, for code 0 and for
// the codes of the line ends and the end-of-file mark, which the text script
// cannot carry). The table follows code page 437 as the font draws it.
// clang-format off
constexpr std::uint16_t kCharacterOfCode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //   0-  7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //   8- 15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //  16- 23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //  24- 31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //  32- 39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //  40- 47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //  48- 55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //  56- 63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //  64- 71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //  72- 79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //  80- 87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //  88- 95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //  96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};
// clang-format on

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
// sorted by character, built once.
struct CodeOfCharacter {
  std::uint16_t character;
  std::uint8_t code;
};

std::array<CodeOfCharacter, 256> sortedCharacters(std::size_t& count) {
  std::array<CodeOfCharacter, 256> table{};
  count = 0;
  for (unsigned code = 1; code < 256; ++code) {
    if ((code >= 32 && code < 127) || endsScriptLine(static_cast<std::uint8_t>(code))) continue;
    table[count++] = {kCharacterOfCode[code], static_cast<std::uint8_t>(code)};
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
