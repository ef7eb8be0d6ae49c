/*
 * Runs the programs under test as child processes and hands back what they wrote, how they ended
 * and which files they left in a directory. A piped run goes through fixed stages: build the
 * environment and arguments, start the child, feed its input, drain both outputs until they close,
 * reap it, then read the directory. An interactive run keeps its child on a pseudo-terminal
 * between calls; every read adds to one growing text, which the waiting calls search. Directories
 * and the processor binding are held by objects whose destructors undo them, so they must outlive
 * the runs that use them.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device device;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A valid 8.3 name ("RT" and six digits in the DOS view): the programs see it
    // as it is, never as an alias whose number changes while other tests make
    // and remove their directories beside it.
    fs::path candidate = base / ("rt" + std::to_string(100000 + device() % 900000));
    // With an error code given, a name already taken and a real failure both come back as false,
    // and both lead to the next number; only 100 misses in a row throw.
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  // Each call here takes the error code, since an exception leaving a destructor would end the
  // test program. The permission is added while the iterator stands on a directory, before the
  // increment tries to open it.
  std::error_code error;
  // Read-only directories made by a test must not stop the removal.
  for (auto it = fs::recursive_directory_iterator(path_, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  // The iterator visits only what lies below the root, so the root gets its permission here;
  // without write permission its entries could not be removed.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

// Makes missing parent directories, so "SUB/REAL.TGA" works in an empty directory, and replaces
// the contents of an existing file.
fs::path TempDir::write(const std::string& relative, const std::string& bytes) const {
  const fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
  return target;
}

// A file that can't be opened throws, so a missing output is not mistaken for an empty one, which
// gives "".
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + (path_ / relative).string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Follows symbolic links: a link whose target is gone counts as absent.
bool TempDir::exists(const std::string& relative) const {
  return fs::exists(path_ / relative);
}

namespace {

// Maps relative names with "/" to contents. Directories and devices are left out, while a link to
// a regular file appears under the link's name with the target's bytes. A root that is no
// directory gives an empty map.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
  std::map<std::string, std::string> result;
  std::error_code error;
  if (!fs::is_directory(root, error)) return result;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    result[fs::relative(it->path(), root).generic_string()] = text.str();
  }
  return result;
}

}  // namespace

std::map<std::string, std::string> TempDir::files() const {
  return filesBelow(path_);
}

fs::path programPath(const std::string& program) {
  const char* bin = std::getenv("RAS_BIN_DIR");
  if (bin == nullptr) throw std::runtime_error("RAS_BIN_DIR is not set");
  return fs::path(bin) / program;
}

namespace {

// A bare name is one of the suite's programs; a path is taken as it is.
std::string executableFor(const std::string& program) {
  return program.find('/') == std::string::npos ? programPath(program).string() : program;
}

// What a pipe holds on Linux before a writer has to wait for the reader.
constexpr std::size_t kPipeCapacity = 65536;

// A pipe or terminal may take only part of the bytes, so the rest is offered again. An error ends
// the loop quietly: a program may exit without reading all its input.
void writeAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

// Ignores SIGPIPE for the whole test process, and leaves it so: writing to a program that has
// stopped reading then fails with an error instead of killing the test. Throws if the program
// can't be set up or spawned; otherwise the exit code is the program's own, or 128 plus the signal
// that ended it.
RunResult runProgram(const std::string& program, const std::vector<std::string>& words,
                     const RunOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string executable = executableFor(program);

  // Built from nothing, so other variables of the caller can't change a result. Later steps win:
  // the options override the inherited values and LANG, and `unset` removes even a name that the
  // options set.
  std::map<std::string, std::string> environment;
  for (const char* name : {"PATH", "HOME", "USER", "RAS_BIN_DIR", "DISPLAY", "XAUTHORITY",
                           "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment[name] = value;
  }
  environment["LANG"] = "C";
  for (const auto& [name, value] : options.environment) environment[name] = value;
  for (const auto& name : options.unset) environment.erase(name);

  // The pointers are taken only after the vector is complete, because growing it could move the
  // strings' characters.
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> argText{executable};
  argText.insert(argText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& word : argText) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Close-on-exec leaves the program only the copies made as 0, 1 and 2. If it kept the write end
  // of its own input, it would never see the end of that input.
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  const std::string directory = options.directory.string();
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so without this the program would inherit the
  // SIGPIPE setting made above. The signal mask is inherited too and is emptied for the same
  // reason.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Input that fits the pipe is in it before the program starts, so that what
  // the program finds there does not depend on how fast it runs; input held
  // back by `beforeInput`, or too large for the pipe, is sent by a thread.
  const bool sendLater = options.beforeInput || options.input.size() > kPipeCapacity;
  // Exactly 65536 bytes still take this way; one more would block here, with no reader started
  // yet.
  if (!sendLater) {
    writeAll(in[1], options.input);
    ::close(in[1]);
    // Marks the end as closed, so that the failure path below doesn't close it a second time.
    in[1] = -1;
  }

  pid_t pid = 0;
  int spawned = 0;
  // In this branch a failed setup shows as exit code 126 and a failed exec as 127, where
  // posix_spawn would report an error and lead to an exception. A program that leaves SIGXFSZ at
  // its default and exceeds the limit gives 128 plus that signal.
  if (options.fileSizeLimit > 0) {
    // posix_spawn cannot set a limit: the child sets it between fork and exec,
    // with async-signal-safe calls only.
    const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                       static_cast<rlim_t>(options.fileSizeLimit)};
    pid = ::fork();
    if (pid == 0) {
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::sigaction(s, &standard, nullptr);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0 ||
          ::chdir(directory.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(126);
      }
      ::execve(executable.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    spawned = pid < 0 ? errno : 0;
  } else {
    spawned =
        ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
  }
  // The parent's copies of the child's ends must go as well: while a write end is open here,
  // reading the outputs would never reach their end.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    if (in[1] >= 0) ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("cannot start " + executable + ": " + std::strerror(spawned));
  }

  // Sending needs its own thread: a program blocked on a full output pipe stops reading, and a
  // parent blocked on a full input pipe would then never drain it.
  std::thread feeder;
  if (sendLater) {
    feeder = std::thread([fd = in[1], input = options.input, before = options.beforeInput, pid] {
      if (before) before(pid);
      writeAll(fd, input);
      ::close(fd);
    });
  }

  // Runs on the calling thread before any output is read, so a program that fills a pipe waits
  // until it returns. The timeout starts counting only afterwards.
  if (options.whileRunning) options.whileRunning(pid);

  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    // Wakes at least every 200 ms, so the deadline is checked even when the program is silent.
    const int ready = ::poll(fds, 2, 200);
    if (ready < 0 && errno != EINTR) break;
    for (auto& fd : fds) {
      if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
      if (n > 0) {
        (fd.fd == out[0] ? result.output : result.errors)
            .append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fd.fd);
        // poll skips negative descriptors, so a closed stream is no longer reported while the
        // other one is still read.
        fd.fd = -1;
        --open;
      }
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      // Killing doesn't leave the loop: output already in the pipes is still collected until they
      // close. The exit code is then normally 128 + 9 = 137.
      killed = true;
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  // Waiting comes after draining, since a program stuck on a full pipe would never exit. The
  // feeder is joined later still: once the reader is gone, its blocked write fails and the thread
  // can end.
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (feeder.joinable()) feeder.join();
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitCode = 128 + WTERMSIG(status);
  }
  result.files = filesBelow(options.directory);
  return result;
}

namespace {

std::vector<std::string> baseEnvironment() {
  std::vector<std::string> result;
  for (const char* name : {"PATH", "HOME", "USER", "RAS_BIN_DIR"}) {
    if (const char* value = std::getenv(name)) result.push_back(std::string(name) + "=" + value);
  }
  result.push_back("LANG=C");
  result.push_back("TERM=xterm");
  return result;
}

}  // namespace

// Everything that allocates is prepared before the fork, because the child may not allocate. The
// terminal becomes the child's input, output and error, so both outputs arrive mixed in one text.
TerminalRun::TerminalRun(const std::string& program, const std::vector<std::string>& words,
                         const fs::path& directory) {
  const std::string executable = executableFor(program);
  std::vector<std::string> argText{executable};
  argText.insert(argText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& word : argText) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = baseEnvironment();
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string where = directory.string();

  const pid_t pid = ::forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(s, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execve(executable.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  pid_ = pid;
}

TerminalRun::~TerminalRun() {
  // A negative exit code means the child has not been reaped. After reaping, its number may belong
  // to another process and must not be signalled.
  if (pid_ > 0 && exitCode_ < 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

// Does at most one read of up to 4096 bytes. A timeout or a failed read, as Linux gives once the
// terminal's other side is closed, leaves the text as it was.
void TerminalRun::readAvailable(int timeoutMs) {
  pollfd wanted{master_, POLLIN, 0};
  if (::poll(&wanted, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

// Searches all output since the start, so waiting again for a text that has already appeared
// returns at once.
bool TerminalRun::waitFor(const std::string& text, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    readAvailable(20);
  }
  return true;
}

// The bytes pass through the terminal like keystrokes: with signals from keys on, "\x03"
// interrupts the program instead of reaching it as data.
void TerminalRun::type(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

// Keeps reading while it waits, so that a full terminal can't hold up the exit. On timeout it
// returns -1 and leaves the program running, so it may be called again.
int TerminalRun::finish(int timeoutMs) {
  // A child can be reaped only once, so later calls answer from the stored code.
  if (exitCode_ >= 0) return exitCode_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    readAvailable(20);
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Output written just before the exit may still be in the terminal; one more read, without
      // waiting, picks it up.
      readAvailable(0);
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
  }
}

namespace {
// On Linux the master side reports the settings the program made on its own side. A failure gives
// 0, so all three questions below answer no.
tcflag_t localFlags(int master) {
  termios settings{};
  if (::tcgetattr(master, &settings) != 0) return 0;
  return settings.c_lflag;
}
}  // namespace

bool TerminalRun::canonical() const {
  return (localFlags(master_) & ICANON) != 0;
}
bool TerminalRun::echoing() const {
  return (localFlags(master_) & ECHO) != 0;
}
bool TerminalRun::signalsFromKeys() const {
  return (localFlags(master_) & ISIG) != 0;
}

// Binds the calling thread to the first processor it may use; programs it starts afterwards
// inherit that. The destructor must run on the same thread to restore the old set, and does
// nothing if that set could not be read.
OneProcessor::OneProcessor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) previous_.push_back(cpu);
  }
  if (previous_.empty()) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(previous_.front(), &one);
  ::sched_setaffinity(0, sizeof one, &one);
}

OneProcessor::~OneProcessor() {
  if (previous_.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : previous_) CPU_SET(cpu, &set);
  ::sched_setaffinity(0, sizeof set, &set);
}

// Expects bare "\n": "a\nb" becomes "a\r\nb", but an existing "\r\n" would become "\r\r\n".
std::string crlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

// Unlike TempDir::read, a file that can't be opened gives "" instead of an exception.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A letter and seven digits make eight characters, the most a DOS base name holds. Here only a
// taken name leads to another try; other errors throw at once. The shared directory above stays
// when this one is removed.
ShortNameDir::ShortNameDir(const std::string& root, char letter) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / root;
  std::filesystem::create_directories(base);
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        base / (std::string(1, letter) + std::to_string(1000000 + device() % 9000000));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a work directory below " + base.string());
}

ShortNameDir::~ShortNameDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

// Only "\r\n" ends a line; a lone "\n" stays inside it. "a\r\n\r\nb\r\n" gives "a", "" and "b":
// the empty middle line counts, but nothing is added after the last end.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return result;
}

// Runs of white space separate words, so there are no empty ones, and a blank line gives an empty
// list.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

}  // namespace testing_support
