// Targa images for the merger's tests: made in memory, and read back from a
// file with the suite's own header reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/targa.h"
#include "platform/files.h"
#include "tests/support/targa_file.h"

namespace merger_test {

using testing_support::targaFile;

// A raster in which every byte differs from its neighbours, so that a shifted
// or mirrored copy shows.
inline std::vector<std::uint8_t> patternRaster(std::size_t bytes, std::uint8_t seed) {
  std::vector<std::uint8_t> raster(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    raster[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  }
  return raster;
}

inline std::vector<std::uint8_t> solidRaster(std::size_t pixels, std::vector<std::uint8_t> pixel) {
  std::vector<std::uint8_t> raster;
  for (std::size_t i = 0; i < pixels; ++i) raster.insert(raster.end(), pixel.begin(), pixel.end());
  return raster;
}

struct LoadedImage {
  TargaHeader header;
  std::vector<std::uint8_t> raster;

  int bytesPerPixel() const { return ::bytesPerPixel(header); }
  // The bytes of the pixel at column x, row y.
  std::vector<std::uint8_t> pixel(int x, int y) const {
    const std::size_t at = (std::size_t(y) * header.width + x) * bytesPerPixel();
    return {raster.begin() + at, raster.begin() + at + bytesPerPixel()};
  }
};

// Reads an image file through the suite's header reader (all checks) and
// requires the file to hold exactly the raster its header promises.
inline LoadedImage loadImage(const std::filesystem::path& file) {
  LoadedImage image;
  dos::Handle handle = dos::kNoHandle;
  const TargaCheck check =
      readTargaHeader(dos::dosPathOfHost(file.string()), dos::Access::read, handle, image.header);
  EXPECT_EQ(check, TargaCheck::ok) << file;
  if (check != TargaCheck::ok) {
    if (handle != dos::kNoHandle) dos::closeFile(handle);
    return image;
  }
  const std::size_t rasterBytes =
      std::size_t{image.header.width} * image.header.height * ::bytesPerPixel(image.header);
  image.raster.resize(rasterBytes + 1);
  std::size_t done = 0;
  EXPECT_EQ(dos::readFile(handle, image.raster.data(), image.raster.size(), done), dos::kSuccess);
  EXPECT_EQ(done, rasterBytes) << file << ": the file is not header plus raster";
  image.raster.resize(rasterBytes);
  dos::closeFile(handle);
  return image;
}

}  // namespace merger_test
