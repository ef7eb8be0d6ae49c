// The BIOS video service stand-in: the text cursor and the palette and colour
// registers, kept for the preview's graphics to read.
#include "platform/video.h"

namespace dos {

namespace {
VideoState video;
}

void biosVideoService(BiosRegisters& r) {
  switch (r.ax >> 8) {
    case 0x02:
      video.cursorRow = static_cast<std::uint8_t>(r.dx >> 8);
      video.cursorColumn = static_cast<std::uint8_t>(r.dx & 0xFF);
      break;
    case 0x03:
      r.dx = static_cast<std::uint16_t>(video.cursorRow << 8 | video.cursorColumn);
      break;
    case 0x10:
      if ((r.ax & 0xFF) == 0x00) {
        video.paletteRegister[r.bx & 0x0F] = static_cast<std::uint8_t>(r.bx >> 8);
      } else if ((r.ax & 0xFF) == 0x10) {
        auto& colour = video.colourRegister[r.bx & 0xFF];
        colour[0] = static_cast<std::uint8_t>((r.dx >> 8) & 63);
        colour[1] = static_cast<std::uint8_t>((r.cx >> 8) & 63);
        colour[2] = static_cast<std::uint8_t>(r.cx & 63);
      }
      break;
    default:
      break;
  }
}

const VideoState& videoState() {
  return video;
}

}  // namespace dos
