// The scaling factor search: the bisection (bisection.h) for the largest
// factor whose arrangement fits, with a line per ratio tried; then the crop of
// the index size to the area the stamps use and the estimate of the temporary
// disk space the batch run needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "planner/bisection.h"

// Runs the search and prints a line per new ratio tried, the chosen factor and
// the disk estimate, with a warning for a disk that has less room
// (free_space.h). Leaves the final arrangement in the entries, the chosen
// ratio in scaleMultiplier/scaleDivisor and the cropped size in indexWidth and
// indexHeight; ends the program when no ratio fits at all, with the advice of
// size_hint.h.
void searchScalingFactor();

// Decides how many sheets the plan makes (/P, and /M by silent searches),
// cuts the list into them (sheets.h) and prints how many photographs each
// has. Ends the program when /M cannot be reached or more than 999 sheets
// would be needed.
void planSheets();

// Kb that a Targa file of `pixelBytes` pixel bytes (and its 18-byte header)
// takes on disk, counted in whole units of 2048 bytes.
std::uint64_t fileKb(std::uint64_t pixelBytes);

// Kb of the decoded images that lie in the working folder together while the
// batch runs `atOnce` blocks at once: the largest `atOnce` of them, each at the
// size the decoder writes it for its stamp (planner/decode_scale.h), or at
// full size with /F-. Uses the entries' stamp sizes and the chosen ratio.
std::uint64_t decodedImagesKb(std::size_t atOnce);
