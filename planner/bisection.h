// The bisection over scaling factors: each factor tried by the layout engine,
// the step halved after every try, for the largest one whose arrangement fits.
// The search (search.h) runs it once with its report; the advice after a
// failed search (size_hint.h) runs it silently on larger index sizes.
#pragma once

#include <string>

#include "planner/layout.h"

// Whether a ratio would do for a caller of the bisection; true for every ratio
// above one for which it is true.
using RatioTest = bool (*)(Ratio ratio);

// The bisection for the index size in the options: true
// when some factor fitted, whose ratio is then in scaleMultiplier/
// scaleDivisor and whose arrangement is in the entries. With `report` it
// prints a line per new ratio tried. With `enough` it answers instead whether
// the ratio the whole bisection would choose passes that test, and stops as
// soon as that is known.
bool bisectFactors(bool report, RatioTest enough = nullptr);

// A factor (>= 0) with three decimals, rounded half up on its decimal digits
// (0.4375 -> "0.438"), blanks in front to 5 characters.
std::string factorText(double factor);
