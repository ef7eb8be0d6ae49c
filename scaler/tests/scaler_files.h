// What the scaler's tests share: Targa files made from rasters, the closed
// form of the box filter to compare against, and running raszoom.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/targa.h"
#include "platform/files.h"
#include "tests/support/run_program.h"
#include "tests/support/targa_file.h"

namespace scaler_test {

using Bytes = std::vector<std::uint8_t>;

struct Image {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  int bytesPerPixel = 1;
  Bytes raster;  // rows top first, bytesPerPixel bytes per pixel
};

// A complete Targa file of the image (header as the tools write it).
inline std::string targaFile(const Image& image) {
  return testing_support::targaFile(image.width, image.height, image.bytesPerPixel == 1,
                                    image.raster);
}

// The image of a file the scaler wrote; the header is returned too.
inline Image imageOf(const std::string& file, TargaHeader* header = nullptr) {
  TargaBytes bytes{};
  for (std::size_t i = 0; i < bytes.size() && i < file.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(file[i]);
  }
  const TargaHeader h = decodeTargaHeader(bytes);
  if (header != nullptr) *header = h;
  Image image{h.width, h.height, bytesPerPixel(h), {}};
  if (file.size() > kTargaHeaderSize)
    image.raster.assign(file.begin() + kTargaHeaderSize, file.end());
  return image;
}

// One axis of the closed form: value q of a line of `count` values scaled by
// m/d is the truncated mean of the values under the sub-cells q*d up to
// min((q+1)*d, count*m), every value covering m sub-cells.
inline std::vector<std::uint32_t> scaleLine(const std::vector<std::uint32_t>& line, std::uint32_t m,
                                            std::uint32_t d) {
  const std::uint32_t cells = static_cast<std::uint32_t>(line.size()) * m;
  std::vector<std::uint32_t> out;
  for (std::uint32_t start = 0; start < cells; start += d) {
    const std::uint32_t end = std::min(start + d, cells);
    std::uint32_t sum = 0;
    for (std::uint32_t cell = start; cell < end; ++cell) sum += line[cell / m];
    out.push_back(sum / (end - start));
  }
  return out;
}

// The whole image by the closed form, horizontally, then vertically.
inline Image modelScale(const Image& in, std::uint32_t xMul, std::uint32_t xDiv, std::uint32_t yMul,
                        std::uint32_t yDiv) {
  const int bpp = in.bytesPerPixel;
  std::vector<std::vector<std::uint32_t>> rows;  // horizontally scaled, per channel
  std::uint32_t outWidth = 0;
  for (std::uint32_t r = 0; r < in.height; ++r) {
    std::vector<std::uint32_t> row;
    for (int c = 0; c < bpp; ++c) {
      std::vector<std::uint32_t> line;
      for (std::uint32_t x = 0; x < in.width; ++x)
        line.push_back(in.raster[(r * in.width + x) * bpp + c]);
      const std::vector<std::uint32_t> scaled = scaleLine(line, xMul, xDiv);
      outWidth = static_cast<std::uint32_t>(scaled.size());
      row.resize(outWidth * bpp);
      for (std::uint32_t x = 0; x < outWidth; ++x) row[x * bpp + c] = scaled[x];
    }
    rows.push_back(row);
  }
  Image out;
  out.width = static_cast<std::uint16_t>(outWidth);
  out.bytesPerPixel = bpp;
  std::vector<std::vector<std::uint32_t>> columns(outWidth * bpp);
  for (std::uint32_t i = 0; i < outWidth * bpp; ++i) {
    std::vector<std::uint32_t> column;
    for (const auto& row : rows) column.push_back(row[i]);
    columns[i] = scaleLine(column, yMul, yDiv);
  }
  out.height = static_cast<std::uint16_t>(columns[0].size());
  out.raster.resize(std::size_t{out.width} * out.height * bpp);
  for (std::uint32_t i = 0; i < outWidth * bpp; ++i) {
    for (std::uint32_t y = 0; y < out.height; ++y) {
      out.raster[y * outWidth * bpp + i] = static_cast<std::uint8_t>(columns[i][y]);
    }
  }
  return out;
}

// The DOS full path under which raszoom sees a file of the directory.
inline std::string dosName(const testing_support::TempDir& dir, const std::string& name) {
  return dos::dosPathOfHost((dir.path() / name).string());
}

inline testing_support::RunResult zoom(const testing_support::TempDir& dir,
                                       const std::vector<std::string>& words,
                                       const std::string& input = "") {
  testing_support::RunOptions options;
  options.directory = dir.path();
  options.input = input;
  return testing_support::runProgram("raszoom", words, options);
}

}  // namespace scaler_test
