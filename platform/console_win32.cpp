// The console on Windows: the standard output handle.
#include <cstddef>

#include "platform/internal.h"
#include "platform/internal_win32.h"

namespace dos::internal {

// Standard output is written at once, as on DOS: the text is out before a
// question waits, before another program starts, and whatever ends the run.
void writeConsole(const char* data, std::size_t size) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (size > 0) {
    DWORD written = 0;
    const DWORD part = size > 1u << 30 ? 1u << 30 : static_cast<DWORD>(size);
    if (!::WriteFile(output, data, part, &written, nullptr) || written == 0) {
      return;  // the console is gone (a closed pipe, say): the text is dropped
    }
    data += written;
    size -= written;
  }
}

}  // namespace dos::internal
