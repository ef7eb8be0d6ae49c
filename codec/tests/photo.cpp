/*
 * Draws made-up landscapes into JPEG files through libjpeg, reads JPEG and Targa files back into
 * plain pixel arrays, and has direct, pixel-by-pixel versions of turning, box scaling and grey
 * conversion to compare other code with. writePhoto makes a scene from the seed, works out the
 * horizon of each column once, then paints, converts and compresses one row at a time, so a large
 * picture never sits in memory whole. A fatal libjpeg error travels as an exception to the try
 * block of the function that called the library, which answers with false, an empty image or
 * untouched defaults.
 */
#include "codec/tests/photo.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace photos {

namespace {

// ---------------------------------------------------------------- libjpeg errors

// libjpeg's fatal errors become exceptions, which its C frames let through.
[[noreturn]] void throwError(j_common_ptr cinfo) {
  // libjpeg requires that error_exit does not return, and its own version ends the process. The
  // exception keeps its own copy of the text, so the local buffer may go.
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  throw std::runtime_error(text);
}

// Replaces libjpeg's printing to stderr, so warnings about a damaged file stay silent and decoding
// goes on.
void ignoreMessage(j_common_ptr) {}

// Closes the file at the end of the scope. The handle is null when opening failed, which callers
// check before use.
struct File {
  std::FILE* handle = nullptr;
  explicit File(const std::filesystem::path& path, const char* mode)
      : handle(std::fopen(path.c_str(), mode)) {}
  ~File() {
    if (handle != nullptr) std::fclose(handle);
  }
};

// A compressor that writes into an open file, its errors thrown; destroyed
// however the writing ends.
struct Compressor {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  explicit Compressor(std::FILE* out) {
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own failures through it.
    c.err = jpeg_std_error(&e);
    e.error_exit = throwError;
    e.output_message = ignoreMessage;
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
  }
  ~Compressor() { jpeg_destroy_compress(&c); }
  // c.err points at the member e of this same object, so a copy would refer to the other object's
  // manager and destroy the same libjpeg memory twice.
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

// ---------------------------------------------------------------- the scene

struct Blob {
  double u, v, ru, rv;  // centre and radii, in fractions of width and height
  double red, green, blue;
};

// Colours are on a scale of 0 to 255 and positions are fractions of the picture, v growing
// downwards. The hills are two sine waves added to the horizon: A and B are heights, the
// frequencies count waves across the width, and the phases are fractions of a wave.
struct Scene {
  double skyTop[3], skyLow[3], groundNear[3], groundFar[3];
  double hillA, hillFrequencyA, hillPhaseA, hillB, hillFrequencyB, hillPhaseB, horizon;
  double sunU, sunV, sunRadius;
  double furrows;
  std::vector<Blob> blobs;
  unsigned seed;
};

Scene makeScene(unsigned seed) {
  // The values below are drawn from one sequence, so adding, removing or reordering a draw changes
  // what follows it and with it the photograph of a given seed.
  std::mt19937 random(seed * 2654435761u + 12345u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Scene s{};
  s.seed = seed;
  const double warm = unit(random);
  s.skyTop[0] = 20 + 60 * warm;
  s.skyTop[1] = 50 + 60 * unit(random);
  s.skyTop[2] = 140 + 100 * unit(random);
  s.skyLow[0] = 200 + 55 * warm;
  s.skyLow[1] = 170 + 70 * unit(random);
  s.skyLow[2] = 150 + 90 * unit(random);
  s.groundFar[0] = 60 + 80 * unit(random);
  s.groundFar[1] = 90 + 90 * unit(random);
  s.groundFar[2] = 30 + 50 * unit(random);
  s.groundNear[0] = 40 + 90 * unit(random);
  s.groundNear[1] = 40 + 60 * unit(random);
  s.groundNear[2] = 10 + 40 * unit(random);
  // The horizon lies between 0.45 and 0.65 and the hills move it by at most 0.10 + 0.04, so a
  // column's horizon stays within 0.31 and 0.79. sceneRow relies on this when it divides by the
  // sky's and the ground's height.
  s.horizon = 0.45 + 0.2 * unit(random);
  s.hillA = 0.03 + 0.07 * unit(random);
  s.hillFrequencyA = 0.5 + 1.5 * unit(random);
  s.hillPhaseA = unit(random);
  s.hillB = 0.01 + 0.03 * unit(random);
  s.hillFrequencyB = 3 + 5 * unit(random);
  s.hillPhaseB = unit(random);
  s.sunU = 0.1 + 0.8 * unit(random);
  s.sunV = 0.08 + 0.25 * unit(random);
  s.sunRadius = 0.03 + 0.05 * unit(random);
  s.furrows = 20 + 60 * unit(random);
  // The cast truncates 0 to just under 6, which gives 4 to 9 blobs.
  const int count = 4 + static_cast<int>(unit(random) * 6);
  for (int i = 0; i < count; ++i) {
    Blob b{};
    b.u = unit(random);
    // Centres lie between the horizon and four fifths of the way down to the lower edge: with a
    // horizon of 0.5, from 0.5 to 0.9.
    b.v = s.horizon + (1 - s.horizon) * unit(random) * 0.8;
    b.ru = 0.02 + 0.08 * unit(random);
    b.rv = 0.03 + 0.15 * unit(random);
    b.red = 255 * unit(random);
    b.green = 255 * unit(random);
    b.blue = 255 * unit(random);
    s.blobs.push_back(b);
  }
  return s;
}

// Noise computed from the position alone, so a pixel's grain does not depend on the order of
// drawing. The unsigned arithmetic wraps by design of the type.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Clamps before converting, because a bright or dark pixel plus grain can leave the byte range:
// 262 becomes 255 instead of wrapping to 6.
std::uint8_t clampByte(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// One row of the scene in red, green, blue.
void sceneRow(const Scene& s, const std::vector<double>& horizonOfColumn, int width, int height,
              int y, std::vector<std::uint8_t>& rgb) {
  // Sampling at pixel centres in fractions of the size makes the same scene appear at any size; a
  // picture one row high samples v = 0.5.
  const double v = (y + 0.5) / height;
  const double aspect = static_cast<double>(width) / height;
  for (int x = 0; x < width; ++x) {
    const double u = (x + 0.5) / width;
    const double h = horizonOfColumn[x];
    double c[3];
    if (v < h) {
      const double t = v / h;
      // Squaring t holds the upper colour longer: halfway down to the horizon only a quarter of
      // the change has happened.
      for (int k = 0; k < 3; ++k) c[k] = s.skyTop[k] + (s.skyLow[k] - s.skyTop[k]) * t * t;
      // The horizontal distance is scaled to units of the height, otherwise the sun would be an
      // ellipse in any picture that is not square.
      const double du = (u - s.sunU) * aspect, dv = v - s.sunV;
      const double distance = std::sqrt(du * du + dv * dv);
      if (distance < s.sunRadius) {
        c[0] = 255;
        c[1] = 245;
        c[2] = 200;
      } else {
        // The glow adds 90 at the sun's rim and falls by a factor of e for each twelfth of the
        // height. Red gets most and blue least, which keeps it warm.
        const double glow = std::exp(-(distance - s.sunRadius) * 12) * 90;
        c[0] += glow;
        c[1] += glow * 0.8;
        c[2] += glow * 0.4;
      }
    } else {
      const double t = (v - h) / (1 - h + 1e-9);
      // Darkens the ground in waves, by a factor between 0.70 and 1.00.
      const double furrow = 0.85 + 0.15 * std::sin((v - h) * s.furrows * (1 + 4 * t) + u * 3);
      for (int k = 0; k < 3; ++k) {
        c[k] = (s.groundFar[k] + (s.groundNear[k] - s.groundFar[k]) * t) * furrow;
      }
      // Later blobs paint over earlier ones. Inside the ellipse (r2 below 1) the shade is 1.0 at
      // the centre and nears 0.8 at the left rim and 0.4 at the right. A blob reaching above the
      // horizon is cut off there, since only ground pixels get here.
      for (const Blob& b : s.blobs) {
        const double du = (u - b.u) / b.ru, dv = (v - b.v) / b.rv;
        const double r2 = du * du + dv * dv;
        if (r2 < 1) {
          const double shade = 0.6 + 0.4 * (1 - r2) - 0.2 * du;
          c[0] = b.red * shade;
          c[1] = b.green * shade;
          c[2] = b.blue * shade;
        }
      }
    }
    // The cast to int comes before the subtraction, as an unsigned difference would wrap. The
    // grain runs from -7 to just under 7 for each pixel; the blotch below does the same within 6
    // for blocks of 16 by 16. Both shift the three colours equally, so they change brightness and
    // not tint.
    const double grain = (static_cast<int>(hash(x, y, s.seed) & 0xFF) - 128) / 128.0 * 7;
    const double blotch =
        (static_cast<int>(hash(x / 16, y / 16, s.seed + 7) & 0xFF) - 128) / 128.0 * 6;
    for (int k = 0; k < 3; ++k) rgb[3 * x + k] = clampByte(c[k] + grain + blotch);
  }
}

// The parts of an Exif segment a camera always writes: a TIFF header and a
// first directory with the orientation and the maker; with a date, also the
// pointer to an Exif directory that holds it as DateTimeOriginal.
std::vector<JOCTET> cameraExifSegment(int orientation, const std::string& taken = "") {
  const char make[] = "RASTEST";
  // Offsets in the segment count from the "II", six bytes into this vector. "II" also declares
  // little-endian numbers, which is why put16 writes the low byte first.
  std::vector<JOCTET> d = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](unsigned v) {
    d.push_back(static_cast<JOCTET>(v & 0xFF));
    d.push_back(static_cast<JOCTET>(v >> 8));
  };
  auto put32 = [&](unsigned v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const unsigned entries = taken.empty() ? 2 : 3;
  // Past the 8-byte header, the entry count, 12 bytes per entry and the link to the next
  // directory: 38 with two entries, 50 with three. A further entry must be counted in `entries`,
  // or the stored offsets point to the wrong place.
  const unsigned makeAt = 8 + 2 + entries * 12 + 4;
  const unsigned exifAt = makeAt + sizeof make + 1;  // after a pad byte
  put16(entries);
  // TIFF wants the entries of a directory in ascending order of tag, so a new one has to go in its
  // place.
  put16(0x010F);  // Make, ASCII, stored after the directory
  put16(2);
  put32(sizeof make);
  put32(makeAt);
  put16(0x0112);  // Orientation, SHORT
  put16(3);
  put32(1);
  // A SHORT occupies the first two bytes of the four-byte value field. In little-endian order a
  // 32-bit write puts it there and zeroes the rest.
  put32(static_cast<unsigned>(orientation));
  if (!taken.empty()) {
    put16(0x8769);  // the Exif directory
    put16(4);
    put32(1);
    put32(exifAt);
  }
  put32(0);  // no further directory
  for (char c : make) d.push_back(static_cast<JOCTET>(c));
  if (!taken.empty()) {
    d.push_back(0);
    put16(1);
    put16(0x9003);  // DateTimeOriginal, ASCII, after the directory
    put16(2);
    // The count of an ASCII value includes its closing zero byte, pushed after the text below.
    put32(static_cast<unsigned>(taken.size() + 1));
    put32(exifAt + 2 + 12 + 4);
    put32(0);
    for (char c : taken) d.push_back(static_cast<JOCTET>(c));
    d.push_back(0);
  }
  d.resize(d.size() + 200, 0);  // room a camera fills with its maker notes
  return d;
}

}  // namespace

bool writePhoto(const std::filesystem::path& file, const PhotoRecipe& recipe, std::string* error) {
  File out(file, "wb");
  if (out.handle == nullptr) {
    if (error) *error = "cannot create " + file.string();
    return false;
  }
  try {
    // Lives inside the try block, so that on an exception libjpeg is torn down before `out` closes
    // the file it writes to.
    Compressor compressor(out.handle);
    jpeg_compress_struct& c = compressor.c;
    c.image_width = static_cast<JDIMENSION>(recipe.width);
    c.image_height = static_cast<JDIMENSION>(recipe.height);
    const bool ink = recipe.colour == Colour::cmyk || recipe.colour == Colour::ycck;
    c.input_components = recipe.colour == Colour::grey ? 1 : ink ? 4 : 3;
    c.in_color_space = recipe.colour == Colour::grey ? JCS_GRAYSCALE : ink ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space, so it must follow the lines above, and it resets the other parameters,
    // so the adjustments must follow it.
    jpeg_set_defaults(&c);
    if (recipe.colour == Colour::ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    // For the extended form, FALSE lifts the limit of 255 on table entries. The 300 set next then
    // needs a 16-bit table, and it has to come after this call, which rewrites the tables. It sits
    // at the highest frequency, where it affects the picture least.
    jpeg_set_quality(&c, recipe.quality, recipe.coding == Coding::extended ? FALSE : TRUE);
    if (recipe.coding == Coding::extended) c.quant_tbl_ptrs[0]->quantval[63] = 300;
    if (recipe.coding == Coding::progressive) jpeg_simple_progression(&c);
    if (recipe.coding == Coding::arithmetic) c.arith_code = TRUE;
    c.restart_in_rows = recipe.restartRows;
    // libjpeg's default for colour samples luma 2 by 2 against chroma (4:2:0); 1 by 1 gives 4:4:4.
    // Other values of lumaSampling leave the default.
    if (recipe.colour == Colour::rgb && recipe.lumaSampling == 1) {
      c.comp_info[0].h_samp_factor = 1;
      c.comp_info[0].v_samp_factor = 1;
    }
    // Must be set before jpeg_start_compress, which would otherwise write the JFIF segment ahead
    // of the Exif one.
    if (recipe.exif) c.write_JFIF_header = FALSE;
    jpeg_start_compress(&c, TRUE);
    if (recipe.exif) {
      const std::vector<JOCTET> exif = cameraExifSegment(recipe.orientation, recipe.taken);
      // libjpeg accepts extra markers only between the start and the first row. One longer than
      // 65533 bytes raises an error, and writePhoto returns false.
      jpeg_write_marker(&c, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    if (!recipe.comment.empty()) {
      jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(recipe.comment.data()),
                        static_cast<unsigned>(recipe.comment.size()));
    }
    const Scene scene = makeScene(recipe.seed);
    // The outline depends on the column alone, so the sines are computed once and not for each
    // row.
    std::vector<double> horizon(recipe.width);
    for (int x = 0; x < recipe.width; ++x) {
      const double u = (x + 0.5) / recipe.width;
      horizon[x] =
          scene.horizon +
          scene.hillA * std::sin(2 * M_PI * (u * scene.hillFrequencyA + scene.hillPhaseA)) +
          scene.hillB * std::sin(2 * M_PI * (u * scene.hillFrequencyB + scene.hillPhaseB));
    }
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(recipe.width) * 3);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(recipe.width) * c.input_components);
    for (int y = 0; y < recipe.height; ++y) {
      sceneRow(scene, horizon, recipe.width, recipe.height, y, rgb);
      for (int x = 0; x < recipe.width; ++x) {
        const int r = rgb[3 * x], g = rgb[3 * x + 1], b = rgb[3 * x + 2];
        if (recipe.colour == Colour::grey) {
          row[x] = static_cast<std::uint8_t>((r * 30 + g * 59 + b * 11) / 100);
        } else if (ink) {
          // Adobe's convention: 255 is no ink. K carries the brightness, so
          // that C times K over 255 gives red back.
          const int k = std::max({r, g, b});
          // Scales a colour up by k, rounded. For red 100 and k 200 it gives 128, and 128 * 200 /
          // 255 is 100 again. Black has k 0, where dividing is impossible; 255 means no colour
          // ink, and K alone makes it black.
          auto part = [k](int value) {
            return k == 0 ? 255 : std::min(255, (value * 255 + k / 2) / k);
          };
          row[4 * x] = static_cast<std::uint8_t>(part(r));
          row[4 * x + 1] = static_cast<std::uint8_t>(part(g));
          row[4 * x + 2] = static_cast<std::uint8_t>(part(b));
          row[4 * x + 3] = static_cast<std::uint8_t>(k);
        } else {
          row[3 * x] = static_cast<std::uint8_t>(r);
          row[3 * x + 1] = static_cast<std::uint8_t>(g);
          row[3 * x + 2] = static_cast<std::uint8_t>(b);
        }
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&c, rows, 1);
    }
    // Stays inside the try block, because the remaining data is written here and a full disk shows
    // up as an error.
    jpeg_finish_compress(&c);
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return false;
  }
  return true;
}

std::vector<std::uint8_t> exifSegment(int orientation) {
  const std::vector<JOCTET> bytes = cameraExifSegment(orientation);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Unlike writePhoto, leaves the JFIF segment on, so a given APP1 segment follows it. The image
// needs 1 or 3 channels and a full set of pixels.
bool writeJpeg(const std::filesystem::path& file, const Image& image, int quality,
               const std::vector<std::uint8_t>& app1, std::string* error) {
  File out(file, "wb");
  if (out.handle == nullptr) {
    if (error) *error = "cannot create " + file.string();
    return false;
  }
  try {
    Compressor compressor(out.handle);
    jpeg_compress_struct& c = compressor.c;
    c.image_width = static_cast<JDIMENSION>(image.width);
    c.image_height = static_cast<JDIMENSION>(image.height);
    c.input_components = image.channels;
    c.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    if (!app1.empty()) {
      jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    }
    for (int y = 0; y < image.height; ++y) {
      // libjpeg's row type is not const, though compressing only reads the samples.
      JSAMPROW rows[1] = {const_cast<JSAMPLE*>(image.pixels.data()) +
                          static_cast<std::size_t>(y) * image.width * image.channels};
      jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
    return false;
  }
  return true;
}

// Goes through the upright picture and looks up the stored pixel for each place, so none is missed
// or written twice. For orientation 6 and a stored picture 3 wide and 2 high, (0, 0) comes from
// column 0, row 1: the lower left corner. An orientation outside 2 to 8 copies the picture
// unchanged.
Image orient(const Image& stored, int orientation) {
  const bool quarter = orientation >= 5 && orientation <= 8;
  Image upright;
  upright.width = quarter ? stored.height : stored.width;
  upright.height = quarter ? stored.width : stored.height;
  upright.channels = stored.channels;
  upright.pixels.resize(stored.pixels.size());
  const int w = stored.width, h = stored.height;
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      int sx = x, sy = y;  // the stored pixel shown at (x, y)
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y, sy = x;
          break;
        default:
          break;
      }
      for (int k = 0; k < stored.channels; ++k) {
        upright.pixels[(static_cast<std::size_t>(y) * upright.width + x) * stored.channels + k] =
            stored.at(sx, sy, k);
      }
    }
  }
  return upright;
}

// The mirrorings and the half turn undo themselves; only the two quarter turns need each other.
int inverseOrientation(int orientation) {
  return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

Image decodeJpeg(const std::filesystem::path& file, bool grey, int eighths) {
  File in(file, "rb");
  Image image;
  if (in.handle == nullptr) return image;
  // Zeroed, so that the destroy call in the handler finds nothing to free if creating the
  // decompressor fails.
  jpeg_decompress_struct d{};
  jpeg_error_mgr e{};
  d.err = jpeg_std_error(&e);
  e.error_exit = throwError;
  e.output_message = ignoreMessage;
  try {
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in.handle);
    jpeg_read_header(&d, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB or grey, so ink files are fetched
    // as CMYK and converted row by row below.
    const bool ink = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
    if (ink) {
      d.out_color_space = JCS_CMYK;
    } else if (grey) {
      d.out_color_space = JCS_GRAYSCALE;
    }
    // Has to come after jpeg_read_header, which sets the scale to its default, and before the
    // start, which fixes the output size. The size rounds up: 13 pixels at 4 eighths become 7.
    d.scale_num = static_cast<unsigned>(eighths);
    d.scale_denom = 8;
    jpeg_start_decompress(&d);
    image.width = static_cast<int>(d.output_width);
    image.height = static_cast<int>(d.output_height);
    image.channels = ink ? (grey ? 1 : 3) : d.output_components;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * image.channels);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(d.output_width) * d.output_components);
    while (d.output_scanline < d.output_height) {
      // Taken before the read, because jpeg_read_scanlines advances output_scanline.
      const std::size_t y = d.output_scanline;
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&d, rows, 1);
      std::uint8_t* out = image.pixels.data() + y * image.width * image.channels;
      if (!ink) {
        std::copy(row.begin(), row.end(), out);
        continue;
      }
      for (int x = 0; x < image.width; ++x) {
        const unsigned k = row[4 * x + 3];
        unsigned rgb[3];
        // Rounds ink times K over 255 to the nearest whole number: 128 and 200 give (51200 + 255)
        // / 510 = 100.
        for (int ch = 0; ch < 3; ++ch) rgb[ch] = (2 * row[4 * x + ch] * k + 255) / 510;
        if (grey) {
          // The weights add up to 65536, so white stays 255 after the shift; the added 32768
          // rounds to nearest.
          out[x] = static_cast<std::uint8_t>(
              (19595 * rgb[0] + 38470 * rgb[1] + 7471 * rgb[2] + 32768) >> 16);
        } else {
          for (int ch = 0; ch < 3; ++ch) out[3 * x + ch] = static_cast<std::uint8_t>(rgb[ch]);
        }
      }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
  } catch (const std::exception&) {
    jpeg_destroy_decompress(&d);
    // A fresh image, since the one being filled may already have its size and some rows.
    return Image{};
  }
  return image;
}

namespace {

// Reads the header of the JPEG file and hands it to `take`; nothing when the
// file cannot be opened or its header read.
template <typename Take>
void readJpegHeader(const std::filesystem::path& file, Take take) {
  File in(file, "rb");
  if (in.handle == nullptr) return;
  jpeg_decompress_struct d{};
  jpeg_error_mgr e{};
  d.err = jpeg_std_error(&e);
  e.error_exit = throwError;
  e.output_message = ignoreMessage;
  try {
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in.handle);
    jpeg_read_header(&d, TRUE);
    // Runs while the decompressor still exists, so `take` must copy out what it needs. If the
    // header cannot be read it is not called and the caller's initial values stand.
    take(d);
  } catch (const std::exception&) {
  }
  jpeg_destroy_decompress(&d);
}

}  // namespace

