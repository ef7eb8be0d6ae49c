// The generated tables of the 16-pixel font, shared by wide_font.cpp and the
// source that make_unifont.py writes into the build directory. Nothing else
// includes this header: the glyphs are read through wide_font.h.
#pragma once

#include <cstdint>

// Bits of WideRange::kind.
inline constexpr std::uint8_t kWideKindWide = 1;   // 16 x 16 glyphs (else 8 x 16)
inline constexpr std::uint8_t kWideKindMark = 2;   // zero width, drawn over the character before
inline constexpr std::uint8_t kWideKindBlank = 4;  // zero width and no ink: no words stored

// Code points first to last have glyphs of one kind, stored one after another
// from wideGlyphWords[offset]: two words for a narrow glyph, four for a wide
// one, none for a blank one. Each word holds four (wide) or eight (narrow)
// rows, the first row in the highest bits.
struct WideRange {
  std::uint16_t first;
  std::uint16_t last;
  std::uint8_t kind;
  std::uint32_t offset;
};

// Sorted by first; the ranges do not overlap.
extern const WideRange wideRanges[];
extern const int wideRangeCount;
extern const std::uint64_t wideGlyphWords[];
