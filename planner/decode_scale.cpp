// The decode scale of a stamp and raszoom's operations from there.
#include "planner/decode_scale.h"

#include "planner/planner.h"

namespace {

// The longest side of an image in a Targa file, so of what raszoom reads.
constexpr std::uint32_t kLargestTargaSide = 65535;

}  // namespace

std::uint32_t decodedSize(std::uint32_t size, std::uint16_t eighths) {
  return (size * eighths + kFullScale - 1) / kFullScale;
}

std::optional<Ratio> exactOperation(std::uint32_t decoded, std::uint32_t target) {
  // raszoom gives ceil(decoded * a / b) pixels, which is target exactly when
  // (target - 1) * b < decoded * a <= target * b. For each divisor b the
  // smallest a that passes the left side is the only candidate worth testing.
  const std::uint64_t length = decoded;
  for (std::uint64_t b = 1; b <= kLargestFactor; ++b) {
    const std::uint64_t a = (target - 1) * b / length + 1;
    if (a > kLargestFactor) break;  // a only grows with b
    if (length * a <= target * b) {
      return Ratio{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)};
    }
  }
  return std::nullopt;
}

DecodeScale decodeScaleFor(std::uint16_t width, std::uint16_t height, Ratio ratio) {
  const DecodeScale fullScale{kFullScale, ratio, ratio};
  if (width == 0 || height == 0) return fullScale;
  const auto stampWidth =
      static_cast<std::uint32_t>(scaledSize(width, ratio.multiplier, ratio.divisor));
  const auto stampHeight =
      static_cast<std::uint32_t>(scaledSize(height, ratio.multiplier, ratio.divisor));
  for (std::uint16_t eighths = 1; eighths <= kLargestScale; ++eighths) {
    const std::uint32_t decodedWidth = decodedSize(width, eighths);
    const std::uint32_t decodedHeight = decodedSize(height, eighths);
    if (decodedWidth > kLargestTargaSide || decodedHeight > kLargestTargaSide) break;
    if (decodedWidth < stampWidth || decodedHeight < stampHeight) continue;
    if (eighths == kFullScale) return fullScale;
    const auto x = exactOperation(decodedWidth, stampWidth);
    const auto y = exactOperation(decodedHeight, stampHeight);
    if (x && y) return DecodeScale{eighths, *x, *y};
  }
  return fullScale;
}

DecodeScale entryDecodeScale(const ImageEntry& entry) {
  const Ratio ratio{scaleMultiplier, scaleDivisor};
  if (!options.fastDecode) return DecodeScale{kFullScale, ratio, ratio};
  return decodeScaleFor(entry.width, entry.height, ratio);
}
