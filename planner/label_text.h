// The text under a stamp: the photograph's own file name on the host, without
// its last extension, in the glyphs of the built-in font.
//
// The font draws code page 437 (font/font.h). A file name is UTF-8: every
// character the font has is written as its code (accented Latin letters,
// Greek, box drawing, the symbols of codes 1 to 31 and 127); every other
// character, and every byte that does not belong to a valid UTF-8 sequence,
// becomes the replacement glyph, the black square of code 254. Three symbols
// of the font cannot stand in a line of the text script, because their codes
// end a line there (10, 13) or the file (26); they are replaced as well. A
// blank at either end would be trimmed by the script reader and is written as
// code 255, which draws the same blank cell.
//
// A name too long for its room keeps its beginning and its end with the
// marker glyph 175 ("»") where characters were left out. The end of a camera
// name (its counter or time) is what tells photographs apart, so the end
// keeps more: of the k - 1 characters kept in k cells, the end keeps at
// least 4 (all of them when there are fewer), and of the rest the beginning
// gets (k - 2) / 2 at most. "IMG_20240101_120000" in 12 cells is
// "IMG_2»120000", in 7 cells "IM»0000", in 6 "I»0000", in 5 "»0000", in 3
// "»00"; one cell holds the marker alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint8_t kReplacementGlyph = 254;  // black square
inline constexpr std::uint8_t kShorteningMarker = 175;  // right-pointing double angle
inline constexpr std::uint8_t kBlankGlyph = 255;        // blank cell the reader keeps

// The host file name without its last extension ("Café au lait.jpg" gives
// "Café au lait", ".hidden.jpg" ".hidden"; a leading "." starts no
// extension), decoded into font codes, one per character.
std::string labelText(std::string_view hostName);

// The UTF-8 bytes turned into font codes as described above (no shortening).
std::string fontCodesOfUtf8(std::string_view utf8);

// The font code of one Unicode character, or kReplacementGlyph.
std::uint8_t fontCodeOf(std::uint32_t codePoint);

// The text as it fits into `cells` character cells: whole when it fits,
// otherwise its beginning, the marker and its end (more of the end); one cell
// holds the marker alone; 0 cells hold nothing.
std::string shortenLabel(std::string_view text, std::size_t cells);
