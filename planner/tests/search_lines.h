// The search's console lines for two greyscale sources of 1000 x 1 and 1 x 1
// pixels in an index 450 pixels wide: thirteen ratios, 0.450 chosen.
#pragma once

#include <string>

inline const std::string kSearchLinesAt450 =
    "Trying scaling factor 1.000 ->  1/ 1 doesn't fit\r\n"
    "Trying scaling factor 0.500 ->  1/ 2 doesn't fit\r\n"
    "Trying scaling factor 0.250 ->  1/ 4 fits\r\n"
    "Trying scaling factor 0.375 ->  3/ 8 fits\r\n"
    "Trying scaling factor 0.438 ->  7/16 fits\r\n"
    "Trying scaling factor 0.469 -> 15/32 doesn't fit\r\n"
    "Trying scaling factor 0.453 -> 29/64 doesn't fit\r\n"
    "Trying scaling factor 0.445 -> 41/92 fits\r\n"
    "Trying scaling factor 0.449 -> 31/69 fits\r\n"
    "Trying scaling factor 0.451 -> 37/82 doesn't fit\r\n"
    "Trying scaling factor 0.450 ->  9/20 fits\r\n"
    "Trying scaling factor 0.451 -> 32/71 doesn't fit\r\n"
    "Trying scaling factor 0.450 -> 41/91 doesn't fit\r\n"
    "Ok, chose scaling factor 0.450\r\n"
    "Using max. 20 Kb of temporary disk space (20480 bytes).\r\n";
