// Starting programs on Windows, over CreateProcessW (never a command
// interpreter); see process.h. A program started here shares the console, so
// a Ctrl-C or Ctrl-Break typed there reaches it on its own; the caller only
// notes it. A termination request for programs side by side ends them
// (TerminateProcess): the next run removes what they left. Every program
// started here is in a job that ends with the caller (kill on job close), so
// it never runs on beside a later run.
#include "platform/process.h"

#include <map>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/internal_win32.h"
#include "platform/runtime.h"

namespace dos {

namespace {

using internal::wideOf;

bool isExecutableFile(const std::string& path) {
  FileStatus st;
  return fileOperations().stat(path.c_str(), st) == 0 && st.regular &&
         fileOperations().mayExecute(path.c_str()) == 0;
}

// One word as the C run time's parser of the command line takes it back:
// in double quotes when it holds a blank, a tab or a quote, backslashes
// before a quote doubled.
void appendQuoted(std::wstring& line, const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) {
    line += word;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring commandLineOf(const std::string& hostPath, const std::vector<std::string>& words) {
  std::wstring line;
  appendQuoted(line, wideOf(hostPath));
  for (const std::string& word : words) {
    line += L' ';
    appendQuoted(line, wideOf(word));
  }
  return line;
}

int startStatus(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND   ? kFileNotFound
         : error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ? kNotEnoughMemory
                                                                          : kAccessDenied;
}

// The job of the programs this process starts: the system ends them when the
// last handle of the job, this process's, goes. nullptr when the system has
// no such jobs.
HANDLE childJob() {
  static const HANDLE job = [] {
    const HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

// Starts the program with the given standard output (inherited), the
// caller's standard input and error.
int start(const std::string& hostPath, const std::vector<std::string>& words, HANDLE output,
          PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = commandLineOf(hostPath, words);
  // Suspended until it is in the job, so that nothing it starts escapes it.
  if (!::CreateProcessW(wideOf(hostPath).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &process)) {
    return startStatus(::GetLastError());
  }
  if (const HANDLE job = childJob(); job != nullptr)
    ::AssignProcessToJobObject(job, process.hProcess);
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  return kSuccess;
}

volatile LONG sawBreak = 0;
volatile LONG sawTermination = 0;

BOOL WINAPI onEventWhileChildRuns(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    sawBreak = 1;
  } else {
    sawTermination = 1;
  }
  return TRUE;
}

int exitCodeOf(HANDLE process) {
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  return static_cast<int>(code & 0xFF);
}

}  // namespace

bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
  const std::string prefix =
      internal::joinHost(std::string(directory.empty() ? "." : directory), "");
  for (const char* extension : {"", ".exe", ".com"}) {
    const std::string candidate = prefix + std::string(name) + extension;
    if (isExecutableFile(candidate)) {
      hostPath = candidate;
      return true;
    }
  }
  return false;
}

bool findOnSearchPath(std::string_view name, std::string& hostPath) {
  if (findExecutable(internal::hostCurrentDirectory(), name, hostPath)) return true;
  std::string rest = environmentValue("PATH");
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  std::string_view left = rest;
  while (!left.empty()) {
    const std::size_t semicolon = left.find(';');
    const std::string_view directory = left.substr(0, semicolon);
    if (!directory.empty() && findExecutable(directory, name, hostPath)) return true;
    if (semicolon == std::string_view::npos) break;
    left.remove_prefix(semicolon + 1);
  }
  return false;
}

int execProgram(const std::string& hostPath, const std::vector<std::string>& words,
                bool outputToNul, ProgramResult& result) {
  result = ProgramResult{};
  flushConsole();
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (outputToNul) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                        OPEN_EXISTING, 0, nullptr);
    output = nul;
  }
  sawBreak = 0;
  sawTermination = 0;
  ::SetConsoleCtrlHandler(onEventWhileChildRuns, TRUE);
  PROCESS_INFORMATION process{};
  const int status = start(hostPath, words, output, process);
  if (nul != INVALID_HANDLE_VALUE) ::CloseHandle(nul);
  if (status == kSuccess) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    result.exitCode = exitCodeOf(process.hProcess);
    ::CloseHandle(process.hProcess);
  }
  ::SetConsoleCtrlHandler(onEventWhileChildRuns, FALSE);
  result.breakSeen = sawBreak != 0;
  result.termination = sawTermination != 0;
  return status;
}

