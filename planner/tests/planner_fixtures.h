// What the planner's tests share: JPEG files made with libjpeg, JPEG headers
// put together byte by byte, the DOS names of test files, and a planner run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace planner_test {

// The first three lines of every run.
inline const std::string kBanner = "\r\nRASPLAN " RAS_SUITE_VERSION "\r\n\r\n";

// How a JPEG file made with libjpeg is coded.
enum class JpegKind {
  baseline,
  extendedSequential,  // 16-bit quantisation tables
  progressive,
  arithmetic,
  progressiveArithmetic,
};

struct JpegRecipe {
  int width = 16;
  int height = 8;
  int components = 3;  // 1 greyscale, 3 colour, 4 CMYK
  JpegKind kind = JpegKind::baseline;
  bool jfifMarker = true;     // APP0
  std::size_t exifBytes = 0;  // an APP1 segment of this size when not 0
  std::string comment;        // a COM segment when not empty
};

// A complete JPEG file.
std::string makeJpeg(const JpegRecipe& recipe);

// Header pieces: SOI; a segment with its length; a frame header of the given
// marker code; the start of scan with some bytes of image data.
std::string startOfImage();
std::string segment(std::uint8_t code, const std::string& payload);
std::string frameHeader(std::uint8_t code, int width, int height, int components);
std::string scanData();

// The DOS name of a host path, as the programs see it.
std::string dosName(const std::filesystem::path& host);

// rasplan run in the directory with TEMP and TMP unset unless given.
testing_support::RunResult runPlanner(const testing_support::TempDir& directory,
                                      const std::vector<std::string>& words,
                                      const std::map<std::string, std::string>& environment = {});

// The summary line of one image.
std::string summaryLine(const std::string& name, int width, int height, bool grey);

}  // namespace planner_test
