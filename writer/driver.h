// The driver of raslabel: the command line, the script read line by line, the
// close of both files and the usage text. The run record and the failure
// routines are writer.h's; drawing one command is draw_text.h's.
#pragma once

#include <string>
#include <vector>

#include "writer/writer.h"

// ---------------------------------------------------------------- command line
// Fills imageName, commandText and scriptMode from the words;
// prints the usage text for any other shape of command line; tests that the
// image and the script exist.
void readLabelCommandLine(const std::vector<std::string>& words);

// ---------------------------------------------------------------- the run
// Reads the script line by line, skipping (and counting) blank-only lines,
// and draws every other line.
void runLabelScript();

void closeLabelFiles();

// The thirteen lines of usage text; exit code 5.
[[noreturn]] void printUsage();
