// The Exif orientation reader on any bytes, as the planner's probe and the
// DJPEG front end hand it an APP1 segment: it never reads outside the bytes
// and always gives one of the eight orientations.
#include <cstdint>
#include <cstdlib>

#include "common/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = exifOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  if (!isExifSegment(data, size) && orientation != kUpright) std::abort();
  return 0;
}
