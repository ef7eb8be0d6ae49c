// Exif segments as a camera writes them, for tests that need a photograph
// turned on its side: the contents of an APP1 segment (after its length) with
// a first directory that holds a few tags and the orientation.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// The contents of an Exif segment being written: "Exif\0\0" and a TIFF
// header in the byte order asked for, whose first directory follows at
// offset 8 of the TIFF data.
struct ExifWriter {
  explicit ExifWriter(bool bigEndianOrder) : bigEndian(bigEndianOrder) {
    bytes.push_back(bigEndian ? 'M' : 'I');
    bytes.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);
  }
  void put16(unsigned v) {
    const auto high = static_cast<std::uint8_t>(v >> 8 & 0xFF);
    const auto low = static_cast<std::uint8_t>(v & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  void put32(unsigned v) {
    put16(bigEndian ? v >> 16 : v & 0xFFFF);
    put16(bigEndian ? v & 0xFFFF : v >> 16);
  }
  bool bigEndian;
  std::vector<std::uint8_t> bytes = {'E', 'x', 'i', 'f', 0, 0};
};

// A directory of three entries (Make, Orientation, XResolution's
// place-holder) so that the orientation is not the first tag; `orientation`
// is stored as given.
inline std::vector<std::uint8_t> exifSegment(int orientation, bool bigEndian) {
  ExifWriter w(bigEndian);
  auto put16 = [&](unsigned v) { w.put16(v); };
  auto put32 = [&](unsigned v) { w.put32(v); };
  std::vector<std::uint8_t>& d = w.bytes;
  put16(3);
  put16(0x010F);  // Make: ASCII, 4 bytes in the entry itself
  put16(2);
  put32(4);
  d.insert(d.end(), {'C', 'A', 'M', 0});
  put16(0x0112);  // Orientation: one SHORT, left-justified in the value field
  put16(3);
  put32(1);
  put16(static_cast<unsigned>(orientation));
  put16(0);
  put16(0x011A);  // XResolution: a RATIONAL stored elsewhere (never read)
  put16(5);
  put32(1);
  put32(8 + 2 + 3 * 12 + 4);
  put32(0);  // no further directory
  put32(72);
  put32(1);
  return w.bytes;
}

}  // namespace testing_support
