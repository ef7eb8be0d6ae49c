// The image list and the JPEG header probe: the entries collected from the
// command line, what their frame headers say, the removal of files that are
// not JPEG files, the order by height for /N*, the colour decision and the
// summary printed before the layout starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "planner/planner.h"

// Creates an entry for the name and links it in: in name order while
// sortByName is set, at the end otherwise.
void addImage(std::string_view name);
// Reads width, height and component count from the frame header of one file
// (all 0 when it is not a usable JPEG file) and raises maxWidth and maxHeight.
// File errors end the program.
void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components);
// Probes every entry, decides the colour mode, drops the non-JPEG entries,
// orders by height under /N*, prints the summary; fewer than two JPEG files
// end the program.
void probeImages();
// The entry's line of the summary: DOS name, size, colour, and the host name
// at the end when it is not the DOS name.
std::string summaryLine(const ImageEntry& entry);
// Unlinks every entry whose component count is 0, with a line for each.
void dropNonJpegEntries();
// Moves entry to the place directly in front of before (which stands earlier).
void moveEntryBefore(ImageEntry* entry, ImageEntry* before);
// Stable reorder by falling height.
void orderByHeight();
