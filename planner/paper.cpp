/*
 * Turns the options about a printed sheet into pixel sizes and positions. Each reader checks one
 * argument, ends the program if it is bad, and otherwise stores its value in sheetRequest, where a
 * later argument replaces an earlier one. settleSheet then derives the fields of options from it,
 * and placeOnPaper moves the finished arrangement onto the paper. Both change values in place, so
 * each must run once, in that order.
 */
#include "planner/paper.h"

#include <algorithm>

#include "common/common.h"
#include "planner/image_list.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"

SheetRequest sheetRequest;

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// A decimal number of up to three decimals, at least one digit, in
// thousandths.
bool readThousandths(std::string_view text, std::int64_t& thousandths) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && decimals.empty()) return false;
  // Nine digits at most keep the later products, by the units of an inch and by twice the
  // resolution, inside 64 bits.
  if (whole.size() > 9 || decimals.size() > 3) return false;
  if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
      !std::all_of(decimals.begin(), decimals.end(), isDigit)) {
    return false;
  }
  thousandths = 0;
  for (char c : whole) thousandths = thousandths * 10 + (c - '0');
  // Missing decimals count as zeros: 8.5 goes through 8, 85 and 850 to 8500.
  for (std::size_t i = 0; i < 3; ++i) {
    thousandths = thousandths * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  }
  return true;
}

std::uint16_t toWord(std::int64_t value) {
  return static_cast<std::uint16_t>(value);
}

// The pixels of a length that must give at least one, and at most the
// largest index side.
std::uint16_t sidePixels(std::int64_t units, const std::string& argument) {
  // Needs options.resolution to be settled first. A length above zero can still fail here: 0.01 mm
  // is 100 units, which rounds to 0 pixels at 300 dpi.
  const std::int64_t pixels = lengthPixels(units, options.resolution);
  if (pixels < 1) fatalError(msg::zeroLength + argument + msg::quote);
  if (pixels > kLargestIndexSide) {
    fatalError(msg::paperTooLarge + argument + msg::paperAt + std::to_string(options.resolution) +
               msg::paperIs + std::to_string(pixels) + msg::paperMore);
  }
  return toWord(pixels);
}

}  // namespace

bool looksLikeLength(std::string_view text) {
  std::size_t letters = 0;
  while (letters < text.size() && isLetter(text[text.size() - 1 - letters])) ++letters;
  const std::string_view number = text.substr(0, text.size() - letters);
  // Points are not counted, so 1.2.3MM passes as an attempt at a length and readLength then
  // refuses its number.
  return letters >= 2 && !number.empty() &&
         std::all_of(number.begin(), number.end(), [](char c) { return isDigit(c) || c == '.'; });
}

bool readLength(std::string_view text, std::int64_t bareUnit, std::int64_t& units,
                bool& unitKnown) {
  std::size_t letters = 0;
  while (letters < text.size() && isLetter(text[text.size() - 1 - letters])) ++letters;
  const std::string_view unit = text.substr(text.size() - letters);
  std::int64_t perUnit = 0;
  if (unit == "MM") {
    perUnit = kUnitsPerMillimetre;
  } else if (unit == "CM") {
    perUnit = 10 * kUnitsPerMillimetre;
  } else if (unit == "IN") {
    perUnit = kUnitsPerInch;
  } else if (unit.empty()) {
    perUnit = bareUnit;
  }
  unitKnown = perUnit != 0;
  std::int64_t thousandths = 0;
  if (!readThousandths(text.substr(0, text.size() - letters), thousandths)) {
    unitKnown = true;  // the number is what is wrong
    return false;
  }
  if (perUnit == 0) return false;
  units = thousandths * perUnit / 1000;  // every unit is a multiple of 1000 tenths
  return true;
}

std::int64_t lengthPixels(std::int64_t units, std::uint16_t resolution) {
  // Adding half the divisor before dividing rounds to the nearest pixel. For 210 mm at 300 dpi, (2
  // * 2100000 * 300 + 254000) / 508000 gives 2480.
  return (2 * units * resolution + kUnitsPerInch) / (2 * kUnitsPerInch);
}

std::uint16_t glyphScaleFor(std::uint16_t resolution) {
  // 149 dpi gives 1, 150 gives 2 and 300 gives 3; below 50 the division gives 0, which max lifts
  // to 1.
  return static_cast<std::uint16_t>(std::max(1, (resolution + 50) / 100));
}

bool findPaper(std::string_view name, PaperSize& paper) {
  const bool landscape = name.size() > 2 && name.back() == 'L';
  if (landscape) name.remove_suffix(1);
  if (name == "A3") {
    paper = {297 * kUnitsPerMillimetre, 420 * kUnitsPerMillimetre};
  } else if (name == "A4") {
    paper = {210 * kUnitsPerMillimetre, 297 * kUnitsPerMillimetre};
  } else if (name == "A5") {
    paper = {148 * kUnitsPerMillimetre, 210 * kUnitsPerMillimetre};
  } else if (name == "LETTER") {
    // Multiplying before halving keeps 8.5 inches exact at 2159000 units; 17 / 2 on its own would
    // be 8.
    paper = {kUnitsPerInch * 17 / 2, kUnitsPerInch * 11};
  } else {
    return false;
  }
  if (landscape) std::swap(paper.width, paper.height);
  return true;
}

// ---------------------------------------------------------------- the option pass

