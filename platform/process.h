// Starting programs, standing in for the DOS load-and-execute service.
//
// A program is started directly (never through a shell) with its words as
// argv[1] onwards. It shares the console and the keyboard with the caller
// unless its standard output is sent to NUL. While it runs, an interrupt
// (SIGINT) reaches the program: one typed at the terminal reaches it on its
// own, one sent to the caller alone is passed on. The caller survives either
// and learns that it happened, so that it can ask its own question.
// Termination requests (SIGTERM, SIGHUP) are passed on the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The host directory that holds the running program's executable ("/opt/ras/bin").
std::string programDirectory();

// Looks in the host directory for an executable regular file named `name`:
// the exact name first, then one whose name differs only in letter case.
// Gives its host path. False when there is none.
bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath);

// findExecutable in each directory of the PATH variable in turn (an empty
// entry stands for the current directory, as for POSIX shells).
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

}  // namespace dos
