// Sheets that print: the lengths that /W, /H and /B take with a unit, the
// papers of /Z, the resolution of /R, the ink of /L, and what follows from
// them once the option pass is over: the sheet's size in pixels, its margin,
// the scale of the names and the spacings, and, after the search, where the
// used area stands on the paper.
//
// A sheet is on paper when /W or /H has a unit or /Z names a paper; it then
// keeps the paper's size (it is not cropped) and its stamps are laid out in
// the paper less the margin on every side, the used area centred across and
// at the top. A resolution (/R, 300 dpi by default on paper) is written into
// the JPEG and makes every glyph pixel of a name a k x k block, k = the
// resolution / 100 rounded half up, at least 1; the stamp and text spacings
// grow by the same k. Without a resolution nothing of this applies and a plan
// is what it has always been.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Lengths are kept in tenths of a micrometre, so that a length of up to three
// decimals in millimetres, centimetres or inches is a whole number.
inline constexpr std::int64_t kUnitsPerInch = 254000;
inline constexpr std::int64_t kUnitsPerMillimetre = 10000;
inline constexpr std::uint16_t kPaperResolution = 300;  // dpi, when none is given on paper
inline constexpr std::uint16_t kLargestResolution = 1200;
inline constexpr std::int64_t kDefaultMargin = 5 * kUnitsPerMillimetre;

// What the option pass gathers about the sheet; settleSheet turns it into
// the options' fields. A length of -1 is one not given.
struct SheetRequest {
  std::int64_t widthLength = -1;
  std::int64_t heightLength = -1;
  std::string widthSwitch;  // the argument that gave the length, as messages name it
  std::string heightSwitch;
  std::int64_t marginLength = kDefaultMargin;
  std::string marginSwitch = "/B5";
  std::uint16_t resolution = 0;  // dpi; 0: none given
  std::string resolutionSwitch;
  char ink = '\0';  // '+' white sheet, black names; '-' black sheet, white names; '\0' default
};

extern SheetRequest sheetRequest;

// A length with its unit (MM, CM or IN; the text upper case) in tenths of a
// micrometre. `bareUnit` is the unit of a number without one (0: a bare
// number is no length). False when the text is no length: `unitKnown` then
// tells whether it failed on its unit (a number and letters that name no
// unit) rather than on its number.
bool readLength(std::string_view text, std::int64_t bareUnit, std::int64_t& units, bool& unitKnown);
// True when the text reads as a number followed by two or more letters: a
// length, or an attempt at one (a bare number, or one letter after digits,
// is read as pixels, as it always was).
bool looksLikeLength(std::string_view text);

// The pixels of a length at a resolution: the length times the resolution,
// rounded to the nearest pixel, halves up.
std::int64_t lengthPixels(std::int64_t units, std::uint16_t resolution);
// The scale of the names at a resolution: resolution / 100 rounded half up,
// at least 1 (1 for none).
std::uint16_t glyphScaleFor(std::uint16_t resolution);

struct PaperSize {
  std::int64_t width = 0;  // tenths of a micrometre
  std::int64_t height = 0;
};
// The paper a /Z argument's rest names (A3, A4, A5, LETTER; an L at the end
// for landscape). False for any other text.
bool findPaper(std::string_view name, PaperSize& paper);

// The option pass's handlers of /W and /H with a unit, /Z, /R, /B and /L;
// `argument` is the upper-cased word, `rest` what follows its letter.
void readSheetLength(const std::string& argument, std::string_view rest, bool width);
void readPaper(const std::string& argument, std::string_view rest);
void readResolution(const std::string& argument, std::string_view rest);
void readMargin(const std::string& argument, std::string_view rest);
void readInk(const std::string& argument, std::string_view rest);
// A bare /W or /H after a length: the side is in pixels again.
void forgetSheetLength(bool width);

// After the option pass: the resolution, the sheet's size in pixels, the ink,
// the scale of names and spacings and, on paper, the margin and the area
// inside it (indexWidth and indexHeight until the search is over). Ends the
// program on a size or margin that cannot be.
void settleSheet();

// On paper, after the search and the sizing of the stamps: moves every
// sheet's arrangement from the area inside the margin onto the paper, each
// sheet's used area centred across and at the top, and gives the options the
// paper's size.
void placeOnPaper();
