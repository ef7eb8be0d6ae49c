/*
 * Makes JPEG input for tests in two ways, by compressing a synthetic picture with libjpeg or by
 * joining header bytes, and also starts the planner and formats the line it should print for an
 * image. The byte-level pieces are plain strings that a test concatenates in file order, so it can
 * leave out or repeat a piece. No state is kept between calls.
 */
#include "planner/tests/planner_fixtures.h"

#include <jpeglib.h>
#include <cstdio>

#include "platform/files.h"

namespace planner_test {

std::string makeJpeg(const JpegRecipe& recipe) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  // The error manager must be in place before the compressor is created, as creation can already
  // report errors. The standard one exits the process on a fatal error, so a recipe that libjpeg
  // rejects ends the whole test program.
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size zero libjpeg allocates and grows the memory itself. Both variables
  // are final only after jpeg_finish_compress.
  jpeg_mem_dest(&compressor, &buffer, &size);

  compressor.image_width = static_cast<JDIMENSION>(recipe.width);
  compressor.image_height = static_cast<JDIMENSION>(recipe.height);
  compressor.input_components = recipe.components;
  compressor.in_color_space = recipe.components == 1   ? JCS_GRAYSCALE
                              : recipe.components == 4 ? JCS_CMYK
                                                       : JCS_RGB;
  // The defaults depend on the input colour space and overwrite the other settings, so the colour
  // space is set before this call and each deviation after it.
  jpeg_set_defaults(&compressor);
  compressor.write_JFIF_header = recipe.jfifMarker ? TRUE : FALSE;
  // Quality 1 scales the standard tables by 5000 percent, so an entry of 16 becomes 800. FALSE
  // lifts the baseline limit of 255, which leaves entries that need 16 bits.
  if (recipe.kind == JpegKind::extendedSequential) jpeg_set_quality(&compressor, 1, FALSE);
  if (recipe.kind == JpegKind::progressive || recipe.kind == JpegKind::progressiveArithmetic) {
    jpeg_simple_progression(&compressor);
  }
  if (recipe.kind == JpegKind::arithmetic || recipe.kind == JpegKind::progressiveArithmetic) {
    compressor.arith_code = TRUE;
  }

  jpeg_start_compress(&compressor, TRUE);
  // Extra markers have to be written after the start of compression and before the first row of
  // pixels.
  if (recipe.exifBytes != 0) {
    std::string exif = "Exif";
    exif.append(2, '\0');
    exif.resize(recipe.exifBytes, '\x5A');
    jpeg_write_marker(&compressor, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  if (!recipe.comment.empty()) {
    jpeg_write_marker(&compressor, JPEG_COM, reinterpret_cast<const JOCTET*>(recipe.comment.data()),
                      static_cast<unsigned>(recipe.comment.size()));
  }
  std::vector<JSAMPLE> row(static_cast<std::size_t>(recipe.width * recipe.components));
  while (compressor.next_scanline < compressor.image_height) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i] = static_cast<JSAMPLE>((i * 7 + compressor.next_scanline * 13) & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compressor, rows, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  // Destroying the compressor leaves the output buffer to the caller, so it is copied here and
  // then freed.
  std::string file(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return file;
}

std::string startOfImage() {
  return "\xFF\xD8";
}

std::string segment(std::uint8_t code, const std::string& payload) {
  // The stored length counts its own two bytes but not the marker: a payload of 4 bytes gives 0,
  // 6.
  const std::size_t length = payload.size() + 2;
  std::string bytes = {'\xFF', static_cast<char>(code), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)};
  return bytes + payload;
}

std::string frameHeader(std::uint8_t code, int width, int height, int components) {
  std::string payload = {8,
                         static_cast<char>(height >> 8),
                         static_cast<char>(height & 0xFF),
                         static_cast<char>(width >> 8),
                         static_cast<char>(width & 0xFF),
                         static_cast<char>(components)};
  // Each component takes three bytes: its number from 1, sampling 1 x 1, and quantisation table 0.
  for (int c = 0; c < components; ++c) payload += {static_cast<char>(c + 1), '\x11', '\0'};
  return segment(code, payload);
}

std::string scanData() {
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  return segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34\x56\xFF\xD9";
}

std::string dosName(const std::filesystem::path& host) {
  return dos::dosPathOfHost(host.string());
}

testing_support::RunResult runPlanner(const testing_support::TempDir& directory,
                                      const std::vector<std::string>& words,
                                      const std::map<std::string, std::string>& environment) {
  testing_support::RunOptions run;
  run.directory = directory.path();
  run.environment = environment;
  return testing_support::runProgram("rasplan", words, run);
}

std::string summaryLine(const std::string& name, int width, int height, bool grey) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%7d*%-5d", width, height);
  std::string line = name;
  // Only the part after the last backslash counts for the padding. Without a backslash rfind gives
  // npos and the unsigned arithmetic wraps to the full length: A.JPG gives 5 and gets 7 spaces.
  const std::size_t last = name.size() - name.rfind('\\') - 1;
  if (last < 12) line.append(12 - last, ' ');
  return line + numbers + (grey ? "greyscale" : "true colour") + "\r\n";
}

}  // namespace planner_test
