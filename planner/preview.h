// The arrangement preview: the planned index image drawn as a schematic on the
// 640 x 480 graphics screen (the index area, one hatched box per stamp with its
// name, the strip below each stamp where the name will be written), shown
// until a key is pressed. It only reads the arrangement; every failure to show
// it is a warning, after which the planner goes on.
#pragma once

#include <cstdint>

struct PreviewState {
  std::uint16_t screenWidth = 0;  // 0 while graphics is not running
  std::uint16_t screenHeight = 0;
  std::uint16_t virtualWidth = 0;  // the virtual screen mapped onto the real one
  std::uint16_t virtualHeight = 0;
  std::uint16_t offsetX = 0;  // the index image's top-left corner on the virtual screen
  std::uint16_t offsetY = 0;
  std::uint8_t savedCursorColumn = 0;  // 1-based text cursor before graphics started
  std::uint8_t savedCursorRow = 0;
};

extern PreviewState preview;

// startGraphics; when it worked, drawArrangement, waitForKey and stopGraphics.
void previewArrangement();
// Leaves preview.screenWidth at 0 (after a warning) when graphics did not start.
void startGraphics();
void stopGraphics();
// The virtual screen and the offsets from the (cropped) index size.
void chooseVirtualScreen();
// Maps a point of the index image to a screen pixel, in place.
void toScreen(std::int32_t& x, std::int32_t& y);
// Draws the whole picture from the image list and the options.
void drawArrangement();
