// The DOS status codes that the services of the layer return, the nearest
// code of a host error, and what each code means in a message.
#pragma once

#include <string_view>

namespace dos {

// ---------------------------------------------------------------- status codes
// ORDER: every code below but kSuccess has its meaning in status.cpp.
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kDiskFull = 39;
inline constexpr int kFileExists = 80;

// Maps a POSIX errno value to the nearest DOS status code.
int statusFromErrno(int error);

// What a status code that this layer returns means, in the words a message
// shows after the code ("disk full" for 39); empty for any other code.
std::string_view statusText(int status);

// The cause of a failure that gave `status`, in words: the host's own reason
// when the layer's last failure met one and mapped it to this status ("file
// too large", "read-only file system", "permission denied", "disk quota
// exceeded" besides "disk full"), else statusText(status).
std::string_view failureCause(int status);

}  // namespace dos
