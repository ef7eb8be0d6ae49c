// The memory screen; see vga_screen.h.
#include "platform/vga_screen.h"

#include <cstring>

#include "platform/video.h"

namespace vga {

namespace {

// Holds only 0..15, because putPixel masks and clearScreen zeroes; present uses these values
// unchecked to index its 16 mapped colours.
std::uint8_t screen[kScreenHeight][kScreenWidth];
// present tests this only for equality, so a wrap to 0 still reads as a change.
std::uint32_t version = 0;

}  // namespace

void putPixel(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  screen[y][x] = colour & 0x0F;
}

void noteScreenChange() {
  ++version;
}

std::uint8_t pixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return screen[y][x];
}

void clearScreen() {
  std::memset(screen, 0, sizeof screen);
  noteScreenChange();
}

std::uint32_t screenVersion() {
  return version;
}

// A palette register is a byte and there are 256 colour registers, so every selection stays inside
// the table. A component of 32 gives 128 + 2 = 130.
void shownColour(std::uint8_t index, std::uint8_t rgb[3]) {
  const dos::VideoState& state = dos::videoState();
  const std::uint8_t* colour = state.colourRegister[state.paletteRegister[index & 0x0F]];
  for (int i = 0; i < 3; ++i) {
    const int v = colour[i] & 63;
    rgb[i] = static_cast<std::uint8_t>(v * 4 + v / 16);
  }
}

}  // namespace vga