void readSheetLength(const std::string& argument, std::string_view rest, bool width) {
  std::int64_t units = 0;
  bool unitKnown = false;
  // The 0 means that digits without a unit end in the unknown unit message.
  if (!readLength(rest, 0, units, unitKnown)) {
    if (unitKnown) fatalError(msg::illegalNumber, optionAdvice(argument));
    fatalError(msg::unknownUnit + argument + msg::quote);
  }
  if (units == 0) fatalError(msg::zeroLength + argument + msg::quote);
  (width ? sheetRequest.widthLength : sheetRequest.heightLength) = units;
  (width ? sheetRequest.widthSwitch : sheetRequest.heightSwitch) = argument;
}

// With -1 back in place, settleSheet leaves this side's pixel value in options alone; a length on
// the other side still keeps the sheet on paper.
void forgetSheetLength(bool width) {
  (width ? sheetRequest.widthLength : sheetRequest.heightLength) = -1;
}

void readPaper(const std::string& argument, std::string_view rest) {
  PaperSize paper;
  if (!findPaper(rest, paper)) fatalError(msg::unknownPaper + argument + msg::quote);
  sheetRequest.widthLength = paper.width;
  sheetRequest.heightLength = paper.height;
  sheetRequest.widthSwitch = argument;
  sheetRequest.heightSwitch = argument;
}

void readResolution(const std::string& argument, std::string_view rest) {
  std::int64_t value = 0;
  if (!readWholeNumber(rest, value)) fatalError(msg::illegalNumber, optionAdvice(argument));
  // The range is tested on the wide value, because after the cast 65836 would pass as 300.
  if (value < 1 || value > kLargestResolution) {
    fatalError(msg::badResolution + argument + msg::quote);
  }
  sheetRequest.resolution = static_cast<std::uint16_t>(value);
  sheetRequest.resolutionSwitch = argument;
}

void readMargin(const std::string& argument, std::string_view rest) {
  std::int64_t units = 0;
  bool unitKnown = false;
  // A bare number is in millimetres here, so 5 gives 50000 units. Zero is accepted, unlike for a
  // side.
  if (!readLength(rest, kUnitsPerMillimetre, units, unitKnown)) {
    if (unitKnown) fatalError(msg::illegalNumber, optionAdvice(argument));
    fatalError(msg::unknownUnit + argument + msg::quote);
  }
  sheetRequest.marginLength = units;
  sheetRequest.marginSwitch = argument;
}

void readInk(const std::string& argument, std::string_view rest) {
  if (rest.empty() || (rest[0] != '+' && rest[0] != '-')) {
    fatalError(msg::signExpected + argument + msg::quote);
  }
  sheetRequest.ink = rest[0];
}

// ---------------------------------------------------------------- after it

void settleSheet() {
  const SheetRequest& r = sheetRequest;
  options.onPaper = r.widthLength >= 0 || r.heightLength >= 0;
  options.resolution = r.resolution != 0 ? r.resolution : options.onPaper ? kPaperResolution : 0;
  options.lightSheet = r.ink != '\0' ? r.ink == '+' : options.onPaper;
  if (options.resolution != 0) {
    options.glyphScale = glyphScaleFor(options.resolution);
    // Scaled in place, a text spacing of 10 becoming 30 at 300 dpi, and ahead of the margin check,
    // which needs the final text spacing.
    options.stampSpacing = toWord(options.stampSpacing * options.glyphScale);
    options.textSpacing = toWord(options.textSpacing * options.glyphScale);
  }
  if (!options.onPaper) return;

  if (r.widthLength >= 0) options.indexWidth = sidePixels(r.widthLength, r.widthSwitch);
  if (r.heightLength >= 0) options.indexHeight = sidePixels(r.heightLength, r.heightSwitch);
  // A side without a length still holds its pixel value, so a sheet can mix the two. The full size
  // is saved here because the index size shrinks by the margins below.
  options.paperWidth = options.indexWidth;
  options.paperHeight = options.indexHeight;
  const std::int64_t margin = lengthPixels(r.marginLength, options.resolution);
  // One row of stamps needs a pixel of stamp across and one above its name.
  const std::int64_t innerWidth = options.paperWidth - 2 * margin;
  // A4 at 300 dpi is 2480 x 3508, and the default margin of 59 pixels leaves 2362 x 3390. The
  // arithmetic is signed, so too large a margin shows as a negative size.
  const std::int64_t innerHeight = options.paperHeight - 2 * margin;
  if (innerWidth < 1 || innerHeight < options.textSpacing + 1) {
    fatalError(msg::marginTooLarge + r.marginSwitch + msg::marginNoRoom);
  }
  options.margin = toWord(margin);
  options.indexWidth = toWord(innerWidth);
  options.indexHeight = toWord(innerHeight);
}

// Call it only when options.onPaper is set: otherwise the paper's sides may still be 0 and would
// replace the index size. During the loop indexWidth must still be the width inside the margin.
void placeOnPaper() {
  // Every sheet is a list of its own: each is placed by its own used area.
  ImageEntry* const first = head;
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    selectSheet(sheet);
    std::int32_t left = options.indexWidth;
    std::int32_t right = 0;
    for (const ImageEntry* e = head; e != nullptr; e = e->next) {
      left = std::min<std::int32_t>(left, e->x);
      right = std::max<std::int32_t>(right, e->x + e->stampWidth);
    }
    // Half the unused width goes on the left, and subtracting left cancels the stamps' own offset.
    // With a margin of 59, an inner width of 2362 and stamps from 10 to 2010, the shift is 59 +
    // 181 - 10 = 230.
    const std::int32_t across = options.margin + (options.indexWidth - (right - left)) / 2 - left;
    for (ImageEntry* e = head; e != nullptr; e = e->next) {
      e->x = static_cast<std::uint16_t>(e->x + across);
      e->y = static_cast<std::uint16_t>(e->y + options.margin);
    }
  }
  head = first;
  options.indexWidth = options.paperWidth;
  options.indexHeight = options.paperHeight;
}
