// The driver of raszoom: the command line and its report, the usage text, the
// hand-over to the engine (scale_engine.h) and the break and clean-up
// handling. The options and the failure routines are scaler.h's, the messages
// messages.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scaler/scaler.h"

// Fills scalerOptions from the command-line words, asks before overwriting and
// writes the report; returns only when everything is in order.
void readScalerCommandLine(const std::vector<std::string>& words);

// Hands the names, the ratios and the quiet flag of scalerOptions to scaleJob.
void prepareScaleJob();

// The number of one operation word (the text after "X*" and the like): a whole
// number from 1 to 255, else a fatal error.
std::uint16_t parseFactor(std::string_view text);

// The six lines of usage text; exit code 20.
[[noreturn]] void printUsage();

// Puts exitCleanup in front of the exit chain and turns Ctrl-Break (SIGINT)
// into a flag.
void installBreakHandling();
