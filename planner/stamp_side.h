// Equal stamps (/E): every photograph scaled by its own ratio so that all
// stamps have one longer side, and the search for the largest such side at
// which every sheet fits. Also the median stamp of a plan, whichever rule
// sized it, which /M and the advice after a failed search test.
#pragma once

#include <cstdint>

#include "planner/layout.h"

// The largest term of a photograph's own ratio under /E: raszoom takes
// factors of 1 to 255.
inline constexpr std::uint16_t kLargestRatioTerm = 255;

// /E: the ratio m/n (terms up to 255, m <= n) whose stamp of a photograph
// `size` pixels long (its longer side) comes closest to `side` without
// passing it: the exact side where one lands, else a pixel or so short. A
// photograph no longer than the side keeps its size (1/1): stamps are never
// enlarged.
Ratio equalSideRatio(std::uint16_t size, std::uint16_t side);

// /E: the largest side at which every sheet fits when every photograph is
// scaled to it by its own ratio (0 when not even a side of 1 does). With
// `report` a line per side tried. Leaves the final arrangement, each entry's
// ratio in its multiplier and divisor.
std::uint16_t searchEqualSide(bool report);

// The search, silent, for the plan's sheets: the bisection, or under /E the
// search for the side. True when something fits.
bool searchSilently();

// The longer side of the median photograph's stamp (of an even count the
// smaller of the two middle ones) after a search that fitted.
std::int32_t medianStampSide();

// The side the last searchEqualSide chose.
std::uint16_t chosenStampSide();
