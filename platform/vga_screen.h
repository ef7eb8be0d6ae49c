// The memory screen of the preview's graphics: 640 x 480 palette indexes
// (0..15), the one thing the drawing operations (vga.h) write and the window
// (vga_window.h) reads. What an index looks like is decided by the BIOS video
// state (platform/video.h), as on a VGA.
#pragma once

#include <cstdint>

namespace vga {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// Sets a pixel to a palette index (its low four bits); nothing outside the
// screen. A drawing operation calls noteScreenChange once it is done.
void putPixel(int x, int y, std::uint8_t colour);
void noteScreenChange();
// The palette index of a pixel (0 outside the screen).
std::uint8_t pixelAt(int x, int y);
// Every pixel to colour 0 (openGraphics does this too).
void clearScreen();
// Counts the changes to the memory screen, so that the window knows when to
// show it again.
std::uint32_t screenVersion();
// The 8-bit red, green and blue in which a palette index is shown now: the
// colour register that its palette register selects, each 6-bit value v
// widened to v * 4 + v / 16 (0 stays 0, 63 becomes 255).
void shownColour(std::uint8_t index, std::uint8_t rgb[3]);

}  // namespace vga
