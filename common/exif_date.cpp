/*
 * Turns the date and fraction texts of an Exif segment into one signed count of milliseconds.
 * exifTimeTaken goes from the TIFF header to the first directory, from there to the Exif directory
 * and its two tags, then hands both texts to exifDateMilliseconds, which checks each date field
 * before daysFromCivil does the calendar sum. The texts are pointers into the caller's bytes, not
 * copies, and nothing is kept between calls.
 */
#include "common/exif_date.h"

#include "common/tiff_bytes.h"

namespace {

constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;
constexpr std::uint16_t kSubSecTimeOriginalTag = 0x9291;
constexpr std::uint16_t kAsciiType = 2;
constexpr std::uint16_t kLongType = 4;
constexpr std::size_t kDateLength = 19;  // "YYYY:MM:DD HH:MM:SS"

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // January and February count as months of the year before, which puts the leap day at the year's
  // end, so the month formula needs no leap case. 1970-01-01 becomes year 1969, era 4, year of era
  // 369, day of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 = 0.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The digits at [from, from + count) as a number, or false.
bool digitsAt(const char* text, std::size_t from, std::size_t count, std::int64_t& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Where an ASCII value of the entry lies in the segment, and how long it is.
bool asciiValue(const TiffBytes& tiff, const TiffEntry& entry, const char*& text,
                std::size_t& size) {
  if (entry.type != kAsciiType || entry.count == 0) return false;
  std::size_t offset = entry.valueField;
  // Up to four bytes sit in the value field itself; for a longer text the field holds its offset
  // from the TIFF header.
  if (entry.count > 4) {
    std::uint32_t pointer = 0;
    if (!read32(tiff, entry.valueField, pointer)) return false;
    offset = pointer;
  }
  // Testing the offset first keeps the subtraction from wrapping. Inline texts need this test too,
  // since findTiffEntry vouches for only two bytes of the value field.
  if (offset > tiff.size || tiff.size - offset < entry.count) return false;
  text = reinterpret_cast<const char*>(tiff.data + offset);
  size = entry.count;
  return true;
}

}  // namespace

std::optional<std::int64_t> exifDateMilliseconds(const char* date, std::size_t size,
                                                 const char* fraction, std::size_t fractionSize) {
  if (date == nullptr || size < kDateLength) return std::nullopt;
  if (date[4] != ':' || date[7] != ':' || date[10] != ' ' || date[13] != ':' || date[16] != ':') {
    return std::nullopt;
  }
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digitsAt(date, 0, 4, year) || !digitsAt(date, 5, 2, month) || !digitsAt(date, 8, 2, day) ||
      !digitsAt(date, 11, 2, hour) || !digitsAt(date, 14, 2, minute) ||
      !digitsAt(date, 17, 2, second)) {
    return std::nullopt;
  }
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to pass here before it indexes kMonthDays. Second 60 is let through as a leap
  // second and counts as the next minute's first.
  if (year == 0 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  const std::int64_t monthDays = kMonthDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
  if (day > monthDays) return std::nullopt;

  std::int64_t milliseconds = 0;
  // The first digit is worth hundreds: "5" gives 500, "07" gives 70, and "1239" stops at 123 when
  // scale reaches 0.
  std::int64_t scale = 100;
  for (std::size_t i = 0; i < fractionSize && scale > 0; ++i) {
    if (fraction[i] < '0' || fraction[i] > '9') break;
    milliseconds += (fraction[i] - '0') * scale;
    scale /= 10;
  }
  const std::int64_t seconds =
      daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return seconds * 1000 + milliseconds;
}

std::optional<std::int64_t> exifTimeTaken(const std::uint8_t* bytes, std::size_t size) {
  TiffBytes tiff;
  std::uint32_t first = 0;
  TiffEntry pointer;
  std::uint32_t exifDirectory = 0;
  if (!openTiff(bytes, size, tiff, first) ||
      !findTiffEntry(tiff, first, kExifDirectoryTag, pointer) ||
      (pointer.type != kLongType && pointer.type != 13 /* IFD */) ||
      !read32(tiff, pointer.valueField, exifDirectory)) {
    return std::nullopt;
  }
  TiffEntry dateEntry;
  const char* date = nullptr;
  std::size_t dateSize = 0;
  if (!findTiffEntry(tiff, exifDirectory, kDateTimeOriginalTag, dateEntry) ||
      !asciiValue(tiff, dateEntry, date, dateSize)) {
    return std::nullopt;
  }
  TiffEntry fractionEntry;
  const char* fraction = nullptr;
  std::size_t fractionSize = 0;
  // A fraction that cannot be read costs only the milliseconds; the date still counts.
  if (!findTiffEntry(tiff, exifDirectory, kSubSecTimeOriginalTag, fractionEntry) ||
      !asciiValue(tiff, fractionEntry, fraction, fractionSize)) {
    fraction = nullptr;
    fractionSize = 0;
  }
  return exifDateMilliseconds(date, dateSize, fraction, fractionSize);
}
