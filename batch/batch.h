// rasbat: runs the batch files that the planner writes, line by line, the way
// the DOS command interpreter runs them.
//
// The subset: "@" before a line, ECHO (ON, OFF, text, "." for an empty line),
// REM, IF [NOT] EXIST name command, IF [NOT] ERRORLEVEL n command, GOTO label
// and ":label" lines, COPY source destination, DEL name (wildcards), output
// redirection to NUL, %0 to %9, %% and %NAME% in lines, and outside programs
// (one that cannot be found or started sets ERRORLEVEL 9009).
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

// A range of lines of the batch file and the batch's state before its first.
struct LineRange {
  std::int64_t start = 0;  // byte offset of its first line
  std::int64_t end = 0;    // byte offset after its last line's end
  int firstLine = 0;       // number of its first line
  bool echoOn = false;
  int errorLevel = 0;
  // For a range run elsewhere only: how many lines it has, and whether its
  // last ends the file (has no line end).
  int lineCount = 0;
  bool endsFile = false;
};

// A handler of the lines the batch reads (batch/jobs.h runs the planner's
// per-entry blocks so). It is offered each line just read with where it
// stands (its start, its number, the ECHO state and ERRORLEVEL in force
// before it; `end` is its start) and the batch's words %0 to %9. It returns
// false to leave the line to the interpreter, true when it took the line and
// those after it that it chose: it ran them through runLineRange and answered
// a break with askTerminateAfter, and the batch goes on where they left it.
using LineHandler = bool (*)(std::string_view line, const LineRange& at,
                             const std::vector<std::string>& parameters);

// The DOS full name of the batch file NAME ("/" read as "\\", ".BAT" added
// when it has no extension). False when it cannot be expanded.
bool batchFileName(std::string_view name, std::string& fullName);

// Runs the batch file to its end, offering every line to `handler` when there
// is one. Returns the exit code: the ERRORLEVEL in force at the end (20 when
// it is above 255, as after a command that could not be started, 9009), or 1
// in its place when it is 0 and the batch did not run to its end or had no
// line at all.
int runBatchFile(std::string_view name, const std::vector<std::string>& words,
                 LineHandler handler = nullptr);

// Where the lines of a range left the batch.
struct RangeEnd {
  // The batch goes on after the range's end; false when its lines went
  // elsewhere (a GOTO out of it) or the batch ended.
  bool ranToEnd = false;
  int errorLevel = 0;  // the ERRORLEVEL then
};

// Runs only the lines of `range` of the batch file NAME, for another
// interpreter that started this one: a break ends the run at once with the
// exit code `breakExitCode`, the question left to that interpreter. Not to
// its end when there is no such file.
RangeEnd runBatchRange(std::string_view name, const std::vector<std::string>& words,
                       const LineRange& range, int breakExitCode);

// ---------------------------------------------------------------- for a line handler

// How runLineRange takes the range.
enum class RangeRun {
  here,       // its lines run in place, from its first on, as the batch runs any line
  elsewhere,  // its lines ran elsewhere (as jobs) to their end and left range.errorLevel
};

// The one way a handler runs lines: in place, from the range's ECHO state and
// ERRORLEVEL on, or accounted for as run elsewhere (the batch then goes on
// after the range, as if it had read its lines).
RangeEnd runLineRange(const LineRange& range, RangeRun how);

// Programs that a break stopped left `errorLevel`: it is in force, and
// "Terminate batch job (Y/N)? " is asked. True on Y: the batch ends.
bool askTerminateAfter(int errorLevel);

// A line of the batch file and where it lies in the file.
struct BatchLine {
  std::string text;        // without its line end
  std::int64_t start = 0;  // byte offset of its first character
  std::int64_t end = 0;    // byte offset after its line end
  bool endsFile = false;   // it had no line end
  // The label a ":" line defines and the label its GOTO names, as a GOTO
  // looks for them (upper case, 8 characters significant); empty for none.
  std::string label;
  std::string gotoTarget;
};
// Every line of the batch file, read afresh. False when it cannot be read.
bool readBatchLines(std::vector<BatchLine>& lines);