// ---------------------------------------------------------------- programs side by side

namespace {

// The handles of the collected programs, by the pid the platform gave them.
struct Collected {
  HANDLE process = nullptr;
  HANDLE pipe = nullptr;
};
std::map<int, Collected>& collectedHandles() {
  static auto* handles = new std::map<int, Collected>;
  return *handles;
}

volatile LONG collectedBreak = 0;
volatile LONG collectedTermination = 0;

BOOL WINAPI onEventWhileCollecting(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    collectedBreak = 1;
  } else {
    collectedTermination = 1;
  }
  return TRUE;
}

// Reads what the pipe holds; at its end (the program closed its output,
// normally by ending) the program's end is collected. True when anything
// happened.
bool drainCollected(CollectedProgram& program) {
  Collected& handles = collectedHandles()[program.pid];
  bool happened = false;
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(handles.pipe, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) return happened;
    char buffer[4096];
    DWORD read = 0;
    if (!::ReadFile(handles.pipe, buffer, available < sizeof buffer ? available : sizeof buffer,
                    &read, nullptr)) {
      break;
    }
    program.output.append(buffer, read);
    happened = true;
  }
  ::CloseHandle(handles.pipe);
  program.pipe = -1;
  ::WaitForSingleObject(handles.process, INFINITE);
  program.exitCode = exitCodeOf(handles.process);
  ::CloseHandle(handles.process);
  collectedHandles().erase(program.pid);
  program.ended = true;
  return true;
}

}  // namespace

void beginCollectedRun() {
  collectedBreak = 0;
  collectedTermination = 0;
  ::SetConsoleCtrlHandler(onEventWhileCollecting, TRUE);
}

void endCollectedRun() {
  ::SetConsoleCtrlHandler(onEventWhileCollecting, FALSE);
}

int startCollected(const std::string& hostPath, const std::vector<std::string>& words,
                   CollectedProgram& program) {
  program = CollectedProgram{};
  flushConsole();
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return kTooManyOpenFiles;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION process{};
  const int status = start(hostPath, words, writeEnd, process);
  ::CloseHandle(writeEnd);
  if (status != kSuccess) {
    ::CloseHandle(readEnd);
    return status;
  }
  program.pid = static_cast<int>(process.dwProcessId);
  program.pipe = 0;
  collectedHandles()[program.pid] = {process.hProcess, readEnd};
  return kSuccess;
}

void waitForCollected(const std::vector<CollectedProgram*>& programs, int timeoutMs) {
  const DWORD started = ::GetTickCount();
  for (;;) {
    bool running = false, happened = false;
    for (CollectedProgram* program : programs) {
      if (program->ended || program->pipe < 0) continue;
      running = true;
      happened = drainCollected(*program) || happened;
    }
    if (!running || happened || collectedBreak != 0 || collectedTermination != 0) return;
    if (timeoutMs >= 0 && ::GetTickCount() - started >= static_cast<DWORD>(timeoutMs)) return;
    ::Sleep(2);
  }
}

void signalCollected(const std::vector<CollectedProgram*>& programs, bool terminate) {
  for (const CollectedProgram* program : programs) {
    if (program->ended) continue;
    const auto found = collectedHandles().find(program->pid);
    // An interrupt typed at the console reached the programs already; one
    // that must be passed on, and a termination request, end them.
    if (found != collectedHandles().end() && (terminate || collectedBreak == 0)) {
      ::TerminateProcess(found->second.process, kExitFailure);
    }
  }
}

CollectedSignals takeCollectedSignals() {
  CollectedSignals seen;
  seen.breakSeen = collectedBreak != 0;
  seen.termination = collectedTermination != 0;
  collectedBreak = 0;
  collectedTermination = 0;
  return seen;
}

int usableProcessorCount() {
  DWORD_PTR processMask = 0, systemMask = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask)) return 1;
  int count = 0;
  for (; processMask != 0; processMask &= processMask - 1) ++count;
  return count > 0 ? count : 1;
}

bool hostRunsBatchFiles() {
  return true;
}

std::string programPath() {
  wchar_t buffer[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 32768);
  return length > 0 && length < 32768 ? internal::hostPathOf(std::wstring_view(buffer, length))
                                      : std::string();
}

}  // namespace dos
