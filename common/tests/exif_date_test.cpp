// The time taken of an Exif segment: the date text, the fraction, and the way
// to it through the first directory's pointer, with damaged segments.
#include "common/exif_date.h"
#include "tests/support/exif_segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 2024-06-01 10:00:05 as seconds since 1970.
constexpr std::int64_t kJune = 1717236005;

TEST(ExifDate, ReadsTheDateTextAndItsFraction) {
  struct Case {
    const char* date;
    const char* fraction;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2024:06:01 10:00:05", "", kJune * 1000},
      {"2024:06:01 10:00:05", "5", kJune * 1000 + 500},
      {"2024:06:01 10:00:05", "071234", kJune * 1000 + 71},
      {"2024:06:01 10:00:05", "4 ", kJune * 1000 + 400},
      {"1970:01:01 00:00:00", "", 0},
      {"1969:12:31 23:59:59", "", -1000},
      {"2024:02:29 00:00:00", "", 1709164800000},
      {"2023:02:29 00:00:00", "", std::nullopt},
      {"2024:13:01 00:00:00", "", std::nullopt},
      {"2024:06:00 00:00:00", "", std::nullopt},
      {"2024:06:01 24:00:00", "", std::nullopt},
      {"0000:00:00 00:00:00", "", std::nullopt},
      {"    :  :     :  :  ", "", std::nullopt},
      {"2024-06-01 10:00:05", "", std::nullopt},
      {"2024:06:01 10:0", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        exifDateMilliseconds(c.date, std::strlen(c.date), c.fraction, std::strlen(c.fraction)),
        c.expected)
        << c.date << " " << c.fraction;
  }
}

// A segment whose first directory points to the Exif directory with the
// date, and the fraction when given; in either byte order.
std::vector<std::uint8_t> segment(const std::string& date, const std::string& fraction,
                                  bool bigEndian, std::uint32_t exifPointer = 26) {
  testing_support::ExifWriter w(bigEndian);
  const auto put16 = [&](unsigned v) { w.put16(v); };
  const auto put32 = [&](unsigned v) { w.put32(v); };
  std::vector<std::uint8_t>& d = w.bytes;
  put16(1);  // the first directory at 8: the pointer
  put16(0x8769);
  put16(4);
  put32(1);
  put32(exifPointer);
  put32(0);
  const unsigned entries = fraction.empty() ? 1 : 2;  // the Exif directory at 26
  put16(entries);
  put16(0x9003);
  put16(2);
  put32(static_cast<unsigned>(date.size() + 1));
  put32(26 + 2 + entries * 12 + 4);
  if (!fraction.empty()) {
    put16(0x9291);
    put16(2);
    put32(static_cast<unsigned>(fraction.size() + 1));
    for (char c : fraction) d.push_back(static_cast<std::uint8_t>(c));
    d.resize(d.size() + 4 - fraction.size(), 0);
  }
  put32(0);
  for (char c : date) d.push_back(static_cast<std::uint8_t>(c));
  d.push_back(0);
  return d;
}

TEST(ExifDate, FindsTheDateThroughTheExifDirectory) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    const auto plain = segment("2024:06:01 10:00:05", "", bigEndian);
    EXPECT_EQ(exifTimeTaken(plain.data(), plain.size()), kJune * 1000);
    const auto fine = segment("2024:06:01 10:00:05", "25", bigEndian);
    EXPECT_EQ(exifTimeTaken(fine.data(), fine.size()), kJune * 1000 + 250);
    // Damaged: the pointer past the end, the date cut off, no identifier.
    const auto astray = segment("2024:06:01 10:00:05", "", bigEndian, 4000);
    EXPECT_EQ(exifTimeTaken(astray.data(), astray.size()), std::nullopt);
    for (std::size_t cut = 0; cut < plain.size() - 2; cut += 3) {
      EXPECT_EQ(exifTimeTaken(plain.data(), cut), std::nullopt) << cut;
    }
    auto other = plain;
    other[0] = 'X';
    EXPECT_EQ(exifTimeTaken(other.data(), other.size()), std::nullopt);
  }
  EXPECT_EQ(exifTimeTaken(nullptr, 0), std::nullopt);
}

}  // namespace