int jpegComponents(const std::filesystem::path& file) {
  int components = 0;
  readJpegHeader(file, [&](const jpeg_decompress_struct& d) { components = d.num_components; });
  return components;
}

JpegDensity jpegDensity(const std::filesystem::path& file) {
  JpegDensity density;
  readJpegHeader(file, [&](const jpeg_decompress_struct& d) {
    // Without a JFIF segment libjpeg reports unit 0 and densities of 1, so this flag is what tells
    // a stated density from a default.
    density.jfif = d.saw_JFIF_marker != 0;
    density.unit = d.density_unit;
    density.x = d.X_density;
    density.y = d.Y_density;
    density.width = static_cast<int>(d.image_width);
    density.height = static_cast<int>(d.image_height);
  });
  return density;
}

Image readTarga(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  Image image;
  if (bytes.size() < 18) return image;
  // Accepts no identification field and no colour map, and only uncompressed colour (2) or grey
  // (3). Byte 17, checked below, must be exactly 32: top row first and no alpha bits.
  const bool typeOk =
      bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 2 || bytes[2] == 3) &&
      std::all_of(bytes.begin() + 3, bytes.begin() + 8, [](auto b) { return b == 0; });
  if (!typeOk || (bytes[16] != 24 && bytes[16] != 8) || bytes[17] != 32) return image;
  // Sizes are stored low byte first: 128 and 2 make 128 + 512 = 640.
  const int width = bytes[12] | bytes[13] << 8;
  const int height = bytes[14] | bytes[15] << 8;
  const int channels = bytes[16] / 8;
  const std::size_t size = static_cast<std::size_t>(width) * height * channels;
  // A file cut short is refused, while bytes after the raster are ignored. The image is filled in
  // only after this last check, so a refused file has width 0.
  if (bytes.size() < 18 + size) return image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(bytes.begin() + 18, bytes.begin() + 18 + static_cast<std::ptrdiff_t>(size));
  if (channels == 3) {
    for (std::size_t i = 0; i < size; i += 3) std::swap(image.pixels[i], image.pixels[i + 2]);
  }
  return image;
}

