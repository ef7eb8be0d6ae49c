// A build without a window library (the Windows build): no window can be
// shown, so the preview is never drawn, as on a machine without a display.
#include "platform/vga_window.h"

namespace vga {

bool openWindow(std::string_view) {
  return false;
}

void closeWindow() {}

}  // namespace vga
