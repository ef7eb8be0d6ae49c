// Looks glyphs up in the generated ranges (wide_font_table.h) by binary search
// and unpacks their rows from the 64-bit words.
#include "font/wide_font.h"

#include <algorithm>

#include "font/wide_font_table.h"

namespace {

// The range holding codePoint, or nullptr.
const WideRange* rangeOf(char32_t codePoint) {
  if (codePoint > 0xFFFF) return nullptr;
  const WideRange* end = wideRanges + wideRangeCount;
  // The first range starting past codePoint; the one before may hold it.
  const WideRange* next =
      std::upper_bound(wideRanges, end, codePoint,
                       [](char32_t value, const WideRange& range) { return value < range.first; });
  if (next == wideRanges) return nullptr;
  const WideRange* range = next - 1;
  return codePoint <= range->last ? range : nullptr;
}

WideGlyph glyphIn(const WideRange& range, char32_t codePoint) {
  WideGlyph glyph{};
  glyph.found = true;
  glyph.mark = (range.kind & kWideKindMark) != 0;
  const bool wide = (range.kind & kWideKindWide) != 0;
  glyph.cells = wide ? 2 : 1;
  if (range.kind & kWideKindBlank) return glyph;
  const int wordsPerGlyph = wide ? 4 : 2;
  const std::uint64_t* words =
      wideGlyphWords + range.offset + (codePoint - range.first) * wordsPerGlyph;
  for (int r = 0; r < kWideGlyphHeight; ++r) {
    if (wide) {
      glyph.rows[r] = static_cast<std::uint16_t>(words[r / 4] >> (16 * (3 - r % 4)));
    } else {
      const auto byte = static_cast<std::uint16_t>((words[r / 8] >> (8 * (7 - r % 8))) & 0xFF);
      glyph.rows[r] = static_cast<std::uint16_t>(byte << 8);
    }
  }
  return glyph;
}

}  // namespace

WideGlyph wideGlyph(char32_t codePoint) {
  if (const WideRange* range = rangeOf(codePoint)) return glyphIn(*range, codePoint);
  WideGlyph replacement = glyphIn(*rangeOf(kReplacementCharacter), kReplacementCharacter);
  replacement.found = false;
  return replacement;
}

bool hasWideGlyph(char32_t codePoint) {
  return rangeOf(codePoint) != nullptr;
}

int wideAdvance(char32_t codePoint) {
  const WideRange* range = rangeOf(codePoint);
  if (range == nullptr) return wideAdvance(kReplacementCharacter);  // the generator ensures it
  if (range->kind & kWideKindMark) return 0;
  return (range->kind & kWideKindWide) ? 2 : 1;
}
