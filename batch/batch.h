// rasbat: runs the batch files that the planner writes, line by line, the way
// the DOS command interpreter runs them.
//
// The subset: "@" before a line, ECHO (ON, OFF, text, "." for an empty line),
// REM, IF [NOT] EXIST name command, IF [NOT] ERRORLEVEL n command, GOTO label
// and ":label" lines, COPY source destination, DEL name (wildcards), output
// redirection to NUL, %0 to %9, %% and %NAME% in lines, and outside programs.
// A line outside the subset is reported with its number and ends the batch;
// nothing is guessed at.
//
// Like DOS, the interpreter reopens the batch file for every line and reads on
// from where the previous line ended, so a batch file may delete itself on its
// last line when that line has no line end. GOTO searches from the top of the
// file, letter case ignored, the first 8 characters significant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BatchRun {
  std::string fileName;                 // DOS full name of the batch file
  std::vector<std::string> parameters;  // %0 (the name as typed) to %9
  std::int64_t nextLine = 0;            // byte offset of the next line
  bool lastLineRead = false;            // the line read ended the file
  int lineNumber = 0;                   // number of the line being run
  bool echoOn = true;
  int errorLevel = 0;
  bool ended = false;        // no further line is run
  bool endedEarly = false;   // ended before its last line (error or user)
  bool outputToNul = false;  // the current line's output goes to NUL
};

extern BatchRun batch;

// Runs the batch file to its end. Returns the exit code: the ERRORLEVEL in
// force at the end, or 1 in its place when it is 0 and the batch did not run
// to its end.
int runBatchFile(std::string_view name, const std::vector<std::string>& words);

// One line of a batch file, as read from it (line end removed).
void executeLine(std::string_view line);
