// What makes the files in a folder one plan's own, told apart from a user's
// files of the same names: the marks the planner and the encoder put into
// them, the lock that lets one process at a time work on the plan, and the
// names CLEANUP.BAT deletes.
//
// The marks:
// - INDEX.BAT and CLEANUP.BAT: the line after "@ECHO OFF" is kScriptMark and
//   the plan's digest. Files of earlier versions of the planner are known by
//   their first two lines ("@ECHO OFF" and the heading ECHO line).
// - INDEX.MRG and INDEX.WRT hold only what their readers take, so they carry
//   no mark: they are the plan's when INDEX.BAT or CLEANUP.BAT beside them is
//   (both name them).
// - INDEX.JPG: a JPEG comment segment, indexImageComment of the digest,
//   written by the encoder when the batch passes it the digest (-mark). No
//   time and no host path goes into it, so one plan gives one sheet's bytes.
//
// The digest is that of the plan's entry lines: one sheet's photographs as
// they were planned.
#pragma once

#include <string>
#include <string_view>

#include "platform/plan_lock.h"

// ---------------------------------------------------------------- marks
inline constexpr std::string_view kScriptMark = "REM Written by RASPLAN of rasindex, plan ";
inline constexpr std::string_view kIndexHeading =
    "ECHO *** Decompressing and scaling JPEG images ***";
inline constexpr std::string_view kCleanupHeading = "ECHO *** Deleting unnecessary files ***";

// 16 upper-case hexadecimal digits (FNV-1a, 64 bits) of the text.
std::string planDigest(std::string_view text);
// A digest as the encoder's switch takes it: 1 to 16 hexadecimal digits.
bool isPlanDigest(std::string_view text);

// The text of the index image's comment segment.
std::string indexImageComment(std::string_view digest);
bool isIndexImageComment(std::string_view text);

// Whose a file is.
enum class PlanFile {
  missing,  // no file of that name
  plans,    // the planner's (or the encoder's, for the index image)
  earlier,  // a batch file of an earlier version of the planner
  other,    // anything else: the user's, or not a file
};

// INDEX.BAT or CLEANUP.BAT (with its heading line) by its first two lines.
PlanFile batchFileOwner(std::string_view name, std::string_view heading);
// INDEX.JPG: the planner's when a comment segment before its scan data is the
// suite's.
PlanFile indexImageOwner(std::string_view name);
// The digest in the suite's comment segment of the JPEG file `name`; empty
// when it carries none, or is no regular file or cannot be read.
std::string indexImageMark(std::string_view name);

// ---------------------------------------------------------------- the lock
// The file of a folder's plan that its lock is held on (deleted by CLEANUP).
inline constexpr std::string_view kPlanLockFile = "INDEX.LCK";
// What a holder writes: the batch file it runs, or the planner.
inline constexpr std::string_view kPlannerHolder = "RASPLAN";

// Takes the lock of the plan in the folder `directory` ("" for the current
// one, else a DOS path with its closing "\") for `doing`. True when taken;
// false with the line that says who holds it ("INDEX.BAT is already being
// run (process 812); wait for it or stop it") in `refusal`, or the failed
// status when the lock file cannot be opened or made.
bool lockPlan(std::string_view directory, std::string_view doing, dos::PlanLock& lock,
              std::string& refusal, int& status);
