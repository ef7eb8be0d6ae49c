// The window that shows the memory screen (vga_screen.h), through SDL2; used
// only by the graphics mode of vga.cpp.
#pragma once

#include <string_view>

namespace vga {

// Opens the window under the title and attaches its keys to the BIOS
// keyboard; false when no window can be shown to a person.
bool openWindow(std::string_view title);
// Detaches the keys and closes the window.
void closeWindow();

}  // namespace vga