namespace {

// One axis of the box filter: `count` values `stride` apart, m/d.
void scaleLine(const std::uint8_t* in, int count, int stride, int m, int d, std::uint8_t* out,
               int outStride) {
  // Cuts each source value into m sub-cells and gives each result d of them. With 5 values at 2/3
  // there are 10 sub-cells and 4 results; the second covers sub-cells 3 to 5, one of value 1 and
  // two of value 2. Needs at least one value and positive m and d.
  const long total = static_cast<long>(count) * m;  // sub-cells
  const int outCount = static_cast<int>((total - 1) / d + 1);
  for (int q = 0; q < outCount; ++q) {
    const long first = static_cast<long>(q) * d;
    const long last = std::min(first + d, total);  // exclusive
    long sum = 0;
    for (long p = first / m; p * m < last; ++p) {
      const long overlap = std::min(last, (p + 1) * m) - std::max(first, p * m);
      sum += overlap * in[p * stride];
    }
    // Divides by the sub-cells really covered, so a short last result is not darkened: in the
    // example above the fourth covers one sub-cell and equals the last value.
    out[q * outStride] = static_cast<std::uint8_t>(sum / (last - first));
  }
}

}  // namespace

Image boxFilter(const Image& source, int m, int d) {
  return boxFilter(source, m, d, m, d);
}

