// Every message of rasbat, in one list: DOS's own, word for word, and the
// interpreter's few of its own.
#pragma once

#include <string_view>

namespace msg {
inline constexpr std::string_view badCommand = "Bad command or file name";
inline constexpr std::string_view labelNotFound = "Label not found";
inline constexpr std::string_view batchFileMissing = "Batch file missing";
inline constexpr std::string_view terminateBatchJob = "Terminate batch job (Y/N)? ";
inline constexpr std::string_view echoIsOn = "ECHO is on";
inline constexpr std::string_view echoIsOff = "ECHO is off";
inline constexpr std::string_view fileNotFound = "File not found";
inline constexpr std::string_view pathNotFound = "Path not found";
inline constexpr std::string_view accessDenied = "Access denied";
inline constexpr std::string_view invalidDrive = "Invalid drive";
inline constexpr std::string_view requiredParameterMissing = "Required parameter missing";
inline constexpr std::string_view copiedOntoItself = "File cannot be copied onto itself";
inline constexpr std::string_view fileCreationError = "File creation error";
inline constexpr std::string_view insufficientDiskSpace = "Insufficient disk space";
inline constexpr std::string_view readFault = "Read fault";
inline constexpr std::string_view filesCopied = " file(s) copied";
inline constexpr std::string_view allFilesDeleted = "All files in directory will be deleted!";
inline constexpr std::string_view areYouSure = "Are you sure (Y/N)?";
inline constexpr std::string_view notUnderstoodLine = "Line ";
inline constexpr std::string_view notUnderstood = " not understood: ";
inline constexpr std::string_view programPrefix = "rasbat: ";  // + name + batchNotFound
inline constexpr std::string_view batchNotFound = " not found";
// The batch files of a plan name their work files by the folder they are run
// in: name + isIn + host folder + runThere.
inline constexpr std::string_view isIn = " is in ";
inline constexpr std::string_view runThere = ": run rasbat in that folder";
// Batch files that start RASBAT, within one another.
inline constexpr std::string_view nestedTooDeeply =
    "Batch files nested too deeply: more than 8 RASBAT runs within one another";
// After the lock file's name: the plan's lock cannot be taken.
inline constexpr std::string_view cannotLock = " cannot be made or locked: ";
}  // namespace msg
