// The console over standard output; see console.h.
#include "platform/console.h"

#include <string>

#include "platform/internal.h"

namespace dos {

void flushConsole() {}  // nothing is held back

void writeText(std::string_view text) {
  internal::checkTermination();
  internal::writeConsole(text.data(), text.size());
}

void writeLine(std::string_view text) {
  internal::checkTermination();
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  internal::writeConsole(line.data(), line.size());
}

}  // namespace dos
