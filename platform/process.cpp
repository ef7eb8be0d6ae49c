// Starting programs over posix_spawn; see process.h.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "platform/console.h"
#include "platform/files.h"

extern char** environ;

namespace dos {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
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

}  // namespace

std::string programDirectory() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath) {
  if (name.empty() || name.find('/') != std::string_view::npos) return false;
  std::string dir(directory.empty() ? "." : directory);
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  if (isExecutableFile(prefix + std::string(name))) {
    hostPath = prefix + std::string(name);
    return true;
  }
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return false;
  bool found = false;
  while (dirent* entry = ::readdir(listing)) {
    if (sameIgnoringCase(entry->d_name, name) && isExecutableFile(prefix + entry->d_name)) {
      hostPath = prefix + entry->d_name;
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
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

  std::vector<std::string> argText{hostPath};
  argText.insert(argText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (auto& word : argText) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputToNul) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  // The child starts with default handling and nothing blocked; this process
  // keeps the signals blocked until the child's pid is known to the handler.
  sigset_t passed;
  sigemptyset(&passed);
  for (int s : kPassedSignals) sigaddset(&passed, s);
  sigset_t defaults = passed;
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGQUIT);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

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
  const int spawned =
      ::posix_spawn(&pid, hostPath.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  int status = kSuccess;
  if (spawned != 0) {
    status = spawned == ENOENT || spawned == ENOTDIR  ? kFileNotFound
             : spawned == ENOMEM || spawned == EAGAIN ? kNotEnoughMemory
                                                      : kAccessDenied;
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

}  // namespace dos
