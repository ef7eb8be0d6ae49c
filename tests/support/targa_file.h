// Targa files for the tests of the image tools, made in memory with the
// header the tools themselves write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/targa.h"

namespace testing_support {

// A complete Targa file of the given size and type with these raster bytes.
inline std::string targaFile(std::uint16_t width, std::uint16_t height, bool grey,
                             const std::vector<std::uint8_t>& raster) {
  const TargaBytes header = encodeTargaHeader(newTargaHeader(width, height, grey));
  std::string file(header.begin(), header.end());
  file.append(raster.begin(), raster.end());
  return file;
}

}  // namespace testing_support
