// raslabel: writes text into an existing uncompressed Targa image, in place,
// with the built-in 8 x 8 font or the 16-pixel font (draw_text.h).
//
// raslabel <image> <x> <y> <direction> <text> writes one text;
// raslabel <image> @<script> writes every text command of a script such as
// INDEX.WRT. This header holds the run record and the failure routines, which
// the driver (driver.h: the command line, the script, the usage text) and the
// drawing (draw_text.h) both use; the messages are messages.h's. Every failure
// ends the run with exit code 20 through fatalError or commandError. There is
// no clean-up: whatever was drawn before an error stays in the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/targa.h"
#include "platform/files.h"

// ---------------------------------------------------------------- the run
inline constexpr std::size_t kMaxTextLength = 255;

struct LabelRun {
  std::string imageName;  // word 1, later its full path with default extension
  // Words 2.. joined by single blanks; in script mode then the script's full
  // name; while the script is read, the current line.
  std::string commandText;
  bool scriptMode = false;  // word 2 begins with "@"
  // The script line last read, from 1; 0 before the first. 32 bits, so that
  // a script of more than 65535 lines still reports the right line.
  std::uint32_t lineNumber = 0;
  dos::Handle image = dos::kNoHandle;  // open for reading and writing
  dos::TextReader script;
  TargaHeader header;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  int bytesPerPixel = 0;  // 1 or 3
  bool greyscale = false;
};

extern LabelRun labelRun;

// "Error", the message and "!"; exit code 20.
[[noreturn]] void fatalError(std::string_view message);
// A broken text command: "Error in scriptfile line N: " or "Error: ", the
// message and "!"; exit code 20.
[[noreturn]] void commandError(std::string_view message);
