// The TIFF data of an Exif segment, read in its own byte order. Every read is
// checked against the end, so a damaged segment only ever gives "no value":
// the orientation (exif_orientation.h) and the time taken (exif_date.h) are
// both read through it.
#pragma once

#include <cstddef>
#include <cstdint>

struct TiffBytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool bigEndian = false;
};

inline bool read16(const TiffBytes& tiff, std::size_t offset, std::uint16_t& value) {
  if (offset > tiff.size || tiff.size - offset < 2) return false;
  const std::uint8_t* p = tiff.data + offset;
  value = tiff.bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                         : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
  return true;
}

inline bool read32(const TiffBytes& tiff, std::size_t offset, std::uint32_t& value) {
  std::uint16_t first = 0, second = 0;
  if (!read16(tiff, offset, first) || !read16(tiff, offset + 2, second)) return false;
  value = tiff.bigEndian ? (std::uint32_t{first} << 16 | second)
                         : (std::uint32_t{second} << 16 | first);
  return true;
}

// The TIFF data after the "Exif\0\0" identifier of an APP1 segment's contents
// and the offset of its first directory; false when there is no valid header
// ("II" or "MM", 42).
bool openTiff(const std::uint8_t* bytes, std::size_t size, TiffBytes& tiff,
              std::uint32_t& firstDirectory);

// One entry of a directory: the tag, its type, its count and the offset of
// its value field (the value itself, or the offset of it when it is longer
// than four bytes).
struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::size_t valueField = 0;
};

// Finds the tag in the directory at `directory`; false when the directory has
// no such entry or runs past the segment before it is found.
bool findTiffEntry(const TiffBytes& tiff, std::uint32_t directory, std::uint16_t tag,
                   TiffEntry& found);
