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
  int jobs = 1;              // per-entry blocks run at once (batch/jobs.h)
  bool jobMode = false;      // this run is one job: a range of lines for a caller
};

extern BatchRun batch;

// Runs the batch file to its end. Returns the exit code: the ERRORLEVEL in
// force at the end, or 1 in its place when it is 0 and the batch did not run
// to its end.
int runBatchFile(std::string_view name, const std::vector<std::string>& words);

// One line of a batch file, as read from it (line end removed).
void executeLine(std::string_view line);

// "Terminate batch job (Y/N)? ": Y ends the batch (batch.ended). In a job the
// question is left to the interpreter that started it: the job ends at once.
void askTerminate();

// Sets up the run of the batch file NAME with its words (%0 to %9) and finds
// the file. False, with the message written, when there is no such file.
bool openBatch(std::string_view name, const std::vector<std::string>& words);

// Runs the line where the run stands (breaks and the question first, as
// between any two lines). With `mayStartJobs`, a run of per-entry blocks that
// begins there is handed to the jobs. False once the batch has ended.
bool runNextLine(bool mayStartJobs);

// A line of the batch file and where it lies in the file.
struct BatchLine {
  std::string text;        // without its line end
  std::int64_t start = 0;  // byte offset of its first character
  std::int64_t end = 0;    // byte offset after its line end
  bool endsFile = false;   // it had no line end
};
// Every line of the batch file, read afresh. False when it cannot be read.
bool readBatchLines(std::vector<BatchLine>& lines);

// The label a ":" line defines (upper case, 8 characters significant); empty
// for any other line.
std::string labelOf(std::string_view line);
// The label a line's GOTO names, as a GOTO would look for it; empty when the
// line has no GOTO.
std::string gotoTargetOf(std::string_view line);
