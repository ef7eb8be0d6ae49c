// The console over standard output; see console.h.
#include "platform/console.h"

#include <string>

#include "platform/internal.h"

namespace dos {

namespace {

// Text was written after the last line end or carriage return.
bool partialLine = false;

}  // namespace

void endPartialLine() {
  if (partialLine) writeLine();
}

void flushConsole() {}  // nothing is held back

void writeText(std::string_view text) {
  internal::checkTermination();
  internal::writeConsole(text.data(), text.size());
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
  internal::writeConsole(line.data(), line.size());
  partialLine = false;
}

}  // namespace dos
