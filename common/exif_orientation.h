// The orientation tag of a photograph's Exif segment: how the stored picture
// must be turned or mirrored to stand upright. The planner's header probe and
// the DJPEG front end both read it with this one routine, so the sheet's
// layout and the decoded images agree on which photographs are turned.
//
// The routine works on bytes only (no file, no allocation), so it can be fed
// anything: a missing, damaged or out-of-range tag simply means upright.
#pragma once

#include <cstddef>
#include <cstdint>

// The values of the tag, each the way the stored picture stands against the
// upright one. For the last four the upright picture is the stored one's
// height wide. Unscoped, so that a tag's value read as a number compares with
// them as it is.
enum ExifOrientation : int {
  kUpright = 1,
  kMirroredLeftToRight = 2,
  kHalfTurn = 3,
  kMirroredTopToBottom = 4,
  kTransposed = 5,                // mirrored along the diagonal from the top left
  kQuarterTurnClockwise = 6,      // to be turned a quarter turn clockwise
  kTransverse = 7,                // mirrored along the other diagonal
  kQuarterTurnAnticlockwise = 8,  // to be turned a quarter turn anticlockwise
};

// The orientation (1 to 8) that an APP1 segment's contents (the bytes after
// its length field) give: an "Exif\0\0" identifier, a TIFF header in either
// byte order ("II" little-endian, "MM" big-endian, then 42 and the offset of
// the first directory) and tag 0x0112 (a SHORT) in that first directory.
// Anything else (another APP1 such as XMP, offsets outside the segment, a
// directory cut short, a value outside 1 to 8) gives 1.
ExifOrientation exifOrientation(const std::uint8_t* bytes, std::size_t size);

// True when the segment contents start with the Exif identifier, whatever
// follows: the first such segment is the one that counts.
bool isExifSegment(const std::uint8_t* bytes, std::size_t size);

// True for the orientations whose upright picture swaps width and height.
inline bool swapsWidthAndHeight(int orientation) {
  return orientation >= kTransposed && orientation <= kQuarterTurnAnticlockwise;
}
