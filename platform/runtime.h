// The run of a program: its command-line words and environment, the memory
// check, the exit-handler chain, termination requests and the break flag.
//
// Every service of the layer checks for a termination request (SIGTERM,
// SIGHUP, SIGPIPE, SIGINT before enableBreakFlag): the run then ends there
// with exit code 20, through the exit handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ---------------------------------------------------------------- command line and environment
// The program's command-line words in DOS form (argv[1] onwards): a word that
// begins with "/" and either contains a further "/" or names an existing host
// entry from the root is a host path and is handed over as its DOS full path;
// every other word stays exactly as typed.
std::vector<std::string> commandWords(int argc, char** argv);

// The value of an environment variable, empty when unset.
std::string environmentValue(std::string_view name);
// Sets an environment variable for this program and the programs it starts.
void setEnvironmentValue(std::string_view name, std::string_view value);

// ---------------------------------------------------------------- memory
// Size in bytes of the largest block the program may take from its heap.
std::uint32_t largestFreeBlock();

// ---------------------------------------------------------------- program end
// The exit code of a failed run, the one code every batch line tests with
// "IF ERRORLEVEL 20" (a fatal error, a refused overwrite, a termination
// request).
inline constexpr int kExitFailure = 20;

using ExitHandler = void (*)();
// Puts a handler in front of the exit chain. Handlers run once each, newest
// first, at every end of the program: exitProgram, a fatal error, a return from
// main, and the termination signals. A signal only notes the request; the run
// ends (exit code 20) at the next service of this layer, so the handlers run in
// the program's own context. A program that calls no service for 3 seconds
// after the request, or a second request, is ended from the signal handler:
// pending temp files removed and the terminal restored, but no exit handlers.
void addExitHandler(ExitHandler handler);
// Changes the exit code of an end in progress (used by exit handlers).
void setExitCode(int code);
// Runs the exit chain, removes pending temp files, restores the keyboard and
// ends the program with the exit code (as changed by the handlers). A return
// from main runs the same end (a code set by a handler then wins).
[[noreturn]] void exitProgram(int code);

// For a harness that runs a program's routines inside a process of its own (a
// fuzz target): called by exitProgram with the exit code, after the exit chain
// has run and the pending temp files are removed, in place of ending the
// process. It must not return (it throws to the harness). nullptr: the process
// ends, as in every program.
using EndOfRun = void (*)(int code);
void setEndOfRun(EndOfRun endOfRun);

// ---------------------------------------------------------------- break
// Standing in for the Ctrl-Break interrupt: once enabled, SIGINT only sets the
// break flag. Before that, SIGINT ends the program like SIGTERM.
void enableBreakFlag();
bool breakRequested();
void clearBreakFlag();

}  // namespace dos
