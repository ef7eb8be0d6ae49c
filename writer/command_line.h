// raslabel: writes text into an existing uncompressed Targa image, in place,
// with the built-in 8 x 8 font.
//
// raslabel <image> <x> <y> <direction> <text> writes one text;
// raslabel <image> @<script> writes every text command of a script such as
// INDEX.WRT. This header, the driver, holds the run record, the messages, the
// command line and the script; drawing one command is in draw_text.h. Every failure ends the
// run with exit code 20 through fatalError or commandError. There is no
// clean-up: whatever was drawn before an error stays in the image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/targa.h"
#include "platform/files.h"

// ---------------------------------------------------------------- the run
inline constexpr std::size_t kMaxTextLength = 255;

struct LabelRun {
  std::string imageName;  // word 1, later its full path with default extension
  // Words 2.. joined by single blanks; in script mode then the script's full
  // name; while the script is read, the current line.
  std::string commandText;
  bool scriptMode = false;  // word 2 begins with "@"
  // The script line last read, from 1; 0 before the first. 32 bits, so that
  // a script of more than 65535 lines still reports the right line.
  std::uint32_t lineNumber = 0;
  dos::Handle image = dos::kNoHandle;  // open for reading and writing
  dos::TextReader script;
  TargaHeader header;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  int bytesPerPixel = 0;  // 1 or 3
  bool greyscale = false;
};

extern LabelRun labelRun;

// ---------------------------------------------------------------- messages
// Each text carries its own separator after "Error": ": " for a condition, a
// blank for a failed operation. Command errors have no separator of their own.
namespace msg {
inline constexpr std::string_view fileMissing = ": file \"";  // + name + missingEnd
inline constexpr std::string_view scriptMissing = ": scriptfile \"";
inline constexpr std::string_view missingEnd = "\" does not exist";
inline constexpr std::string_view openingFile = " opening file ";  // + name
inline constexpr std::string_view readingHeader = " reading targa header";
inline constexpr std::string_view notType2or3 = ": file is no uncompressed type 2/3 targa image";
inline constexpr std::string_view badDepth =
    ": file is not greyscale (8 bit) or true color (24 bit)";
inline constexpr std::string_view notTopDown = ": file has no top-down raster";
inline constexpr std::string_view openingScript = " opening scriptfile ";  // + name
inline constexpr std::string_view readingScript = " reading from scriptfile";
inline constexpr std::string_view seeking = " seeking in file";
inline constexpr std::string_view writing = " writing to file";
inline constexpr std::string_view closingFile = " closing file";
inline constexpr std::string_view closingScript = " closing scriptfile";

inline constexpr std::string_view illegalX = "illegal x coordinate";
inline constexpr std::string_view illegalY = "illegal y coordinate";
inline constexpr std::string_view illegalDirection = "illegal direction";
inline constexpr std::string_view rightMargin = "text exceeds right margin";
inline constexpr std::string_view bottomMargin = "text exceeds bottom margin";
}  // namespace msg

// ---------------------------------------------------------------- command line
// Fills imageName, commandText and scriptMode from the words;
// prints the usage text for any other shape of command line; tests that the
// image and the script exist.
void readLabelCommandLine(const std::vector<std::string>& words);

// ---------------------------------------------------------------- text commands
struct TextCommand {
  std::string xField;
  std::string yField;
  std::string directionField;
  std::string text;  // the rest of the line, inner blanks kept; may be empty
};

// Splits a line into the three blank-separated fields and the text; fields
// that are missing stay empty.
TextCommand splitCommand(std::string_view line);

// ---------------------------------------------------------------- the run
// Reads the script line by line, skipping (and counting) blank-only lines,
// and draws every other line.
void runLabelScript();

void closeLabelFiles();

// "Error", the message and "!"; exit code 20.
[[noreturn]] void fatalError(std::string_view message);
// A broken text command: "Error in scriptfile line N: " or "Error: ", the
// message and "!"; exit code 20.
[[noreturn]] void commandError(std::string_view message);
// The twelve lines of usage text; exit code 5.
[[noreturn]] void printUsage();
