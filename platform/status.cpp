// The DOS status codes: the nearest code of a host error, and the meanings of
// the codes the layer returns, as messages show them after the code: "Error
// #39 writing batch file (disk full)".
//
// ORDER: one row of kMeanings per constant of the status codes in status.h; a
// code added there gets its row here, or it is shown without a meaning.
#include "platform/status.h"

#include <cerrno>

namespace dos {

namespace {

// The last host error that statusFromErrno mapped, and the status it gave.
int lastError = 0;
int lastErrorStatus = kSuccess;

int nearestStatus(int error) {
  switch (error) {
    case 0:
      return kSuccess;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case EEXIST:
      return kFileExists;
    case EINVAL:
    case ESPIPE:
      return kInvalidFunction;
    default:
      return kGeneralFailure;
  }
}

// The host's reasons that say more than the status they map to.
struct HostCause {
  int error;
  std::string_view text;
};

constexpr HostCause kHostCauses[] = {
    {ENOSPC, "disk full"},
#ifdef EDQUOT  // a quota is no error of every host
    {EDQUOT, "disk quota exceeded"},
#endif
    {EFBIG, "file too large"},       {EACCES, "permission denied"},
    {EPERM, "permission denied"},    {EROFS, "read-only file system"},
    {EISDIR, "is a directory"},      {EIO, "input/output error"},
};

}  // namespace

int statusFromErrno(int error) {
  const int status = nearestStatus(error);
  lastError = error;
  lastErrorStatus = status;
  return status;
}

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

std::string_view failureCause(int status) {
  if (status != kSuccess && status == lastErrorStatus) {
    for (const HostCause& cause : kHostCauses) {
      if (cause.error == lastError) return cause.text;
    }
  }
  return statusText(status);
}

}  // namespace dos
