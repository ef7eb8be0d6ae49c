// The terminal behind the keyboard on POSIX; see terminal.h.
#include "platform/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace dos {

namespace {

bool terminalChecked = false;
bool inputTerminal = false;
volatile std::sig_atomic_t terminalSwitched = 0;
termios savedTerminal{};
termios keyTerminal{};

bool inForeground() {
  return ::tcgetpgrp(0) == ::getpgrp();
}

// tcsetattr from the background would stop the process (SIGTTOU) unless the
// signal is blocked; with it blocked the settings are simply put back.
void applySettings(const termios& settings) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &previous);
  ::tcsetattr(0, TCSANOW, &settings);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped, and
// the program its own settings when it goes on in the foreground.
extern "C" void onStop(int) {
  const int savedErrno = errno;
  if (terminalSwitched != 0) applySettings(savedTerminal);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &standard, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  ::sigaction(SIGTSTP, &ours, nullptr);
  if (terminalSwitched != 0 && inForeground()) ::tcsetattr(0, TCSANOW, &keyTerminal);
  errno = savedErrno;
}

extern "C" void onContinue(int) {
  const int savedErrno = errno;
  if (terminalSwitched != 0 && inForeground()) ::tcsetattr(0, TCSANOW, &keyTerminal);
  errno = savedErrno;
}

}  // namespace

namespace terminal {

void setUp() {
  if (terminalChecked) return;
  terminalChecked = true;
  inputTerminal = ::isatty(0) != 0;
  if (!inputTerminal || !inForeground() || ::tcgetattr(0, &savedTerminal) != 0) return;
  keyTerminal = savedTerminal;
  keyTerminal.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
  keyTerminal.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
  keyTerminal.c_cc[VMIN] = 1;
  keyTerminal.c_cc[VTIME] = 0;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onStop;
  ::sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = onContinue;
  ::sigaction(SIGCONT, &action, nullptr);
  if (::tcsetattr(0, TCSANOW, &keyTerminal) == 0) terminalSwitched = 1;
}

void restore() {
  if (terminalSwitched != 0) applySettings(savedTerminal);
}

void forget() {
  terminalSwitched = 0;
}

bool inputIsTerminal() {
  return inputTerminal;
}

bool sendsEscapeSequences() {
  return inputTerminal;
}

int readInputByte(unsigned char& byte, int timeoutMs) {
  pollfd wanted{0, POLLIN, 0};
  const int ready = ::poll(&wanted, 1, timeoutMs);
  if (ready < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
  if (ready == 0) return 0;
  if ((wanted.revents & POLLNVAL) != 0) return -1;
  const ssize_t n = ::read(0, &byte, 1);
  if (n == 1) return 1;
  return n < 0 && (errno == EINTR || errno == EAGAIN) ? 0 : -1;
}

}  // namespace terminal

}  // namespace dos
