// The scale at which the decoder writes a photograph for its stamp, and the
// raszoom operations that take that image to the stamp the layout planned.
//
// The JPEG decoder can scale in the DCT: at M/8 (M = 1 to 16) it writes, for
// a photograph s pixels long, an image of ceil(s * M / 8) pixels, the rule of
// libjpeg's output dimensions (jdiv_round_up(s * M, 8)). The smaller that
// image, the less there is to decode, write, read and scale; so the planner
// takes the smallest M whose image is at least the stamp in both directions,
// among the scales and stamps whose result looks like the exact stamp
// (DecodeLimits), and raszoom shrinks it the rest of the way. raszoom sizes its output by
// (size * a - 1) div b + 1 for X*a X/b (Y*c Y/d likewise), and the stamp must
// come out at exactly ceil(s * m / n) pixels, the size the layout placed, so
// that the merge and text scripts stay as they are. Each axis gets its own
// pair, from 1 to 255 each, the one closest to the planned ratio over the
// decoder's, so that every stamp pixel averages the part of the photograph it
// does in the full-size stamp. At some M no pair lands exactly (the interval of
// ratios that do is narrow when the decoded image is long); the next larger M
// that has one is taken. M = 8 decodes at full size, and the planned m/n on
// both axes is then the scaler's line as it always was.
//
// Sizes are those of the upright photograph, as ImageEntry holds them. The
// decoder scales the image as stored and turns it upright afterwards; the
// rule works on each axis alone, so a quarter turn only swaps the two decoded
// lengths, and the upright sizes give the upright decoded image.
#pragma once

#include <cstdint>
#include <optional>

#include "planner/image_list.h"
#include "planner/layout.h"

inline constexpr std::uint16_t kFullScale = 8;        // M of a decode at full size
inline constexpr std::uint16_t kLargestScale = 16;    // the largest M the decoder offers
inline constexpr std::uint16_t kLargestFactor = 255;  // of one raszoom operation

struct DecodeScale {
  std::uint16_t eighths = kFullScale;  // M: the decoder writes M/8 of the size
  Ratio x;                             // raszoom's X*multiplier X/divisor
  Ratio y;                             // raszoom's Y*multiplier Y/divisor
};

// Length of the decoder's image, at M/8, of a photograph `size` pixels long:
// ceil(size * M / 8).
std::uint32_t decodedSize(std::uint32_t size, std::uint16_t eighths);

// The pair a/b (each 1..255) by which raszoom turns a line of `decoded`
// pixels into exactly `target` pixels, of all such pairs the one closest to
// `ideal` (on a tie the one with the smaller divisor, then multiplier); none
// when no pair lands there. Both lengths at least 1, ideal's terms too.
//
// Landing is not enough: raszoom's box of b/a decoded pixels per stamp pixel
// must match the box the planned ratio gives, or the stamp's content drifts
// from its place along the line (the last pixels of a 17-pixel stamp from
// 200 decoded ones are off by half a pixel with 1/12 instead of 8/99). The
// ideal is the planned ratio over the decoder's: 8m / (M n).
std::optional<Ratio> exactOperation(std::uint32_t decoded, std::uint32_t target, Ratio ideal);

// The scales the planner takes below the full one, and for which stamps.
// Measured against the full decode's stamps (planner/tests/fast_stamp_test.cpp,
// the PSNR of every stamp, and the mean of each third of it): libjpeg's 1/8
// is each 8 x 8 block's average, the box filter itself on whole blocks, but
// its scaled transforms at 2/8 to 7/8 are no box filters (on grainy
// photographs 41 dB at the decoder's own ratio), and enlarging in the DCT
// (9/8 to 16/8) is no repetition of pixels (33 to 52 dB). At 1/8 a stamp
// pixel whose box starts or ends inside a block averages the whole block, so
// the decoded image must be several times the stamp, and a stamp of a few
// pixels, whose edge pixels cover slivers of the photograph, stays exact.
struct DecodeLimits {
  std::uint16_t largestEighths;  // the largest M below 8 taken
  std::uint32_t leastShrink;     // M/8 at least this many times the stamp's ratio
  std::uint32_t leastStampSide;  // the stamp's longer side at least this long
};
// What the planner takes: 1/8 for a stamp at a quarter of that scale or less
// (the ratio at most 1/32), and of 32 pixels or more on its longer side.
inline constexpr DecodeLimits kFastStampLimits{1, 4, 32};
// Every scale the decoder offers, for every stamp it covers.
inline constexpr DecodeLimits kEveryScale{kLargestScale, 1, 1};

// The scale and operations for a photograph of width x height pixels and its
// stamp at m/n (ceil(s * m / n) in each direction, as the layout sizes it):
// the smallest M within the limits whose decoded image covers the stamp as
// they ask, fits a Targa header (65535 pixels a side) and has an exact pair
// on both axes. When there is none (no M covers a stamp of more than twice
// the photograph), or the photograph has no pixels: M = 8 with m/n on both
// axes.
DecodeScale decodeScaleFor(std::uint16_t width, std::uint16_t height, Ratio ratio,
                           const DecodeLimits& limits = kFastStampLimits);

// The decode scale the plan gives the entry's stamp at its ratio (its own
// under /E, else the chosen scaleMultiplier/scaleDivisor): decodeScaleFor
// with /F+, the full scale with that ratio on both axes with /F-.
DecodeScale entryDecodeScale(const ImageEntry& entry);
