// Starting programs on POSIX: a child made by fork that sets itself up and
// executes the program (no shell in between); see process.h.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "platform/console.h"
#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/internal.h"

extern char** environ;

namespace dos {

namespace {

bool isExecutableFile(const std::string& path) {
  FileStatus st;
  return fileOperations().stat(path.c_str(), st) == 0 && st.regular &&
         fileOperations().mayExecute(path.c_str()) == 0;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upperCase(a) == upperCase(b);
}

// The running child, for the signal handler; 0 when none runs.
volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t sawBreak = 0;
volatile sig_atomic_t sawTermination = 0;

// A signal typed at the terminal (si_code SI_KERNEL) went to the whole
// foreground process group, the child included; one sent to this process
// alone is passed on, so that the child sees every interrupt exactly once.
extern "C" void onSignalWhileChildRuns(int signal, siginfo_t* info, void*) {
  if (signal == SIGINT) {
    sawBreak = 1;
  } else {
    sawTermination = 1;
  }
  const bool fromTerminal = info != nullptr && info->si_code == SI_KERNEL;
  if (!fromTerminal && childPid > 0) ::kill(static_cast<pid_t>(childPid), signal);
}

constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t passedSignals() {
  sigset_t passed;
  sigemptyset(&passed);
  for (int s : kPassedSignals) sigaddset(&passed, s);
  return passed;
}

// A program's words as execve takes them (the path as argv[0]), and what
// every program starts with: default handling of the signals this process
// catches, nothing blocked, and its standard output sent to NUL or to a
// given handle when asked.
struct SpawnRequest {
  std::string path;
  std::vector<std::string> text;
  std::vector<char*> argv;
  bool outputToNul = false;
  int outputHandle = -1;

  SpawnRequest(const std::string& hostPath, const std::vector<std::string>& words)
      : path(hostPath), text{hostPath} {
    text.insert(text.end(), words.begin(), words.end());
    for (auto& word : text) argv.push_back(word.data());
    argv.push_back(nullptr);
  }
};

// In the child, between fork and exec: only async-signal-safe calls. The
// child asks to be ended (SIGTERM, which the suite's programs answer by
// removing their temp files) when this process ends, however it ends, so
// that no job of a killed rasbat runs on; a parent that ended before the
// request took effect is caught by the look at the parent's pid. Returns
// only when the program could not be started, with the errno.
[[noreturn]] void becomeProgram(const SpawnRequest& request, pid_t parent, int errorPipe) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int s : kPassedSignals) ::sigaction(s, &defaults, nullptr);
  ::sigaction(SIGPIPE, &defaults, nullptr);
  ::sigaction(SIGQUIT, &defaults, nullptr);
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) error = errno;
  if (error == 0 && ::getppid() != parent) ::_exit(128 + SIGTERM);
  if (error == 0 && request.outputToNul) {
    const int nul = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nul < 0 || ::dup2(nul, 1) < 0) error = errno;
  }
  if (error == 0 && request.outputHandle >= 0 && ::dup2(request.outputHandle, 1) < 0) {
    error = errno;
  }
  if (error == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(request.path.c_str(), request.argv.data(), environ);
    error = errno;
  }
  [[maybe_unused]] const ssize_t ignored = ::write(errorPipe, &error, sizeof error);
  ::_exit(127);
}

// Starts the program. 0 with its pid, or the errno of the failure (the
// child that could not execute it already reaped).
int spawnProgram(const SpawnRequest& request, pid_t& pid) {
  int errorPipe[2];
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) return errno;
  const pid_t parent = ::getpid();
  pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(errorPipe[0]);
    ::close(errorPipe[1]);
    return error;
  }
  if (pid == 0) becomeProgram(request, parent, errorPipe[1]);
  ::close(errorPipe[1]);
  int error = 0;
  ssize_t n = 0;
  while ((n = ::read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(errorPipe[0]);
  if (n <= 0) return 0;  // the pipe closed by the exec: the program runs
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid = 0;
  return error != 0 ? error : EIO;
}

// The DOS status of a program that could not be started.
int spawnStatus(int error) {
  return error == ENOENT || error == ENOTDIR  ? kFileNotFound
         : error == ENOMEM || error == EAGAIN ? kNotEnoughMemory
                                              : kAccessDenied;
}

}  // namespace

bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath) {
  if (name.empty() || name.find('/') != std::string_view::npos) return false;
  std::string dir(directory.empty() ? "." : directory);
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  if (isExecutableFile(prefix + std::string(name))) {
    hostPath = prefix + std::string(name);
    return true;
  }
  // A directory that cannot be listed, or not to its end, is searched as far
  // as its names came.
  std::vector<std::string> names;
  fileOperations().list(dir.c_str(), names);
  for (const std::string& entry : names) {
    if (sameIgnoringCase(entry, name) && isExecutableFile(prefix + entry)) {
      hostPath = prefix + entry;
      return true;
    }
  }
  return false;
}

bool findOnSearchPath(std::string_view name, std::string& hostPath) {
  const char* value = std::getenv("PATH");
  if (value == nullptr) return false;
  std::string_view rest = value;
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    if (findExecutable(directory.empty() ? "." : directory, name, hostPath)) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

int execProgram(const std::string& hostPath, const std::vector<std::string>& words,
                bool outputToNul, ProgramResult& result) {
  result = ProgramResult{};
  flushConsole();

  SpawnRequest request(hostPath, words);
  request.outputToNul = outputToNul;

  // This process keeps the signals blocked until the child's pid is known to
  // the handler.
  const sigset_t passed = passedSignals();
  sigset_t savedMask;
  ::sigprocmask(SIG_BLOCK, &passed, &savedMask);
  struct sigaction action {};
  action.sa_sigaction = onSignalWhileChildRuns;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  struct sigaction savedActions[std::size(kPassedSignals)];
  for (std::size_t i = 0; i < std::size(kPassedSignals); ++i) {
    ::sigaction(kPassedSignals[i], &action, &savedActions[i]);
  }
  sawBreak = 0;
  sawTermination = 0;

  pid_t pid = 0;
  const int spawned = spawnProgram(request, pid);

  int status = kSuccess;
  if (spawned != 0) {
    status = spawnStatus(spawned);
  } else {
    childPid = pid;
    ::sigprocmask(SIG_SETMASK, &savedMask, nullptr);
    // Waits for the end without reaping, so that the handler never signals a
    // pid that could already belong to another process.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    ::sigprocmask(SIG_BLOCK, &passed, nullptr);
    childPid = 0;
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(waitStatus)) {
      result.exitCode = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
      result.exitCode = 128 + WTERMSIG(waitStatus);
    }
  }
  result.breakSeen = sawBreak != 0;
  result.termination = sawTermination != 0;
  for (std::size_t i = 0; i < std::size(kPassedSignals); ++i) {
    ::sigaction(kPassedSignals[i], &savedActions[i], nullptr);
  }
  ::sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  return status;
}

// ---------------------------------------------------------------- programs side by side

