// The console over standard output; see console.h.
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/internal.h"

namespace dos {

namespace {

// Standard output is written at once, as on DOS: the text is out before a
// question waits, before another program starts, and whatever ends the run.
void writeAll(const char* data, std::size_t size) {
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

// Text was written after the last line end or carriage return.
bool partialLine = false;

}  // namespace

void endPartialLine() {
  if (partialLine) writeLine();
}

bool consoleIsTerminal() {
  return ::isatty(1) != 0;
}

int consoleColumns() {
  winsize size{};
  if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void flushConsole() {}  // nothing is held back

void writeText(std::string_view text) {
  internal::checkTermination();
  writeAll(text.data(), text.size());
  const std::size_t lastEnd = text.find_last_of("\r\n");
  if (lastEnd == std::string_view::npos) {
    partialLine = partialLine || !text.empty();
  } else {
    partialLine = lastEnd + 1 < text.size();
  }
}

void writeLine(std::string_view text) {
  internal::checkTermination();
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  writeAll(line.data(), line.size());
  partialLine = false;
}

}  // namespace dos
