// The run of a program: start-up, termination signals, the exit-handler chain,
// the break flag, command-line words, environment and memory.
//
// How a run ends. Every end goes through finishRun: the exit handlers (newest
// first, each once), then the pending temp files are removed and the terminal
// restored. exitProgram does this and ends the process; a return from main
// reaches it through atexit.
//
// Termination requests (on POSIX the signals SIGTERM, SIGHUP, SIGPIPE, and
// SIGINT until the break flag is enabled; on Windows Ctrl-C, Ctrl-Break and
// the console's closing; runtime_posix.cpp and runtime_win32.cpp) only note
// the request in the handler. The program ends at
// the next service of the layer it calls (every service checks; a blocking
// read or write is interrupted and checks too), so the exit handlers run in the
// program's own context, never inside a signal handler. Should the program not
// reach a service within kGraceSeconds, or a second request arrive, the handler
// ends the run itself with what is safe there: pending temp files removed,
// terminal restored, exit code 20.
#include "platform/runtime.h"

#include <algorithm>
#include <atomic>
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
      internal::removeTempAtOnce(slot.hostPath, slot.device, slot.inode, slot.lockHandle);
      slot.used = 0;
    }
  }
}

// Async-signal-safe.
[[noreturn]] void endAtOnce() {
  removeTemps();
  terminal::restore();
  std::_Exit(kExitFailure);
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

struct Startup {
  Startup() {
    internal::installTerminationHandling();
    std::atexit(atProgramEnd);
    // A program run by a person has its keyboard set up at once, so that keys
    // typed while it works are not echoed. Otherwise (output captured, as
    // under a test runner) the terminal is touched only when keys are read.
    if (internal::outputIsTerminal()) terminal::setUp();
  }
} startup;

}  // namespace

// ---------------------------------------------------------------- internal

namespace internal {

bool noteEndRequest(bool interrupt) {
  if (interrupt && breakEnabled != 0) {
    breakFlag = 1;
    return false;
  }
  if (terminationSignal != 0) endAtOnce();
  terminationSignal = 1;
  return true;
}

void graceEnded() {
  if (terminationSignal != 0) endAtOnce();
}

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

std::uint32_t largestFreeBlock() {
  return fileOperations().largestFreeBlock();
}

}  // namespace dos