namespace {

// The pids of the collected programs that may be signalled, for the handler;
// 0 marks a free slot. A pid leaves the table before its process is reaped, so
// the handler never signals a pid that could belong to another process.
constexpr int kMostCollected = 128;
volatile sig_atomic_t collectedPids[kMostCollected] = {};
volatile sig_atomic_t collectedBreak = 0;
volatile sig_atomic_t collectedTermination = 0;
struct sigaction collectedSavedActions[std::size(kPassedSignals)];

extern "C" void onSignalWhileCollecting(int signal, siginfo_t* info, void*) {
  if (signal == SIGINT) {
    collectedBreak = 1;
  } else {
    collectedTermination = 1;
  }
  const bool fromTerminal = info != nullptr && info->si_code == SI_KERNEL;
  if (fromTerminal) return;
  for (const volatile sig_atomic_t& pid : collectedPids) {
    if (pid > 0) ::kill(static_cast<pid_t>(pid), signal);
  }
}

// Puts the pid in the table or takes it out, with the signals held back.
void setCollectedSlot(pid_t pid, bool present) {
  const sigset_t passed = passedSignals();
  sigset_t saved;
  ::sigprocmask(SIG_BLOCK, &passed, &saved);
  for (volatile sig_atomic_t& slot : collectedPids) {
    if (present ? slot == 0 : slot == pid) {
      slot = present ? pid : 0;
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void reapCollected(CollectedProgram& program) {
  setCollectedSlot(program.pid, false);
  int waitStatus = 0;
  while (::waitpid(program.pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  program.exitCode = WIFEXITED(waitStatus)     ? WEXITSTATUS(waitStatus)
                     : WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus)
                                               : 0;
  program.ended = true;
}

// Reads what the pipe holds; at its end (the program closed its output,
// normally by ending) the program is reaped.
void drainCollected(CollectedProgram& program) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(program.pipe, buffer, sizeof buffer);
    if (n > 0) {
      program.output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    ::close(program.pipe);
    program.pipe = -1;
    reapCollected(program);
    return;
  }
}

}  // namespace

void beginCollectedRun() {
  collectedBreak = 0;
  collectedTermination = 0;
  struct sigaction action {};
  action.sa_sigaction = onSignalWhileCollecting;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kPassedSignals); ++i) {
    ::sigaction(kPassedSignals[i], &action, &collectedSavedActions[i]);
  }
}

void endCollectedRun() {
  for (std::size_t i = 0; i < std::size(kPassedSignals); ++i) {
    ::sigaction(kPassedSignals[i], &collectedSavedActions[i], nullptr);
  }
}

int startCollected(const std::string& hostPath, const std::vector<std::string>& words,
                   CollectedProgram& program) {
  program = CollectedProgram{};
  flushConsole();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return kTooManyOpenFiles;

  SpawnRequest request(hostPath, words);
  request.outputHandle = ends[1];

  // The pid enters the handler's table before a signal can reach this process.
  const sigset_t passed = passedSignals();
  sigset_t saved;
  ::sigprocmask(SIG_BLOCK, &passed, &saved);
  pid_t pid = 0;
  const int spawned = spawnProgram(request, pid);
  if (spawned == 0) setCollectedSlot(pid, true);
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
  ::close(ends[1]);
  if (spawned != 0) {
    ::close(ends[0]);
    return spawnStatus(spawned);
  }
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  program.pid = pid;
  program.pipe = ends[0];
  return kSuccess;
}

void waitForCollected(const std::vector<CollectedProgram*>& programs, int timeoutMs) {
  std::vector<pollfd> polled;
  std::vector<CollectedProgram*> owners;
  for (CollectedProgram* program : programs) {
    if (program->ended || program->pipe < 0) continue;
    polled.push_back({program->pipe, POLLIN, 0});
    owners.push_back(program);
  }
  if (polled.empty()) return;
  if (::poll(polled.data(), polled.size(), timeoutMs) <= 0) return;
  for (std::size_t i = 0; i < polled.size(); ++i) {
    if (polled[i].revents != 0) drainCollected(*owners[i]);
  }
}

void signalCollected(const std::vector<CollectedProgram*>& programs, bool terminate) {
  const sigset_t passed = passedSignals();
  sigset_t saved;
  ::sigprocmask(SIG_BLOCK, &passed, &saved);
  for (const CollectedProgram* program : programs) {
    if (!program->ended && program->pid > 0) ::kill(program->pid, terminate ? SIGTERM : SIGINT);
  }
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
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
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

bool hostRunsBatchFiles() {
  return false;
}

std::string programPath() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace dos
