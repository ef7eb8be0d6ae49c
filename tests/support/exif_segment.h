// Exif segments as a camera writes them, for tests that need a photograph
// turned on its side: the contents of an APP1 segment (after its length) with
// a first directory that holds a few tags and the orientation.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

// "Exif\0\0", a TIFF header in the byte order asked for, and a directory of
// three entries (Make, Orientation, XResolution's place-holder) so that the
// orientation is not the first tag; `orientation` is stored as given.
inline std::vector<std::uint8_t> exifSegment(int orientation, bool bigEndian) {
  std::vector<std::uint8_t> d = {'E', 'x', 'i', 'f', 0, 0};
  auto put16 = [&](unsigned v) {
    if (bigEndian) {
      d.push_back(static_cast<std::uint8_t>(v >> 8));
      d.push_back(static_cast<std::uint8_t>(v & 0xFF));
    } else {
      d.push_back(static_cast<std::uint8_t>(v & 0xFF));
      d.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto put32 = [&](unsigned v) {
    if (bigEndian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  d.push_back(bigEndian ? 'M' : 'I');
  d.push_back(bigEndian ? 'M' : 'I');
  put16(42);
  put32(8);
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
  return d;
}

}  // namespace testing_support
