// The graphics screen of the planner's preview: a VGA screen of 640 x 480
// pixels in 16 colours, kept in memory and shown in a window.
//
// The screen holds one palette index (0..15) per pixel. What an index looks
// like is decided, as on a VGA, by the BIOS video state (platform/video.h):
// palette register i selects a colour register, whose 6-bit red, green and
// blue make the colour. Drawing works on the memory screen only; the window
// shows it, scaled up by a whole factor that fits the desktop, whenever the
// program looks at the keyboard (dos::biosKeyReady and dos::biosReadKey).
//
// Coordinates are screen pixels, (0, 0) at the top left, and every rectangle
// includes both corners (the corners may be given in either order). Whatever
// lies outside the screen is clipped. Lines are solid and one pixel wide; text
// is written in the 8 x 8 bitmap font the program hands over (setBitmapFont),
// horizontally and at its own size.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/vga_screen.h"

namespace vga {

// Results of openGraphics.
inline constexpr int kGraphicsOk = 0;
inline constexpr int kNoDisplay = -2;  // no window can be shown to a person

// The predefined fill patterns, by their numbers: 8 x 8 bit masks, one byte per
// pixel row from the top, bit 7 the leftmost pixel, anchored at the screen
// origin. A 1 bit takes the fill colour, a 0 bit colour 0.
enum class FillStyle : int {
  solid = 1,         // FF FF FF FF FF FF FF FF
  thickSlashes = 4,  // E0 C1 83 07 0E 1C 38 70
  crossHatch = 8,    // 81 42 24 18 18 24 42 81
  wideDots = 10,     // 80 00 08 00 80 00 08 00
  closeDots = 11,    // 88 00 22 00 88 00 22 00
};

enum class TextAlign { left, right };

// The title of the window that openGraphics opens (the program's name until
// set): it can tell the user what to do.
void setWindowTitle(std::string_view title);

// Starts the graphics mode: clears the screen to colour 0, loads the palette
// and colour registers with the values the VGA mode starts with, and opens the
// window. Returns kGraphicsOk, or kNoDisplay when there is no display (no X11
// or Wayland server, or only a video driver that shows nothing, such as SDL's
// "offscreen" and "dummy", which count only when SDL_VIDEODRIVER asks for them).
// While the window is open its keys reach the BIOS keyboard.
int openGraphics();
// Closes the window and puts back the palette and colour registers of before.
// Does nothing when graphics is not open.
void closeGraphics();

int largestX();  // 639
int largestY();  // 479

void setFillStyle(FillStyle style, std::uint8_t colour);
// Fills the rectangle with the fill pattern, without an outline.
void fillBar(int x1, int y1, int x2, int y2);

void setColour(std::uint8_t colour);
// The outline of the rectangle in the drawing colour.
void drawRectangle(int x1, int y1, int x2, int y2);

// The 8 x 8 font of writeText: 256 glyphs of 8 rows, bit 7 the leftmost pixel.
// Until one is set, writeText draws nothing.
using BitmapFont = std::uint8_t[256][8];
void setBitmapFont(const BitmapFont* font);

// Left: the text's first column is x. Right: its last column is x. The text's
// top row is y in both cases.
void setTextAlignment(TextAlign align);
// Writes the text in the drawing colour; only the set bits of the glyphs are
// drawn, what lies between them stays as it was.
void writeText(int x, int y, std::string_view text);

// Draws a bitmap of `height` rows of up to 16 pixels, bit 15 the leftmost, its
// top-left pixel at (x, y): the set bits in the drawing colour, what lies
// between them stays as it was. For glyphs of fonts other than the 8 x 8 one.
void drawBitmap(int x, int y, const std::uint16_t* rows, int width, int height);

}  // namespace vga
