// The advice after a failed search: which index size would take the
// photographs, or that none would.
//
// A candidate is an index image of the requested shape: a width that is a
// multiple of 16 above the requested width, and the height that keeps the
// requested ratio, rounded to the nearest pixel (halves up); neither may pass
// kLargestIndexSide (32768, planner.h), the largest index the chain
// builds. A candidate does when the real factor search, run silently on it
// with every other option as given, chooses a ratio at which the median
// photograph (the middle one by its longer side; of an even count the smaller
// of the two middle ones) gets a stamp of at least kLeastStampSide pixels on
// its longer side, or of its own size when it is smaller than that.
//
// The search: doubling the step from the first candidate until one does (none
// does when the largest fails: too many photographs), then halving the
// interval to a candidate that does after one that does not; about 25 factor
// searches instead of up to 4000. A larger index does not always give a larger
// ratio (rows break and shift differently), so the 32 candidates below the one
// found are tried as well, smallest first, skipping those too small to hold
// the stamps at the least ratio that could do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::int32_t kLeastStampSide = 64;

struct IndexSize {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// The height of the candidate `width` pixels wide for the requested size (a
// height of 0 or above the largest is returned as it is: such a candidate is
// out).
std::uint32_t candidateHeight(std::uint32_t width, const IndexSize& requested);

// True when the search on an index of this size gives the median photograph a
// stamp of at least kLeastStampSide pixels (or of its own size, if smaller).
// Changes the options' index size and area, the layout state and the entries'
// placement.
bool sizeDoes(const IndexSize& size);

// The smallest candidate for the requested size that does, or a size of 0 x 0
// when none does. Leaves the options' index size and area as it found them.
IndexSize smallestFittingSize(const IndexSize& requested);

// The fewest sheets (more than the plan has, at most 999, as /P can ask for
// them) at which the requested size does; 0 when none. Cuts the list into
// sheets anew; leaves the options' index size and area as it found them.
std::size_t fewestSheetsThatDo(const IndexSize& requested);

// The smallest candidate for the requested size at which the plan the search
// finds (its arrangement cropped as the scripts get it) gives every photograph
// a label that reads like no other, or 0 x 0 when none does. Leaves the
// options, the entries and the layout state as it found them.
IndexSize smallestDistinctSize(const IndexSize& requested);

// After the plan is made: when some labels of a sheet read like others of it,
// the warning "at this size 32 labels are not distinct; try /W1616 /H1212"
// with the smallest candidate for the requested size that tells them all
// apart, or "...; plan them in smaller groups" when none does (and on paper,
// with several sheets or with stamps of one side, where the size search of a
// single sheet of ratios is no advice). Nothing when all differ.
void warnOfLikeLabels();

// The index size the command line asked for, kept by the factor search
// before it crops the options' size to the stamps.
extern IndexSize requestedIndexSize;

// The line of advice for the options' index size: "Try /W2400 /H1800 for a
// larger index image, or /P40 for 3 sheets." (the sheets part when some
// number of sheets does), or "Too many photographs for one index image: plan
// them in smaller groups." (with " Try /P40 for 3 sheets." when sheets do).
// Empty when the requested size has no shape (a width or height of 0).
std::string sizeHint();
