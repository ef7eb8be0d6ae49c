// What the writer's program tests share: Targa files made from rasters, a
// model of where the text lands, and running raslabel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/targa.h"
#include "font/font.h"
#include "platform/files.h"
#include "tests/support/run_program.h"
#include "tests/support/targa_file.h"

namespace writer_test {

struct Image {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  int bytesPerPixel = 1;
  std::vector<std::uint8_t> raster;  // rows top first

  std::uint8_t* pixel(int x, int y) {
    return raster.data() + (static_cast<std::size_t>(y) * width + x) * bytesPerPixel;
  }
};

// An image whose every byte differs from its neighbours, so that any stray
// write shows.
inline Image patterned(std::uint16_t width, std::uint16_t height, int bytesPerPixel) {
  Image image{width, height, bytesPerPixel, {}};
  image.raster.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
  for (std::size_t i = 0; i < image.raster.size(); ++i) {
    image.raster[i] = static_cast<std::uint8_t>(1 + (i * 7) % 253);
  }
  return image;
}

inline std::string targaFile(const Image& image) {
  return testing_support::targaFile(image.width, image.height, image.bytesPerPixel == 1,
                                    image.raster);
}

// The text as it should appear: character i of n in direction R covers
// columns x + 8i .. x + 8i + 7 of rows y .. y + 7, upright; in direction U it
// covers rows y + 8(n - 1 - i) .. + 7 of columns x .. x + 7, with glyph row j
// in column x + j read from its rightmost pixel (top) to its leftmost. At a
// scale k every one of those pixels is a k x k block (8 becomes 8k); with
// dark ink the ink is 0 and the background 255.
inline void drawModel(Image& image, int x, int y, bool upward, const std::string& text,
                      int scale = 1, bool darkInk = false) {
  const int n = static_cast<int>(text.size());
  const int cell = 8 * scale;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* glyph = builtinFont[static_cast<std::uint8_t>(text[i])];
    const int left = upward ? x : x + cell * i;
    const int top = upward ? y + cell * (n - 1 - i) : y;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool ink = upward ? (glyph[column] >> row) & 1 : (glyph[row] << column) & 0x80;
        const std::uint8_t value = ink != darkInk ? 255 : 0;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            std::uint8_t* p = image.pixel(left + column * scale + dx, top + row * scale + dy);
            for (int b = 0; b < image.bytesPerPixel; ++b) p[b] = value;
          }
        }
      }
    }
  }
}

// The DOS full path under which raslabel sees a file of the directory.
inline std::string dosName(const testing_support::TempDir& dir, const std::string& name) {
  return dos::dosPathOfHost((dir.path() / name).string());
}

inline testing_support::RunResult label(const testing_support::TempDir& dir,
                                        const std::vector<std::string>& words) {
  testing_support::RunOptions options;
  options.directory = dir.path();
  return testing_support::runProgram("raslabel", words, options);
}

inline const std::string kBanner =
    "\r\nRASLABEL 1.1 - writes text into a Targa image with an 8 x 8 font\r\n\r\n";
inline const std::string kOk = "Ok. \r\n";

}  // namespace writer_test
