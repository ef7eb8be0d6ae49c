// The console on POSIX: standard output, file descriptor 1, and the terminal
// behind it.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/console.h"
#include "platform/internal.h"

namespace dos::internal {

// Standard output is written at once, as on DOS: the text is out before a
// question waits, before another program starts, and whatever ends the run.
void writeConsole(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(1, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;  // the line is written whole; an end requested meanwhile comes after it
    } else {
      return;  // the console is gone (a closed pipe, say): the text is dropped
    }
  }
}

}  // namespace dos::internal

namespace dos {

bool consoleIsTerminal() {
  return ::isatty(1) != 0;
}

int consoleColumns() {
  winsize size{};
  if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace dos
