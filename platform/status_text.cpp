// The meanings of the status codes the DOS layer returns, as messages show
// them after the code: "Error #39 writing batch file (disk full)".
//
// ORDER: one row per constant of the status codes in files.h; a code added there
// gets its row here, or it is shown without a meaning.
#include "platform/files.h"

namespace dos {

namespace {

struct StatusMeaning {
  int status;
  std::string_view text;
};

constexpr StatusMeaning kMeanings[] = {
    {kInvalidFunction, "invalid function"},
    {kFileNotFound, "file not found"},
    {kPathNotFound, "path not found"},
    {kTooManyOpenFiles, "too many open files"},
    {kAccessDenied, "access denied"},
    {kInvalidHandle, "invalid handle"},
    {kNotEnoughMemory, "not enough memory"},
    {kInvalidDrive, "invalid drive"},
    {kNotSameDevice, "not the same device"},
    {kNoMoreFiles, "no more files"},
    {kWriteFault, "write fault"},
    {kReadFault, "read fault"},
    {kGeneralFailure, "general failure"},
    {kDiskFull, "disk full"},
    {kFileExists, "file exists"},
};

}  // namespace

std::string_view statusText(int status) {
  for (const StatusMeaning& meaning : kMeanings) {
    if (meaning.status == status) return meaning.text;
  }
  return {};
}

}  // namespace dos
