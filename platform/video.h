// The BIOS video service (interrupt 10h), as far as the programs use it: 02h
// sets and 03h reads the text cursor of page 0 (DH row, DL column, 0-based),
// 1000h sets palette register BL to BH, 1010h sets colour register BX to DH,
// CH, CL (red, green, blue, 0..63). The preview's graphics (platform/vga.h)
// reads the state.
#pragma once

#include <cstdint>

namespace dos {

struct BiosRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void biosVideoService(BiosRegisters& registers);

struct VideoState {
  std::uint8_t cursorColumn = 0;  // 0-based
  std::uint8_t cursorRow = 0;
  std::uint8_t paletteRegister[16] = {};
  std::uint8_t colourRegister[256][3] = {};
};
const VideoState& videoState();

}  // namespace dos
