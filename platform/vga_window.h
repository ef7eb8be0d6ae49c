// The window that shows the memory screen of vga.cpp (SDL2); used only by
// vga.cpp.
#pragma once

namespace vga {

// Opens the window and attaches its keys to the BIOS keyboard; returns
// kGraphicsOk or kNoDisplay.
int openWindow();
// Detaches the keys and closes the window.
void closeWindow();

}  // namespace vga
