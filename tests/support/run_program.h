// Runs one of the suite's programs as a process in a directory of its own and
// reports what it did: the exit code, the exact bytes of its standard output and
// the files it left behind.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// A fresh temporary directory, removed (with everything in it) when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file (parent directories created) relative to the directory.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Every regular file below the directory, by relative path ("sub/A.TXT").
  std::map<std::string, std::string> files() const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file (empty when it cannot be read), and a file made of
// bytes (replaced when it exists).
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// A fresh directory $TMPDIR/ROOT/Xnnnnnnn (X the given letter), removed with
// everything in it when destroyed. Batch files hold full DOS names, so a run's
// directory must keep its DOS name from planning to the end of the run: a path
// of 8.3 names does, where other names get aliases numbered among neighbours
// that other tests create and remove.
class ShortNameDir {
 public:
  ShortNameDir(const std::string& root, char letter);
  ~ShortNameDir();
  ShortNameDir(const ShortNameDir&) = delete;
  ShortNameDir& operator=(const ShortNameDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunOptions {
  std::filesystem::path directory;                 // working directory (required)
  std::string input;                               // bytes on standard input
  std::map<std::string, std::string> environment;  // set (added to a small base)
  std::vector<std::string> unset;                  // removed from the environment
  int timeoutSeconds = 120;
  // The file-size limit of the program (RLIMIT_FSIZE, in bytes, as `ulimit -f`
  // sets it in 1024-byte blocks); 0 leaves the limit as it is. SIGXFSZ starts
  // at its default, which ends the program, unless the program ignores it.
  long long fileSizeLimit = 0;
  // Called with the child's pid once it runs (to send signals, say).
  std::function<void(int pid)> whileRunning;
  // Called with the child's pid on a thread of its own before the input is
  // sent (to hold keys back until the program asks for them, say).
  std::function<void(int pid)> beforeInput;
};

struct RunResult {
  int exitCode = -1;                         // the exit code, or 128 + signal when killed
  std::string output;                        // standard output, byte for byte
  std::string errors;                        // standard error
  std::map<std::string, std::string> files;  // files left in the directory
};

// Path of a program of the suite ("rasplan" -> <build>/bin/rasplan).
std::filesystem::path programPath(const std::string& program);

// Runs the program with the words. The environment is the caller's with PATH,
// HOME and LANG, then options.environment applied and options.unset removed;
// TEMP and TMP are unset unless given.
RunResult runProgram(const std::string& program, const std::vector<std::string>& words,
                     const RunOptions& options);

// While it lives, this process and every program it starts run on one
// processor only (the first it could run on), so that what a program counts
// by the processors it may use (rasplan's disk estimate) is the same on every
// machine. The processors are given back when it ends.
class OneProcessor {
 public:
  OneProcessor();
  ~OneProcessor();
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
  std::vector<int> previous_;  // the processors this process could run on
};

// Text with each "\n" turned into "\r\n" (for writing expected console output).
std::string crlf(const std::string& text);

// A program run on a pseudo-terminal of its own, which is its controlling
// terminal with the program in the foreground: what a person at a terminal
// would see and type. Standard input, output and error all use the terminal.
class TerminalRun {
 public:
  TerminalRun(const std::string& program, const std::vector<std::string>& words,
              const std::filesystem::path& directory);
  ~TerminalRun();  // ends a program that still runs
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  int pid() const { return pid_; }
  // Waits until the output so far contains `text`; false after the timeout.
  bool waitFor(const std::string& text, int timeoutMs = 10000);
  // Sends bytes as if typed (Ctrl-C is "\x03", the Up key "\x1b[A").
  void type(const std::string& bytes);
  // Waits for the end and gives the exit code (128 + signal when killed, -1
  // after the timeout).
  int finish(int timeoutMs = 20000);
  // Everything the program wrote so far, as the terminal passed it on.
  const std::string& output() const { return output_; }
  // The terminal's line settings now: the c_lflag bits ICANON, ECHO and ISIG.
  bool canonical() const;
  bool echoing() const;
  bool signalsFromKeys() const;

 private:
  void readAvailable(int timeoutMs);
  int master_ = -1;
  int pid_ = -1;
  int exitCode_ = -1;
  std::string output_;
};

// The lines of a text whose lines end in CR LF (the suite's console and
// scripts), without their ends.
std::vector<std::string> lines(const std::string& text);
// The words of a line, split at blanks.
std::vector<std::string> words(const std::string& line);

}  // namespace testing_support