Image boxFilter(const Image& source, int xm, int xd, int ym, int yd) {
  // The same rounding up as outCount in scaleLine. The two must agree, because scaleLine writes
  // that many values into the buffers sized here.
  const int outWidth = static_cast<int>((static_cast<long>(source.width) * xm - 1) / xd + 1);
  const int outHeight = static_cast<int>((static_cast<long>(source.height) * ym - 1) / yd + 1);
  const int ch = source.channels;
  // Holds the rows already scaled and cut to whole bytes. That truncation happens before the
  // columns are scaled, so swapping the two passes could change results.
  Image across{outWidth, source.height, ch,
               std::vector<std::uint8_t>(static_cast<std::size_t>(outWidth) * source.height * ch)};
  for (int y = 0; y < source.height; ++y) {
    for (int k = 0; k < ch; ++k) {
      scaleLine(&source.pixels[static_cast<std::size_t>(y) * source.width * ch + k], source.width,
                ch, xm, xd, &across.pixels[static_cast<std::size_t>(y) * outWidth * ch + k], ch);
    }
  }
  Image result{outWidth, outHeight, ch,
               std::vector<std::uint8_t>(static_cast<std::size_t>(outWidth) * outHeight * ch)};
  for (int x = 0; x < outWidth; ++x) {
    for (int k = 0; k < ch; ++k) {
      // Walks down one column of one channel: neighbours are a whole row of the narrowed picture
      // apart, in the source as in the result.
      scaleLine(&across.pixels[static_cast<std::size_t>(x) * ch + k], source.height, outWidth * ch,
                ym, yd, &result.pixels[static_cast<std::size_t>(x) * ch + k], outWidth * ch);
    }
  }
  return result;
}

Image toColour(const Image& image) {
  if (image.channels == 3) return image;
  Image result{image.width, image.height, 3, {}};
  result.pixels.reserve(image.pixels.size() * 3);
  for (std::uint8_t v : image.pixels) result.pixels.insert(result.pixels.end(), {v, v, v});
  return result;
}

Image toGrey(const Image& image) {
  if (image.channels == 1) return image;
  Image result{image.width, image.height, 1, {}};
  result.pixels.reserve(image.pixels.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    // The same weights and truncation as the grey rows of writePhoto: 100, 50 and 200 give 8150 /
    // 100, so 81.
    result.pixels.push_back(static_cast<std::uint8_t>(
        (30 * image.pixels[i] + 59 * image.pixels[i + 1] + 11 * image.pixels[i + 2]) / 100));
  }
  return result;
}

}  // namespace photos
