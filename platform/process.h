// Starting programs, standing in for the DOS load-and-execute service.
//
// A program is started directly (never through a shell) with its words as
// argv[1] onwards. It shares the console and the keyboard with the caller
// unless its standard output is sent to NUL. While it runs, an interrupt
// (SIGINT) reaches the program: one typed at the terminal reaches it on its
// own, one sent to the caller alone is passed on. The caller survives either
// and learns that it happened, so that it can ask its own question.
// Termination requests (SIGTERM, SIGHUP) are passed on the same way.
// A program started here ends with its caller: when the caller ends in any
// way (kill -9 included), the program receives a termination request, so it
// never runs on beside a later run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The host directory that holds the running program's executable ("/opt/ras/bin").
std::string programDirectory();

// Looks in the host directory for an executable regular file named `name`:
// the exact name first, then one whose name differs only in letter case (on
// Windows also with ".exe" or ".com" added). Gives its host path. False when
// there is none.
bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath);

// findExecutable for the directory and last component of a host path.
bool findExecutableAt(const std::string& hostPath, std::string& found);

// findExecutable in each directory of the PATH variable in turn (an empty
// entry stands for the current directory, as for POSIX shells; on Windows the
// current directory comes first, as for its command interpreter).
bool findOnSearchPath(std::string_view name, std::string& hostPath);

struct ProgramResult {
  int exitCode = 0;          // 0..255; 128 + signal number when a signal ended it
  bool breakSeen = false;    // an interrupt arrived while it ran
  bool termination = false;  // a termination request arrived while it ran
};

// Starts the program at `hostPath` with `words` and waits for it to end. The
// console is flushed first. Returns a DOS status: 0 when the program ran (its
// outcome in `result`), 2 when there is no such file, 5 when it cannot be
// executed, 8 when no process can be made.
int execProgram(const std::string& hostPath, const std::vector<std::string>& words,
                bool outputToNul, ProgramResult& result);

// ---------------------------------------------------------------- programs side by side
// Programs that run at the same time as their caller, each with its standard
// output collected through a pipe instead of written to the console; their
// standard input and error stay the caller's. Used by the batch interpreter to
// run independent parts of a batch file at once.
//
// While a collected run is open (beginCollectedRun to endCollectedRun), an
// interrupt (SIGINT) or a termination request (SIGTERM, SIGHUP) is noted for
// the caller, who learns of it with takeCollectedSignals, and passed on to
// every collected program that runs, unless it was typed at the terminal and
// so reached them already. The caller is not ended by them.
struct CollectedProgram {
  int pid = 0;         // the platform's own
  int pipe = -1;       // the platform's own
  std::string output;  // what the program wrote and the caller has not taken yet
  bool ended = false;
  int exitCode = 0;  // once ended: 0..255, or 128 + the number of the signal that ended it
};

void beginCollectedRun();
void endCollectedRun();

// Starts the program with its output collected. Statuses as for execProgram.
int startCollected(const std::string& hostPath, const std::vector<std::string>& words,
                   CollectedProgram& program);

// Waits until one of the programs wrote or ended, at most timeoutMs (also less
// when a signal arrives), and collects every program's output that arrived.
// A program has ended once its output is closed and the process has ended.
void waitForCollected(const std::vector<CollectedProgram*>& programs, int timeoutMs);

// Sends an interrupt (or, with `terminate`, a termination request) to every
// collected program of the list that has not ended.
void signalCollected(const std::vector<CollectedProgram*>& programs, bool terminate);

// The signals noted since the last call, cleared by the call.
struct CollectedSignals {
  bool breakSeen = false;
  bool termination = false;
};
CollectedSignals takeCollectedSignals();

// The number of processors this process may run on (at least 1).
int usableProcessorCount();

// True where the host's own command interpreter runs the batch files the
// planner writes (Windows: cmd.exe finds DJPEG and CJPEG on PATH); false where
// only rasbat runs them (POSIX).
bool hostRunsBatchFiles();

// The running program's own executable, as a host path.
std::string programPath();

}  // namespace dos
