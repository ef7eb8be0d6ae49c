// The console on Windows: the standard output handle, and the console
// window behind it.
#include <cstddef>

#include "platform/console.h"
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

namespace dos {

bool consoleIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int consoleColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 80;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

}  // namespace dos
