// The run of a program on POSIX: termination signals, the command-line words
// and the environment; the rest of the run is runtime.cpp's.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_operations.h"
#include "platform/internal.h"
#include "platform/runtime.h"
#include "platform/view.h"

namespace dos {

namespace {

extern "C" void onTerminationSignal(int signal) {
  const int savedErrno = errno;
  if (internal::noteEndRequest(signal == SIGINT)) ::alarm(internal::kGraceSeconds);
  errno = savedErrno;
}

extern "C" void onGraceEnd(int) {
  internal::graceEnded();
}

}  // namespace

namespace internal {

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

// A name that no longer holds the file this run made (another run's by now)
// is left alone; the lock goes only with the file.
void removeTempAtOnce(const char* hostPath, std::uint64_t device, std::uint64_t inode,
                      int lockHandle) {
  struct stat st {};
  if (::stat(hostPath, &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == device &&
      static_cast<std::uint64_t>(st.st_ino) == inode) {
    ::unlink(hostPath);
  }
  if (lockHandle >= 0) ::close(lockHandle);
}

bool outputIsTerminal() {
  return ::isatty(1) != 0;
}

long processNumber() {
  return static_cast<long>(::getpid());
}

}  // namespace internal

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

}  // namespace dos
