// The text under a stamp: the photograph's own file name on the host, without
// its last extension, in the glyphs of the plan's font.
//
// A plan writes its names in the built-in 8 x 8 font when that font can draw
// every one of them, else every name in the 16-pixel font (LabelFont). In the
// 16-pixel font the text is UTF-8: every character the font has, with its
// marks; the replacement character for every other one and for every byte
// that starts no well-formed sequence (so no code that ends a script line can
// stand in it); a blank at either end becomes the no-break space, which draws
// the same blank cell. The rest of this note is about the 8 x 8 font.
//
// The 8 x 8 font draws code page 437 (font/font.h). A file name is UTF-8: every
// character the font has is written as its code (accented Latin letters,
// Greek, box drawing, the symbols of codes 1 to 31 and 127); every other
// character, and every byte that does not belong to a valid UTF-8 sequence,
// becomes the replacement glyph, the black square of code 254. Three symbols
// of the font cannot stand in a line of the text script, because their codes
// end a line there (10, 13) or the file (26); they are replaced as well. A
// blank at either end would be trimmed by the script reader and is written as
// code 255, which draws the same blank cell.
//
// A name too long for its room keeps what tells it apart from the other names
// of the sheet, with the one marker "»" (glyph 175; U+00BB) where characters
// were left out. The end of a camera name (its counter or time) is what tells
// photographs apart, so the end comes first. When all names of the sheet
// share a beginning ("IMG_20240101_"), that is what is left out first: the
// label is the marker and as much of the end as fits ("»120000"). Otherwise
// the beginning is kept too, but the end keeps more: of the k - 1 cells kept
// in k cells, the end keeps at least 4 (all of them when there are fewer),
// and of the rest the beginning gets (k - 2) / 2 at most.
// "IMG_20240101_120000" in 12 cells is "IMG_2»120000", in 7 cells "IM»0000",
// in 6 "I»0000", in 5 "»0000", in 3 "»00"; one cell holds the marker alone.
// A full-width character that does not fit the cells left is left out too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The font of a plan's labels: the built-in 8 x 8 font, one byte of code page
// 437 per cell; or the 16-pixel font, UTF-8 with 8 x 16 cells, a full-width
// character two of them.
enum class LabelFont { small, tall };

// The height of a label in pixels: 8 or 16.
int textHeight(LabelFont font);

// Whether the host name has a character that only the 16-pixel font draws.
bool needsTallFont(std::string_view hostName);
// The 8 x 8 font when it draws every name, else the 16-pixel font.
LabelFont fontForNames(const std::vector<std::string>& hostNames);

inline constexpr std::uint8_t kReplacementGlyph = 254;  // black square
inline constexpr std::uint8_t kShorteningMarker = 175;  // right-pointing double angle
inline constexpr std::uint8_t kBlankGlyph = 255;        // blank cell the reader keeps

// The host file name without its last extension ("Café au lait.jpg" gives
// "Café au lait", ".hidden.jpg" ".hidden"; a leading "." starts no
// extension), decoded into font codes, one per character.
std::string labelText(std::string_view hostName, LabelFont font = LabelFont::small);

// A label text of the font (as labelText makes it) cut into its characters,
// each one cell or (16-pixel font) two, marks with their character.
struct LabelCharacter {
  std::string_view bytes;
  std::size_t cells;
};
std::vector<LabelCharacter> labelCharacters(std::string_view text, LabelFont font);
std::size_t labelCells(std::string_view text, LabelFont font);

// How many characters all the texts share at their beginning (0 for fewer
// than two texts): what tells none of them apart.
std::size_t sharedBeginning(const std::vector<std::string>& texts, LabelFont font);

// The UTF-8 bytes turned into font codes as described above (no shortening).
std::string fontCodesOfUtf8(std::string_view utf8);

// The font code of one Unicode character, or kReplacementGlyph.
std::uint8_t fontCodeOf(std::uint32_t codePoint);

// The text as it fits into `cells` character cells: whole when it fits;
// otherwise, when the texts of the sheet share a beginning of `shared`
// characters, the marker and the end; else its beginning, the marker and its
// end (more of the end). One cell holds the marker alone; 0 cells hold nothing.
std::string shortenLabel(std::string_view text, std::size_t cells,
                         LabelFont font = LabelFont::small, std::size_t shared = 0);
