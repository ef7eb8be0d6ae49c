// The Exif orientation reader on segments built byte for byte: both byte
// orders, every value, and the damaged segments a file may carry.
#include "common/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/exif_segment.h"

namespace {

using testing_support::exifSegment;

int orientationOf(const std::vector<std::uint8_t>& segment) {
  return exifOrientation(segment.data(), segment.size());
}

// The loop includes both ends, from kUpright, which is 1, to kQuarterTurnAnticlockwise, which is
// 8.
TEST(ExifOrientation, ReadsEveryValueInBothByteOrders) {
  for (const bool bigEndian : {false, true}) {
    for (int value = kUpright; value <= kQuarterTurnAnticlockwise; ++value) {
      EXPECT_EQ(orientationOf(exifSegment(value, bigEndian)), value)
          << "value " << value << (bigEndian ? " big-endian" : " little-endian");
    }
  }
}

TEST(ExifOrientation, DamagedOrForeignSegmentsMeanUpright) {
  struct Case {
    const char* note;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case gets a fresh little-endian segment of value 6 and damages it. The index 6 + 8 + 2 +
  // 12 = 28 skips the identifier, the TIFF header, the entry count and one entry, so the
  // orientation entry starts there: tag at +0, type at +2, count at +4, value at +8.
  auto changed = [&](const char* note, auto change) {
    std::vector<std::uint8_t> bytes = exifSegment(kQuarterTurnClockwise, false);
    change(bytes);
    cases.push_back({note, bytes});
  };
  cases.push_back({"empty", {}});
  cases.push_back({"identifier only", {'E', 'x', 'i', 'f', 0, 0}});
  changed("value 0", [](auto& b) { b[6 + 8 + 2 + 12 + 8] = 0; });
  changed("value 9", [](auto& b) { b[6 + 8 + 2 + 12 + 8] = 9; });
  // The high byte makes the value 262; a reader that looked at the low byte alone would see a
  // valid 6.
  changed("value 256 + 6", [](auto& b) { b[6 + 8 + 2 + 12 + 9] = 1; });
  changed("type LONG instead of SHORT", [](auto& b) { b[6 + 8 + 2 + 12 + 2] = 4; });
  changed("count 0", [](auto& b) { b[6 + 8 + 2 + 12 + 4] = 0; });
  changed("XMP identifier", [](auto& b) { b[0] = 'h'; });
  changed("byte order IM", [](auto& b) { b[7] = 'M'; });
  changed("magic 43", [](auto& b) { b[8] = 43; });
  changed("directory offset past the end", [](auto& b) { b[10] = 0xF0; });
  changed("directory offset 2^32 - 1", [](auto& b) { b[10] = b[11] = b[12] = b[13] = 0xFF; });
  // The tag is changed as well, since the search would otherwise find the orientation before it
  // ran off the end.
  changed("directory count past the end, no orientation within", [](auto& b) {
    b[6 + 8] = 0xFF;
    b[6 + 9] = 0xFF;
    b[6 + 8 + 2 + 12] = 0x13;
  });
  // 37 bytes keep the low byte of the value, at 36, and lose the high one.
  changed("cut inside the orientation entry", [](auto& b) { b.resize(6 + 8 + 2 + 12 + 9); });
  changed("tag missing", [](auto& b) { b[6 + 8 + 2 + 12] = 0x13; });
  for (const Case& c : cases) EXPECT_EQ(orientationOf(c.bytes), kUpright) << c.note;
  EXPECT_EQ(exifOrientation(nullptr, 0), kUpright);
}

TEST(ExifOrientation, EveryCutOfAGoodSegmentIsReadSafely) {
  // Under the sanitizers this shows that no prefix is read past its end.
  const std::vector<std::uint8_t> whole = exifSegment(kQuarterTurnAnticlockwise, true);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    // A copy of exactly this size; within the whole segment a read past the cut would still hit
    // valid memory and go unnoticed.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + size);
    const int value = orientationOf(cut);
    EXPECT_TRUE(value == kUpright || value == kQuarterTurnAnticlockwise) << size;
  }
}

}  // namespace
