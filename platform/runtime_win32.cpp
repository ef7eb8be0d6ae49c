// The run of a program on Windows: Ctrl-C, Ctrl-Break and the console's
// closing, the command-line words and the environment; the rest of the run
// is runtime.cpp's.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <io.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/internal_win32.h"
#include "platform/runtime.h"

namespace dos {

namespace {

// Runs on a thread of its own, which the system starts for each event: a
// first request waits out the grace time there.
BOOL WINAPI onConsoleEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (internal::noteEndRequest(interrupt)) {
    ::Sleep(internal::kGraceSeconds * 1000);
    internal::graceEnded();
  }
  return TRUE;
}

}  // namespace

namespace internal {

void installTerminationHandling() {
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  // No dialog of the system's for a failure: the program's own message is
  // the one the batch file shows.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

// A name that no longer holds the file this run made (another run's by now)
// is left alone; the lock goes only with the file.
void removeTempAtOnce(const char* hostPath, std::uint64_t device, std::uint64_t inode,
                      int lockHandle) {
  const HANDLE file = ::CreateFileW(wideOf(hostPath).c_str(), FILE_READ_ATTRIBUTES | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file, &info) && info.dwVolumeSerialNumber == device &&
        ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == inode) {
      FILE_DISPOSITION_INFO gone{TRUE};
      ::SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
    }
    ::CloseHandle(file);
  }
  if (lockHandle >= 0) ::_close(lockHandle);
}

bool outputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

long processNumber() {
  return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace internal

// The words as the command line holds them, in UTF-8 (argv is in the ANSI
// code page): on Windows every word already is a DOS name or an option.
std::vector<std::string> commandWords(int argc, char** argv) {
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
  }
  for (int i = 1; i < count; ++i) words.push_back(internal::utf8Of(wide[i]));
  ::LocalFree(wide);
  return words;
}

std::string environmentValue(std::string_view name) {
  const std::wstring wideName = internal::wideOf(name);
  const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return internal::utf8Of(value);
}

void setEnvironmentValue(std::string_view name, std::string_view value) {
  ::SetEnvironmentVariableW(internal::wideOf(name).c_str(), internal::wideOf(value).c_str());
}

}  // namespace dos
