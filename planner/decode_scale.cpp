// The decode scale of a stamp and raszoom's operations from there.
#include "planner/decode_scale.h"

#include <algorithm>
#include <cstdlib>

#include "planner/planner.h"

namespace {

// The longest side of an image in a Targa file, so of what raszoom reads.
constexpr std::uint32_t kLargestTargaSide = 65535;

}  // namespace

std::uint32_t decodedSize(std::uint32_t size, std::uint16_t eighths) {
  return (size * eighths + kFullScale - 1) / kFullScale;
}

std::optional<Ratio> exactOperation(std::uint32_t decoded, std::uint32_t target, Ratio ideal) {
  // raszoom gives ceil(decoded * a / b) pixels, which is target exactly when
  // (target - 1) * b < decoded * a <= target * b: for each divisor b a run
  // of multipliers, of which the one nearest ideal * b is the candidate. The
  // distance |a / b - p / q| is compared as |a q - p b| / b, q being common.
  const std::int64_t length = decoded, p = ideal.multiplier, q = ideal.divisor;
  std::optional<Ratio> best;
  std::int64_t bestOff = 0, bestDivisor = 1;
  for (std::int64_t b = 1; b <= kLargestFactor; ++b) {
    const std::int64_t least = (std::int64_t{target} - 1) * b / length + 1;
    const std::int64_t most =
        std::min<std::int64_t>(std::int64_t{target} * b / length, kLargestFactor);
    if (least > most) continue;
    // The distance is least at p b / q: the multipliers on either side of it,
    // held within the run.
    const std::int64_t below = p * b / q;
    for (std::int64_t a : {std::clamp(below, least, most), std::clamp(below + 1, least, most)}) {
      const std::int64_t off = std::abs(a * q - p * b);
      if (!best || off * bestDivisor < bestOff * b) {
        best = Ratio{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)};
        bestOff = off;
        bestDivisor = b;
      }
    }
  }
  return best;
}

DecodeScale decodeScaleFor(std::uint16_t width, std::uint16_t height, Ratio ratio,
                           const DecodeLimits& limits) {
  const DecodeScale fullScale{kFullScale, ratio, ratio};
  if (width == 0 || height == 0) return fullScale;
  const auto stampWidth =
      static_cast<std::uint32_t>(scaledSize(width, ratio.multiplier, ratio.divisor));
  const auto stampHeight =
      static_cast<std::uint32_t>(scaledSize(height, ratio.multiplier, ratio.divisor));
  if (std::max(stampWidth, stampHeight) < limits.leastStampSide) return fullScale;
  for (std::uint16_t eighths = 1; eighths <= limits.largestEighths; ++eighths) {
    const std::uint32_t decodedWidth = decodedSize(width, eighths);
    const std::uint32_t decodedHeight = decodedSize(height, eighths);
    if (decodedWidth > kLargestTargaSide || decodedHeight > kLargestTargaSide) break;
    if (decodedWidth < stampWidth || decodedHeight < stampHeight) continue;
    // The decoder's scale M/8 at least leastShrink times the stamp's m/n.
    if (std::uint32_t{eighths} * ratio.divisor <
        limits.leastShrink * kFullScale * ratio.multiplier) {
      continue;
    }
    if (eighths == kFullScale) return fullScale;
    // The planned ratio over the decoder's, 8m / (M n).
    const Ratio ideal{static_cast<std::uint16_t>(kFullScale * ratio.multiplier),
                      static_cast<std::uint16_t>(eighths * ratio.divisor)};
    const auto x = exactOperation(decodedWidth, stampWidth, ideal);
    const auto y = exactOperation(decodedHeight, stampHeight, ideal);
    if (x && y) return DecodeScale{eighths, *x, *y};
  }
  return fullScale;
}

DecodeScale entryDecodeScale(const ImageEntry& entry) {
  const Ratio ratio = entry.divisor != 0 ? Ratio{entry.multiplier, entry.divisor}
                                         : Ratio{scaleMultiplier, scaleDivisor};
  if (!options.fastDecode) return DecodeScale{kFullScale, ratio, ratio};
  return decodeScaleFor(entry.width, entry.height, ratio);
}
