#include "common/exif_orientation.h"

namespace {

constexpr std::uint8_t kIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

// The TIFF data after the identifier, read in its own byte order. Every read
// is checked against the end, so a damaged segment can only give "upright".
struct TiffBytes {
  const std::uint8_t* data;
  std::size_t size;
  bool bigEndian;
};

bool read16(const TiffBytes& tiff, std::size_t offset, std::uint16_t& value) {
  if (offset > tiff.size || tiff.size - offset < 2) return false;
  const std::uint8_t* p = tiff.data + offset;
  value = tiff.bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                         : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  return true;
}

bool read32(const TiffBytes& tiff, std::size_t offset, std::uint32_t& value) {
  std::uint16_t first = 0, second = 0;
  if (!read16(tiff, offset, first) || !read16(tiff, offset + 2, second)) return false;
  value = tiff.bigEndian ? (std::uint32_t{first} << 16 | second)
                         : (std::uint32_t{second} << 16 | first);
  return true;
}

}  // namespace

bool isExifSegment(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < sizeof kIdentifier) return false;
  for (std::size_t i = 0; i < sizeof kIdentifier; ++i) {
    if (bytes[i] != kIdentifier[i]) return false;
  }
  return true;
}

ExifOrientation exifOrientation(const std::uint8_t* bytes, std::size_t size) {
  if (!isExifSegment(bytes, size)) return kUpright;
  TiffBytes tiff{bytes + sizeof kIdentifier, size - sizeof kIdentifier, false};
  if (tiff.size < 8) return kUpright;
  if (tiff.data[0] == 'M' && tiff.data[1] == 'M') {
    tiff.bigEndian = true;
  } else if (tiff.data[0] != 'I' || tiff.data[1] != 'I') {
    return kUpright;
  }
  std::uint16_t magic = 0;
  std::uint32_t directory = 0;
  if (!read16(tiff, 2, magic) || magic != 42 || !read32(tiff, 4, directory)) return kUpright;

  std::uint16_t count = 0;
  if (!read16(tiff, directory, count)) return kUpright;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{directory} + 2 + i * kEntrySize;
    std::uint16_t tag = 0, type = 0, value = 0;
    std::uint32_t valueCount = 0;
    if (!read16(tiff, entry, tag) || !read16(tiff, entry + 2, type) ||
        !read32(tiff, entry + 4, valueCount) || !read16(tiff, entry + 8, value)) {
      return kUpright;  // the directory runs past the segment
    }
    if (tag != kOrientationTag) continue;
    if (type != kShortType || valueCount == 0 || value < kUpright ||
        value > kQuarterTurnAnticlockwise) {
      return kUpright;
    }
    return static_cast<ExifOrientation>(value);
  }
  return kUpright;
}
