// Per-entry blocks run as jobs, several at once.
//
// The planner writes one block per photograph: it decodes the photograph to
// LABEL.TGA and scales it to the stamp LABEL.TGS, unless the stamp exists. The
// blocks touch only their own two files, so a run of them may run side by
// side. Only a block of exactly the planner's form (common/entry_block.h) is
// taken: its thirteen lines with one label throughout, whose two labels are
// defined once in the file and named by no other line. Any other line, and a
// block that differs in any way, runs in its place as before.
//
// A job is this interpreter started again on the block's lines alone, so the
// block runs with the interpreter's own semantics: the same programs with the
// same words in the same order. Its console output is collected and written
// whole, in block order, once every block before it has been written; the
// console reads as that of a serial run. A block that fails while others run
// may have failed only because of them (disk space, memory): no further job
// starts, the running ones finish, and the first failed block runs once more
// alone, in place, where a failure goes to the batch's error block as in a
// serial run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "platform/runtime.h"

// Per-entry blocks run at once; 1 runs every block in place.
extern int jobLimit;

// The exit codes by which a job tells the interpreter that started it how the
// block went. Completed: kJobCompleted + the ERRORLEVEL in force at its end,
// which is below kJobMostLevels (a block goes to the error block at 20). The
// codes lie apart from those of a process ended by a signal (128 and above),
// of a fatal end (20) and of a sanitizer's report (1), which all mean failed.
inline constexpr int kJobCompleted = 100;
inline constexpr int kJobMostLevels = dos::kExitFailure;
inline constexpr int kJobLeftBlock = 120;    // it went elsewhere (the error block)
inline constexpr int kJobInterrupted = 121;  // a break asked for the question

// The word that starts a job ("/JOB:start:end:line:echo:errorlevel": the
// range's lines and the state before them), and its reading. False when the
// word is no such word.
std::string jobWord(const LineRange& range);
bool readJobWord(std::string_view word, LineRange& range);

// In a job: runs the range of the batch file and gives the job's exit code.
int runJob(std::string_view name, const std::vector<std::string>& words, const LineRange& range);

// The interpreter's line handler (batch.h): when a run of per-entry blocks
// begins at the line just read, runs it with up to jobLimit jobs at once and
// returns true; the batch then goes on after the run, or where a block that
// failed alone sent it. False, with nothing done, for any other line.
bool runEntryBlocks(std::string_view line, const LineRange& at,
                    const std::vector<std::string>& parameters);
