// raszoom's shared record and its failure routines, which the driver and the
// engine both use: the options read from the command line, whether the run
// completed, the end of the run on an error and the break poll.
//
// raszoom [/Q] <operations> <source> <destination> scales one uncompressed
// Targa image by xMul/xDiv across and yMul/yDiv down. Every failure ends the
// run through fatalError with exit code 20; the destination is built in a file
// of its own beside it and put in place only when complete, so a run that does
// not complete leaves no new destination and an existing one unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ScalerOptions {
  std::string sourceName;  // full path with default extension once read
  std::string destName;
  // The n of X*n, X/n, Y*n and Y/n; 0 while not given, 1..255 when given.
  // After reading, each axis pair is reduced: width scales by xMul/xDiv.
  std::uint16_t xMul = 0;
  std::uint16_t xDiv = 0;
  std::uint16_t yMul = 0;
  std::uint16_t yDiv = 0;
  bool quiet = false;  // some word is /Q
};

extern ScalerOptions scalerOptions;

// Set by the main sequence once the engine has closed both files without
// error; exitCleanup removes the unfinished destination while it is false.
extern bool completed;

// "Error", the message and "!" (after "RASZOOM: " in quiet mode); exit code 20.
[[noreturn]] void fatalError(std::string_view message);

// Ends the run with ": user break" when the break flag is set or Ctrl-C (key 3)
// was typed; drops any other key (at most one per call).
void checkUserBreak();
