// Test photographs and image checks for the front-end and pipeline tests, the
// sample run and the benchmark.
//
// A generated photograph is a landscape scene (sky, sun, hills, fields, a few
// objects, grain) drawn from a seed at any size, so that its stamps look like
// something and its JPEG data is as busy as a camera's. It is written row by
// row, in every form a decoder meets: baseline, extended (16-bit quantisation
// tables), progressive, arithmetic; colour, grey, CMYK, YCCK; with EXIF and
// comment segments, restart markers, several samplings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace photos {

// Pixels top row first; 3 channels (red, green, blue) or 1 (grey).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y, int channel) const {
    return pixels[(static_cast<std::size_t>(y) * width + x) * channels + channel];
  }
};

enum class Coding { baseline, extended, progressive, arithmetic };
enum class Colour { rgb, grey, cmyk, ycck };

struct PhotoRecipe {
  int width = 640;
  int height = 480;
  unsigned seed = 1;
  Coding coding = Coding::baseline;
  Colour colour = Colour::rgb;
  int quality = 90;
  bool exif = false;     // an APP1 Exif segment, and no JFIF segment
  int orientation = 1;   // the segment's orientation tag (how the camera was held)
  std::string taken;     // DateTimeOriginal of the segment ("2024:06:01 10:00:00") when not empty
  std::string comment;   // a COM segment when not empty
  int restartRows = 0;   // restart interval in MCU rows
  int lumaSampling = 2;  // 2: 4:2:0, 1: 4:4:4 (colour photographs)
};

// Writes the photograph; false (and a message in `error`) when it cannot.
bool writePhoto(const std::filesystem::path& file, const PhotoRecipe& recipe,
                std::string* error = nullptr);

// The Exif segment of a generated photograph (its APP1 contents) with the
// orientation given.
std::vector<std::uint8_t> exifSegment(int orientation);

// Writes the pixels as a baseline JPEG file (4:2:0 for colour) of the given
// quality, with the bytes of an APP1 segment after the start when not empty.
bool writeJpeg(const std::filesystem::path& file, const Image& image, int quality,
               const std::vector<std::uint8_t>& app1, std::string* error = nullptr);

// The stored picture as it stands upright by an Exif orientation (1 to 8):
// 2 mirrors left to right, 3 turns by a half turn, 4 mirrors top to bottom,
// 5 transposes, 6 turns a quarter turn clockwise, 7 mirrors along the other
// diagonal, 8 turns a quarter turn anticlockwise.
Image orient(const Image& stored, int orientation);
// The orientation whose upright picture is `orientation`'s stored one.
int inverseOrientation(int orientation);

// Decodes a JPEG file with libjpeg's defaults: RGB for colour, grey for
// grey files, CMYK turned into RGB the way libjpeg-turbo's tools do it. With
// `grey`, libjpeg's grey output (CMYK: the grey of that RGB, with libjpeg's
// weights). Empty image (width 0) when the file cannot be decoded. With
// `eighths` below 8 or above, libjpeg's image at eighths/8 of the size (1 to
// 16), scaled in the inverse DCT.
Image decodeJpeg(const std::filesystem::path& file, bool grey = false, int eighths = 8);

// The number of colour components in the file's frame header (0 when none).
int jpegComponents(const std::filesystem::path& file);

// What the JFIF header says of the printed size, as libjpeg reads it, and
// the frame's size; all 0 when the file cannot be read.
struct JpegDensity {
  bool jfif = false;  // a JFIF segment was there
  int unit = 0;       // 0 none (an aspect ratio), 1 dots per inch, 2 per cm
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
JpegDensity jpegDensity(const std::filesystem::path& file);

// Reads a Targa file of the suite's subset (type 2 or 3, top-down); blue,
// green, red become red, green, blue. Empty image when it is no such file.
Image readTarga(const std::filesystem::path& file);

// Scales by m/d in both directions: every result pixel is the truncated mean
// of the source area it covers with exact overlap weights, first along the
// rows, then down the columns; the size is the exact ratio rounded up.
Image boxFilter(const Image& source, int m, int d);
// The same with a ratio per axis: the width by xm/xd, the height by ym/yd.
Image boxFilter(const Image& source, int xm, int xd, int ym, int yd);

// Grey to colour by repeating the value; colour to grey as (30 R + 59 G +
// 11 B) / 100, truncated.
Image toColour(const Image& image);
Image toGrey(const Image& image);

}  // namespace photos
