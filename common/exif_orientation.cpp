/*
 * Opens an Exif segment as TIFF data, searches one directory for a tag, and reads the orientation
 * with these two steps. openTiff must succeed first, because it sets the byte order and the first
 * directory's offset that findTiffEntry works from. Offsets count from the byte after the
 * identifier, and the view points into the caller's bytes.
 */
#include "common/exif_orientation.h"

#include "common/tiff_bytes.h"

namespace {

constexpr std::uint8_t kIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntrySize = 12;

}  // namespace

bool openTiff(const std::uint8_t* bytes, std::size_t size, TiffBytes& tiff,
              std::uint32_t& firstDirectory) {
  if (!isExifSegment(bytes, size)) return false;
  tiff = TiffBytes{bytes + sizeof kIdentifier, size - sizeof kIdentifier, false};
  if (tiff.size < 8) return false;
  if (tiff.data[0] == 'M' && tiff.data[1] == 'M') {
    tiff.bigEndian = true;
  } else if (tiff.data[0] != 'I' || tiff.data[1] != 'I') {
    return false;
  }
  // The number is read in the order just chosen, so a header whose letters contradict its bytes
  // fails: 42 read the wrong way round is 10752.
  std::uint16_t magic = 0;
  return read16(tiff, 2, magic) && magic == 42 && read32(tiff, 4, firstDirectory);
}

bool findTiffEntry(const TiffBytes& tiff, std::uint32_t directory, std::uint16_t tag,
                   TiffEntry& found) {
  std::uint16_t count = 0;
  if (!read16(tiff, directory, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{directory} + 2 + i * kEntrySize;
    TiffEntry e;
    // Ten of the entry's twelve bytes are enough, as a SHORT fills only the first two of the value
    // field.
    if (!read16(tiff, entry, e.tag) || !read16(tiff, entry + 2, e.type) ||
        !read32(tiff, entry + 4, e.count) || entry + 10 > tiff.size) {
      return false;  // the directory runs past the segment
    }
    if (e.tag != tag) continue;
    // This is the field's position, not its value; the caller decides by type and count how to
    // read it.
    e.valueField = entry + 8;
    found = e;
    return true;
  }
  return false;
}

bool isExifSegment(const std::uint8_t* bytes, std::size_t size) {
  if (bytes == nullptr || size < sizeof kIdentifier) return false;
  for (std::size_t i = 0; i < sizeof kIdentifier; ++i) {
    if (bytes[i] != kIdentifier[i]) return false;
  }
  return true;
}

ExifOrientation exifOrientation(const std::uint8_t* bytes, std::size_t size) {
  TiffBytes tiff;
  std::uint32_t directory = 0;
  TiffEntry entry;
  std::uint16_t value = 0;
  if (!openTiff(bytes, size, tiff, directory) ||
      !findTiffEntry(tiff, directory, kOrientationTag, entry) || entry.type != kShortType ||
      entry.count == 0 || !read16(tiff, entry.valueField, value) || value < kUpright ||
      value > kQuarterTurnAnticlockwise) {
    return kUpright;
  }
  return static_cast<ExifOrientation>(value);
}
