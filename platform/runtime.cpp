// The run of a program: start-up, termination signals, the exit-handler chain,
// the break flag, command-line words, environment and memory.
//
// How a run ends. Every end goes through finishRun: the exit handlers (newest
// first, each once), then the pending temp files are removed and the terminal
// restored. exitProgram does this and ends the process; a return from main
// reaches it through atexit.
//
// Termination signals (SIGTERM, SIGHUP, SIGPIPE, and SIGINT until the break
// flag is enabled) only note the request in the handler. The program ends at
// the next service of the layer it calls (every service checks; a blocking
// read or write is interrupted and checks too), so the exit handlers run in the
// program's own context, never inside a signal handler. Should the program not
// reach a service within kGraceSeconds, or a second request arrive, the handler
// ends the run itself with what is safe there: pending temp files removed,
// terminal restored, _exit(20).
#include "platform/runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/terminal.h"

namespace dos {

namespace {

constexpr unsigned kGraceSeconds = 3;

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t breakEnabled = 0;
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t ending = 0;  // finishRun has begun

// Everything below is plain static data: it must outlive the static
// destructors, which run before the atexit hook when main returns.
constexpr int kMostExitHandlers = 64;
ExitHandler exitHandlers[kMostExitHandlers];
int exitHandlerCount = 0;
int exitCode = 0;
bool exitCodeSet = false;

struct TempSlot {
  volatile std::sig_atomic_t used;
  char dosName[260];
  char hostPath[4096];
  int lockHandle;
  std::uint64_t device;
  std::uint64_t inode;
};
constexpr int kMostTemps = 16;
TempSlot tempSlots[kMostTemps];

// Async-signal-safe. A name that no longer holds the file this run made
// (another run's by now) is left alone; the lock goes only with the file.
void removeTemps() {
  for (TempSlot& slot : tempSlots) {
    if (slot.used != 0) {
      struct stat st {};
      if (::stat(slot.hostPath, &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == slot.device &&
          static_cast<std::uint64_t>(st.st_ino) == slot.inode) {
        ::unlink(slot.hostPath);
      }
      if (slot.lockHandle >= 0) ::close(slot.lockHandle);
      slot.used = 0;
    }
  }
}

// Async-signal-safe.
[[noreturn]] void endAtOnce() {
  removeTemps();
  terminal::restore();
  ::_exit(kExitFailure);
}

extern "C" void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  if (signal == SIGINT && breakEnabled != 0) {
    breakFlag = 1;
  } else if (terminationSignal != 0) {
    endAtOnce();
  } else {
    terminationSignal = signal;
    ::alarm(kGraceSeconds);
  }
  errno = savedErrno;
}

extern "C" void onGraceEnd(int) {
  if (terminationSignal != 0) endAtOnce();
}

void finishRun() {
  ending = 1;
  while (exitHandlerCount > 0) {
    const ExitHandler handler = exitHandlers[--exitHandlerCount];
    handler();  // may itself end the program; the rest of the chain still runs
  }
  removeTemps();
  terminal::restore();
  terminal::forget();
  std::fflush(nullptr);
}

void atProgramEnd() {
  if (ending != 0) return;
  finishRun();
  if (exitCodeSet) std::_Exit(exitCode);
}

void installTerminationHandling() {
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM}) sigaddset(&action.sa_mask, s);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns and checks
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction previous {};
    // A signal ignored when the program started (nohup, a background job of a
    // script) stays ignored.
    if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  struct sigaction grace = action;
  grace.sa_handler = onGraceEnd;
  ::sigaction(SIGALRM, &grace, nullptr);
  // A write beyond the file-size limit (ulimit -f) then fails with EFBIG and
  // is reported like a full disk, instead of killing the program mid-file.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

struct Startup {
  Startup() {
    installTerminationHandling();
    std::atexit(atProgramEnd);
    // A program run by a person has its keyboard set up at once, so that keys
    // typed while it works are not echoed. Otherwise (output captured, as
    // under a test runner) the terminal is touched only when keys are read.
    if (::isatty(1) != 0) terminal::setUp();
  }
} startup;

}  // namespace

// ---------------------------------------------------------------- internal

namespace internal {

void checkTermination() {
  if (terminationSignal != 0 && ending == 0) exitProgram(kExitFailure);
}

bool registerTemp(std::string_view dosName, const TempFile& file) {
  if (dosName.size() >= sizeof tempSlots[0].dosName ||
      file.hostPath.size() >= sizeof tempSlots[0].hostPath) {
    return false;
  }
  for (TempSlot& slot : tempSlots) {
    if (slot.used != 0) continue;
    std::memcpy(slot.dosName, dosName.data(), dosName.size());
    slot.dosName[dosName.size()] = 0;
    std::memcpy(slot.hostPath, file.hostPath.c_str(), file.hostPath.size() + 1);
    slot.lockHandle = file.lockHandle;
    slot.device = file.device;
    slot.inode = file.inode;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return true;
  }
  return false;
}

namespace {
TempSlot* slotOf(std::string_view dosName) {
  for (TempSlot& slot : tempSlots) {
    if (slot.used != 0 && dosName == slot.dosName) return &slot;
  }
  return nullptr;
}
}  // namespace

bool registeredTemp(std::string_view dosName, TempFile& file) {
  const TempSlot* slot = slotOf(dosName);
  if (slot == nullptr) return false;
  file.hostPath = slot->hostPath;
  file.lockHandle = slot->lockHandle;
  file.device = slot->device;
  file.inode = slot->inode;
  return true;
}

void forgetTemp(std::string_view dosName) {
  TempSlot* slot = slotOf(dosName);
  if (slot == nullptr) return;
  const int lockHandle = slot->lockHandle;
  slot->used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (lockHandle >= 0) fileOperations().close(lockHandle);
}

}  // namespace internal

// ---------------------------------------------------------------- exit chain

void addExitHandler(ExitHandler handler) {
  if (exitHandlerCount < kMostExitHandlers) exitHandlers[exitHandlerCount++] = handler;
}

void setExitCode(int code) {
  exitCode = code;
  exitCodeSet = true;
}

namespace {
EndOfRun endOfRunHook = nullptr;
}

void setEndOfRun(EndOfRun endOfRun) {
  endOfRunHook = endOfRun;
}

void exitProgram(int code) {
  setExitCode(code);
  finishRun();
  if (endOfRunHook != nullptr) {
    ending = 0;  // the harness runs the routines again, to the same end
    exitCodeSet = false;
    endOfRunHook(exitCode);
  }
  std::_Exit(exitCode);
}

// ---------------------------------------------------------------- break

void enableBreakFlag() {
  breakEnabled = 1;
}

bool breakRequested() {
  internal::checkTermination();
  return breakFlag != 0;
}

void clearBreakFlag() {
  breakFlag = 0;
}

// ---------------------------------------------------------------- command line

std::vector<std::string> commandWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    bool hostPath = false;
    if (word.size() > 1 && word[0] == '/') {
      const std::size_t slash = word.find('/', 1);
      FileStatus st;
      hostPath = slash != std::string::npos || fileOperations().lstat(word.c_str(), st) == 0;
    }
    words.push_back(hostPath ? dosPathOfHost(word) : word);
  }
  return words;
}

std::string environmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value != nullptr ? value : "";
}

void setEnvironmentValue(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

std::uint32_t largestFreeBlock() {
  return fileOperations().largestFreeBlock();
}

}  // namespace dos
