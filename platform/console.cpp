// The console over standard output; see console.h.
#include "platform/console.h"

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

}  // namespace

void flushConsole() {}  // nothing is held back

void writeText(std::string_view text) {
  internal::checkTermination();
  writeAll(text.data(), text.size());
}

void writeLine(std::string_view text) {
  internal::checkTermination();
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  writeAll(line.data(), line.size());
}

}  // namespace dos
