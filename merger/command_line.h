// The driver of raspaste: the run record, the command line, the merge script,
// the messages and the break and exit handling. Creating the image and pasting
// one source into it are compose.h's.
//
// A run: start-up, banner, command line (the overwrite question first), the
// destination created black, every script line pasted in order, the files
// closed, the finished image put in place under its name, "Ok.". Every failure
// prints one line and ends the run with exit code 20; the exit handler then
// removes the unfinished image, so a destination that exists is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The state of one run. The break flag that the Ctrl-Break handler sets lives
// in the platform layer (dos::breakRequested).
struct MergeRun {
  std::string destName;  // full path of the image to create, at most kMaxNameLength characters
  std::uint16_t destWidth = 0;   // 1..65535
  std::uint16_t destHeight = 0;  // 1..65535
  bool destGrey = false;         // type G (8 bit grey) rather than C (24 bit colour)
  std::string scriptName;        // full path of the script, at most kMaxNameLength characters
  // The script line last read, from 1, empty lines included. Wider than a
  // 16-bit count so that a long script still reports the right line.
  std::uint32_t lineNumber = 0;
  bool completed = false;  // set once the image is closed and in place; read by exitCleanup
};

extern MergeRun mergeRun;

// Every message of the program, as passed to fatalError or scriptError. Each
// fatal message carries its own separator (": " for a condition, a blank for a
// failed operation).
namespace msg {
inline constexpr std::string_view illegalWidth = ": illegal width";
inline constexpr std::string_view illegalHeight = ": illegal height";
inline constexpr std::string_view illegalColourType = ": illegal colour type";
inline constexpr std::string_view scriptfile = ": scriptfile ";  // + quoted name
inline constexpr std::string_view doesNotExist = " does not exist";
inline constexpr std::string_view openingScriptfile = " opening scriptfile ";  // + name
inline constexpr std::string_view readingFromScriptfile = " reading from scriptfile";
inline constexpr std::string_view closingScriptfile = " closing scriptfile";
inline constexpr std::string_view userBreak = ": user break";
inline constexpr std::string_view illegalX = "illegal x coordinate";
inline constexpr std::string_view illegalY = "illegal y coordinate";
// The memory message has no separator of its own; it is printed after "Error: ".
inline constexpr std::string_view notEnoughMemory = ": not enough conventional memory";
inline constexpr std::string_view openingDestination = " opening destination file";
inline constexpr std::string_view writingHeader = " writing targa header";
inline constexpr std::string_view writingDestination = " writing to destination file";
inline constexpr std::string_view seekingDestination = " seeking in destination file";
inline constexpr std::string_view closingOutput = " closing output file";
inline constexpr std::string_view openingSource = "error opening source file";
inline constexpr std::string_view readingHeader = "error reading targa header";
inline constexpr std::string_view notType2or3 =
    "Source file is no uncompressed type 2/3 targa image";
inline constexpr std::string_view badDepth =
    "Source file is not greyscale (8 bit) or true color (24 bit)";
inline constexpr std::string_view notTopDown = "Source file has no top-down raster";
inline constexpr std::string_view rightMargin = "image exceeds right margin";
inline constexpr std::string_view bottomMargin = "image exceeds bottom margin";
inline constexpr std::string_view readingSource = "error reading from source file";
inline constexpr std::string_view closingSource = "error closing source file";
}  // namespace msg

// ---------------------------------------------------------------- messages
// "Error", the message and "!" on one line, then the end of the run (exit code 20).
[[noreturn]] void fatalError(std::string_view message);
// "Error in scriptfile line ", the line number, ": ", the message and "!", then
// the end of the run (exit code 20).
[[noreturn]] void scriptError(std::string_view message);
// The banner: an empty line, the program line and an empty line.
void printBanner();
// The usage text, then the end of the run (exit code 20).
[[noreturn]] void printUsage();

// ---------------------------------------------------------------- command line
// An optional "+" or "-" and decimal digits, or "$" and hexadecimal digits, and
// nothing else. False for any other text; the caller tests the range.
bool readNumber(std::string_view text, std::int64_t& value);
// Fills mergeRun from the five words, or ends the run: the usage text for any
// other count, the overwrite question when the destination exists (before every
// other test), then width, height, type and script.
void readMergeCommandLine(const std::vector<std::string>& words);

// ---------------------------------------------------------------- script
// x, y and the source name: runs of blanks separate, whatever follows the third
// field is ignored, missing fields are empty.
struct ScriptFields {
  std::string x;
  std::string y;
  std::string source;
};
ScriptFields splitFields(std::string_view line);
void openScript();
// Reads the script to its end (or a Ctrl-Z), pasting the source of every line
// that is not blank, then clears the progress line.
void pasteScriptLines();
void closeScript();

// ---------------------------------------------------------------- break and exit
// Clears the flags, chains exitCleanup into the exit sequence and lets SIGINT
// (standing in for Ctrl-Break) only set the break flag.
void installBreakHandling();
// Ends the run with ": user break" after a break or a Ctrl-C key; any other
// waiting key is swallowed.
void checkUserBreak();
// Runs at every end of the program: an incomplete run ends with exit code 20
// and leaves no image of its own behind.
void exitCleanup();
