// The scaling factor search: a bisection over factors, each tried by the
// layout engine, for the largest one whose arrangement fits; then the crop of
// the index size to the area the stamps use and the estimate of the temporary
// disk space the batch run needs.
#pragma once

#include <cstdint>
#include <string>

#include "planner/layout.h"

// Runs the search and prints a line per new ratio tried, the chosen factor and
// the disk estimate. Leaves the final arrangement in the entries, the chosen
// ratio in scaleMultiplier/scaleDivisor and the cropped size in indexWidth and
// indexHeight; ends the program when no ratio fits at all.
void searchScalingFactor();

// Whether a ratio would do for a caller of the bisection; true for every ratio
// above one for which it is true.
using RatioTest = bool (*)(Ratio ratio);

// The bisection of the search alone, for the index size in the options: true
// when some factor fitted, whose ratio is then in scaleMultiplier/
// scaleDivisor and whose arrangement is in the entries. With `report` it
// prints a line per new ratio tried. With `enough` it answers instead whether
// the ratio the whole bisection would choose passes that test, and stops as
// soon as that is known.
bool bisectFactors(bool report, RatioTest enough = nullptr);

// A factor (>= 0) with three decimals, rounded half up on its decimal digits
// (0.4375 -> "0.438"), blanks in front to 5 characters.
std::string factorText(double factor);

// Kb that a Targa file of `pixelBytes` pixel bytes (and its 18-byte header)
// takes on disk, counted in whole units of 2048 bytes.
std::uint64_t fileKb(std::uint64_t pixelBytes);
