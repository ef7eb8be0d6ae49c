// The scale at which the decoder writes a photograph for its stamp, and the
// raszoom operations that take that image to the stamp the layout planned.
//
// The JPEG decoder can scale in the DCT: at M/8 (M = 1 to 16) it writes, for
// a photograph s pixels long, an image of ceil(s * M / 8) pixels, the rule of
// libjpeg's output dimensions (jdiv_round_up(s * M, 8)). The smaller that
// image, the less there is to decode, write, read and scale; so the planner
// takes the smallest M whose image is at least the stamp in both directions,
// and raszoom shrinks it the rest of the way. raszoom sizes its output by
// (size * a - 1) div b + 1 for X*a X/b (Y*c Y/d likewise), and the stamp must
// come out at exactly ceil(s * m / n) pixels, the size the layout placed, so
// that the merge and text scripts stay as they are. Each axis gets its own
// pair, from 1 to 255 each. At some M no pair lands exactly (the interval of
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
// pixels into exactly `target` pixels, of all such pairs the one with the
// smallest divisor (it has the smallest multiplier too, and no common
// factor); none when no pair lands there. Both lengths at least 1.
std::optional<Ratio> exactOperation(std::uint32_t decoded, std::uint32_t target);

// The scale and operations for a photograph of width x height pixels and its
// stamp at m/n (ceil(s * m / n) in each direction, as the layout sizes it):
// the smallest M whose decoded image covers the stamp, fits a Targa header
// (65535 pixels a side) and has an exact pair on both axes. When there is
// none (no M covers a stamp of more than twice the photograph), or the
// photograph has no pixels: M = 8 with m/n on both axes.
DecodeScale decodeScaleFor(std::uint16_t width, std::uint16_t height, Ratio ratio);

// The decode scale the plan gives the entry's stamp at the chosen ratio
// (scaleMultiplier/scaleDivisor): decodeScaleFor with /F+, the full scale
// with the planned ratio on both axes with /F-.
DecodeScale entryDecodeScale(const ImageEntry& entry);
