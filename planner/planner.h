// The planner's shared records and values: the option record and the message
// routines that every phase of rasplan uses. The image list is image_list.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// An index side takes up to 32768 pixels: raspaste and raslabel place stamps
// and names at positions up to 32767, which every stamp and name of an index
// of that size keeps to; the advice after a failed search (size_hint.h) names
// no larger size, and no paper may be larger at its resolution (paper.h).
inline constexpr std::uint16_t kLargestIndexSide = 32768;

struct PlannerOptions {
  std::uint16_t indexWidth = 800;
  std::uint16_t indexHeight = 600;
  std::uint16_t stampSpacing = 8;
  std::uint16_t textSpacing = 10;
  char colourMode = '-';  // '-' automatic, 'G' greyscale, 'C' true colour
  bool sortByName = true;
  bool optimizeOrder = false;
  bool shiftVertically = false;
  bool showArrangement = true;
  bool fastDecode = true;  // /F+: the decoder scales each photograph towards its stamp
  // Sheets that print (paper.h). Without a resolution they keep these values
  // and nothing of a plan changes.
  std::uint16_t resolution = 0;   // dots per inch, written into the JPEG; 0: none
  std::uint16_t glyphScale = 1;   // every glyph pixel of a name a k x k block
  bool onPaper = false;           // the sheet keeps the paper's size, not cropped
  std::uint16_t paperWidth = 0;   // on paper: its pixels (indexWidth and indexHeight
  std::uint16_t paperHeight = 0;  // are the area inside the margin until the search ends)
  std::uint16_t margin = 0;       // on paper: pixels on every side
  bool lightSheet = false;        // white background and black names (/L+)
  // Several sheets: at most this many photographs on a sheet (/P; 0: all on
  // one), and a median stamp of at least this longer side (/M; 0: any).
  std::uint16_t photosPerSheet = 0;
  std::uint16_t leastStampSide = 0;
  bool equalStamps = false;  // /E: every stamp the same longer side
  bool sortByDate = false;   // /ND: in the order the photographs were taken
};

extern PlannerOptions options;
extern std::uint32_t indexArea;

// The text with blanks in front up to `width` characters (longer text as it is).
std::string alignRight(std::string_view text, std::size_t width);

// "Error" and the message, then exit code 20.
[[noreturn]] void fatalError(std::string_view message);
// The same with a line of advice after it (none when it is empty).
[[noreturn]] void fatalError(std::string_view message, std::string_view advice);
// The line after the number message for a bad value of the switch `argument`
// (upper case): "(in /W12A: the index width, 0 to 32768 pixels, or a length)";
// empty for a switch without a value.
std::string optionAdvice(std::string_view argument);
// "Warning: " and the message.
void warning(std::string_view message);
// Code the header probe records for a read that delivered fewer bytes than
// asked for; the platform's own codes all lie below it.
inline constexpr int kShortRead = 100;
// What a code means, as a message shows it after the code: " (disk full)",
// " (path not found)"; empty for a code without a known meaning.
std::string codeMeaning(int code);
// Records the code of a failed file operation for the next checkIo.
void recordIoError(int code);
// Fetches and clears the recorded code; when it is not 0, inserts it after the
// first "#" of the message, adds its meaning at the end and calls fatalError:
// "Error #39 writing batch file (disk full)".
void checkIo(std::string_view message);
