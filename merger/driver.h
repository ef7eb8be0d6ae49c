// The driver of raspaste: the banner and usage text, the command line, the
// merge script and the break and exit handling. Creating the image and pasting
// one source into it are compose.h's; the run record and the failure routines
// merger.h's, the messages messages.h's.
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

#include "merger/merger.h"

// ---------------------------------------------------------------- banner and usage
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
// Runs at every end of the program: an incomplete run ends with exit code 20
// and leaves no image of its own behind.
void exitCleanup();
