#include "planner/bisection.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "planner/image_list.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "platform/console.h"

std::string factorText(double factor) {
  // The shortest decimal form that reads back as the same value ("0.4375",
  // "0.45", "1"), rounded on those digits: the C library would round a tie
  // such as 0.0625 to even.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, factor, std::chars_format::fixed);
  std::string digits(buffer, written.ptr);
  std::size_t point = digits.find('.');
  if (point == std::string::npos) {
    point = digits.size();
    digits += '.';
  }
  digits.append(4, '0');
  const bool roundUp = digits[point + 4] >= '5';
  digits.resize(point + 4);
  if (roundUp) {
    std::size_t i = digits.size();
    for (;;) {
      if (i == 0) {
        digits.insert(0, 1, '1');
        break;
      }
      --i;
      if (digits[i] == '.') continue;
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  return alignRight(digits, 5);
}

bool bisectFactors(bool report, RatioTest enough) {
  // At the start factor the stamps together would cover the index area; the
  // start never enlarges (no pixels at all counts as an endless quotient).
  // With several sheets the sheet with the most pixels sets the start.
  const std::uint32_t pixels = largestSheetPixels();
  double startFactor = 1.0;
  if (pixels != 0) {
    startFactor = std::min(1.0, std::sqrt(static_cast<double>(indexArea) / pixels));
  }
  double factor = startFactor;
  double step = factor * 0.5;
  bool neverFitted = true;
  triedMultiplier = 0;
  triedDivisor = 0;
  do {
    const bool fits = arrangeStamps(factor);
    const bool shown = report && !repeatedRatio;
    if (shown) {
      dos::writeText(msg::tryingFactor + factorText(factor) + msg::arrow +
                     alignRight(std::to_string(triedMultiplier), 2) + "/" +
                     alignRight(std::to_string(triedDivisor), 2));
    }
    if (fits) {
      factor += step;
      neverFitted = false;
      if (shown) dos::writeLine(msg::fits);
    } else {
      factor -= step;
      if (shown) dos::writeLine(msg::doesNotFit);
    }
    step *= 0.5;
    if (enough != nullptr) {
      // Every later fit is larger, so the ratio chosen at the end does once a
      // fitting one does; and none does once the largest factor still to be
      // tried (below factor + 2 * step) maps to a ratio that does not.
      if (fits && enough({triedMultiplier, triedDivisor})) return true;
      if (!enough(ratioForFactor(factor + 2 * step))) return false;
    }
  } while (!(step < 0.0001));
  return enough == nullptr ? !neverFitted : !neverFitted && enough({scaleMultiplier, scaleDivisor});
}
