// raspaste's run record and its failure routines, which the driver and the
// compositing (compose.h) both use.
//
// Every failure prints one line and ends the run with exit code 20; the exit
// handler (driver.h) then removes the unfinished image, so a destination that
// exists is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The state of one run. The break flag that the Ctrl-Break handler sets lives
// in the platform layer (dos::breakRequested).
struct MergeRun {
  std::string destName;  // full path of the image to create, at most kMaxNameLength characters
  std::uint16_t destWidth = 0;   // 1..65535
  std::uint16_t destHeight = 0;  // 1..65535
  bool destGrey = false;         // type G (8 bit grey) rather than C (24 bit colour)
  bool destWhite = false;        // type CW or GW: the new image is white, not black
  std::string scriptName;        // full path of the script, at most kMaxNameLength characters
  // The script line last read, from 1, empty lines included. Wider than a
  // 16-bit count so that a long script still reports the right line.
  std::uint32_t lineNumber = 0;
  bool completed = false;  // set once the image is closed and in place; read by exitCleanup
};

extern MergeRun mergeRun;

// "Error", the message and "!" on one line, then the end of the run (exit code 20).
[[noreturn]] void fatalError(std::string_view message);
// "Error in scriptfile line ", the line number, ": ", the message and "!", then
// the end of the run (exit code 20).
[[noreturn]] void scriptError(std::string_view message);
// Ends the run with ": user break" after a break or a Ctrl-C key; any other
// waiting key is swallowed.
void checkUserBreak();
