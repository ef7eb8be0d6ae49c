// The well-formed sequences are those of the Unicode standard's table of
// well-formed UTF-8 byte sequences: the second byte's range depends on the
// first, which rules out overlong forms, surrogates and values past U+10FFFF.
#include "font/utf8.h"

#include <cstddef>

namespace {

struct Lead {
  int length;         // bytes of the sequence, 0 when the byte cannot begin one
  unsigned char low;  // range of the second byte
  unsigned char high;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte < 0xC2) return {0, 0, 0};  // a continuation byte, or C0 and C1 (overlong)
  if (byte < 0xE0) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};  // below A0: overlong
  if (byte == 0xED) return {3, 0x80, 0x9F};  // above 9F: surrogates
  if (byte < 0xF0) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};  // below 90: overlong
  if (byte < 0xF4) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};  // above 8F: past U+10FFFF
  return {0, 0, 0};
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view bytes) {
  std::vector<char32_t> codePoints;
  codePoints.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const Lead lead = leadOf(first);
    bool wellFormed = lead.length > 0 && i + lead.length <= bytes.size();
    for (int k = 1; wellFormed && k < lead.length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      wellFormed = k == 1 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
    }
    if (!wellFormed) {
      codePoints.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t value = lead.length == 1 ? first : first & (0xFF >> (lead.length + 1));
    for (int k = 1; k < lead.length; ++k) {
      value = (value << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    codePoints.push_back(value);
    i += lead.length;
  }
  return codePoints;
}
