// The pixel kernels of raszoom, compiled with -O3 for the vectoriser: the
// horizontal plan (the SpanTable), the horizontal scaling of one source row in
// its grey and colour forms and its two fast paths, and the vertical sums.
#include "scaler/scale_kernels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// The channels of one pixel side by side in 16-bit lanes of a 64-bit word. A
// weight times a byte, and every sum of one destination value, stay below
// 65536, so the lanes never carry into each other and one multiplication
// weighs all channels of the pixel.
template <int kBytesPerPixel>
std::uint64_t lanesOf(const std::uint8_t* pixel) {
  if constexpr (kBytesPerPixel == 1) {
    return pixel[0];
  } else {
    return std::uint64_t{pixel[0]} | std::uint64_t{pixel[1]} << 16 | std::uint64_t{pixel[2]} << 32;
  }
}

template <int kBytesPerPixel>
void storeLanes(std::uint64_t lanes, SpanEntry& entry) {
  for (int c = 0; c < kBytesPerPixel; ++c) {
    entry.sums[c] = static_cast<std::uint16_t>(lanes >> (16 * c));
  }
}

// The horizontal pass when shrinking or keeping the width (xMul <= xDiv):
// entries 2p and 2p + 1 read source pixel p and add into destination pixel q,
// which moves on at every entry with the advance bit. A boundary of the coarser
// row always moves the table from an even entry to the odd one after it, so the
// bit stands only on second entries, and a second entry without it weighs
// nothing. The sums of q are kept in a register while q collects and put into
// entry q when it is done.
template <int kBytesPerPixel>
void walkShrinking(ScaleJob& job) {
  SpanEntry* target = job.spanTable.data();  // entry q
  const SpanEntry* entry = job.spanTable.data();
  const SpanEntry* const end = entry + job.entriesInUse;
  const std::uint8_t* pixel = job.sourceRow.data();
  std::uint64_t sums = 0;
  for (; entry != end; entry += 2, pixel += kBytesPerPixel) {
    const std::uint64_t value = lanesOf<kBytesPerPixel>(pixel);
    sums += entry[0].weight * value;
    if (entry[1].advance & 1) {
      storeLanes<kBytesPerPixel>(sums, *target++);
      sums = entry[1].weight * value;
    }
  }
  storeLanes<kBytesPerPixel>(sums, *target);
}

// The horizontal pass when enlarging (xMul > xDiv): entries 2q and 2q + 1 feed
// destination pixel q, whose sums go into entry q; the source pixel p moves on
// at every advance bit.
template <int kBytesPerPixel>
void walkEnlarging(ScaleJob& job) {
  SpanEntry* table = job.spanTable.data();
  const std::uint8_t* pixel = job.sourceRow.data();
  std::uint64_t value = lanesOf<kBytesPerPixel>(pixel);
  for (std::uint32_t k = 0; k < job.entriesInUse; k += 2) {
    std::uint64_t sums = 0;
    for (std::uint32_t half = 0; half < 2; ++half) {
      const SpanEntry& entry = table[k + half];
      if (entry.advance & 1) {
        pixel += kBytesPerPixel;
        value = lanesOf<kBytesPerPixel>(pixel);
      }
      sums += entry.weight * value;
    }
    storeLanes<kBytesPerPixel>(sums, table[k / 2]);
  }
}

// Destination pixel q of the scaled row gets its sums div xDiv, the last one
// div lastColumnDivisor; written into the start of sourceRow.
template <int kBytesPerPixel>
void divideSums(ScaleJob& job) {
  const SpanEntry* table = job.spanTable.data();
  std::uint8_t* out = job.sourceRow.data();
  const ByteDivider byColumn(job.xDiv);
  const std::uint32_t last = job.outWidth - 1u;
  for (std::uint32_t q = 0; q < last; ++q, out += kBytesPerPixel) {
    for (int c = 0; c < kBytesPerPixel; ++c) out[c] = byColumn(table[q].sums[c]);
  }
  const ByteDivider byLastColumn(job.lastColumnDivisor);
  for (int c = 0; c < kBytesPerPixel; ++c) out[c] = byLastColumn(table[last].sums[c]);
}

// The horizontal pass of a plain reduction (xMul 1): destination pixel q is the
// mean of the xDiv source pixels from q * xDiv on, so it is summed straight from
// the row, without the plan. The bytes are summed eight at a time: a 64-bit
// word read from the row splits into its even and its odd bytes, each in four
// 16-bit lanes (w & kEvenBytes, w >> 8 & kEvenBytes), and words add up lane by
// lane without carries (a lane collects at most 128 bytes, and every partial
// sum of one channel stays below 255 * 255 < 65536). This needs the
// word's bytes in memory order, so only little-endian machines take it.
constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FF;

std::uint64_t wordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The sum of the four 16-bit lanes of a word, when it is below 65536: the top
// lane of the product collects them.
std::uint32_t sumOfLanes(std::uint64_t lanes) {
  return static_cast<std::uint32_t>((lanes * 0x0001000100010001) >> 48);
}

// Byte by byte: the sums of `count` pixels from `pixel` on.
template <int kBytesPerPixel>
void sumPixels(const std::uint8_t* pixel, std::uint32_t count, std::uint32_t* sums) {
  for (int c = 0; c < kBytesPerPixel; ++c) sums[c] = 0;
  for (; count > 0; --count, pixel += kBytesPerPixel) {
    for (int c = 0; c < kBytesPerPixel; ++c) sums[c] += pixel[c];
  }
}

// Greyscale: a destination pixel is xDiv consecutive bytes, read as whole words
// and a last word masked to the bytes that remain.
std::uint32_t sumGreyBytes(const std::uint8_t* bytes, std::uint32_t words, std::uint64_t tailMask) {
  std::uint64_t even = 0, odd = 0;
  for (std::uint32_t i = 0; i < words; ++i, bytes += 8) {
    const std::uint64_t word = wordAt(bytes);
    even += word & kEvenBytes;
    odd += word >> 8 & kEvenBytes;
  }
  if (tailMask != 0) {
    const std::uint64_t word = wordAt(bytes) & tailMask;
    even += word & kEvenBytes;
    odd += word >> 8 & kEvenBytes;
  }
  return sumOfLanes(even + odd);
}

// Colour: the channel of a byte is its offset mod 3. Eight pixels are three
// words, whose even and odd bytes hold the channels in three patterns of
// lanes: A (0, 2, 1, 0) in the even bytes of the first word and the odd bytes
// of the second, B (2, 1, 0, 2) in the even bytes of the second and the odd
// bytes of the third, C (1, 0, 2, 1) in the even bytes of the third and the odd
// bytes of the first. The pixels left over are read two at a time, a word at
// the first of them: its even bytes 0 to 4 are in pattern A, its odd bytes 1 to
// 5 in pattern C (bytes 6 and 7, of the pixel after, are masked off); a last
// single pixel adds to A. Each channel is then the sum of four lanes.
//
// Word is std::uint64_t for one destination pixel, or WordPair for two at once,
// `stride` bytes apart, in the two halves of a vector register.
using WordPair = std::uint64_t __attribute__((vector_size(16)));

template <typename Word>
Word wordsAt(const std::uint8_t* bytes, std::size_t stride) {
  if constexpr (std::is_same_v<Word, WordPair>) {
    return WordPair{wordAt(bytes), wordAt(bytes + stride)};
  } else {
    (void)stride;
    return wordAt(bytes);
  }
}

// A single pixel in the lanes of pattern A.
template <typename Word>
Word pixelLanes(const std::uint8_t* pixel, std::size_t stride) {
  const auto lanes = [](const std::uint8_t* p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 32 | std::uint64_t{p[2]} << 16;
  };
  if constexpr (std::is_same_v<Word, WordPair>) {
    return WordPair{lanes(pixel), lanes(pixel + stride)};
  } else {
    (void)stride;
    return lanes(pixel);
  }
}

template <typename Word>
void sumColourPixels(const std::uint8_t* pixel, std::size_t stride, std::uint32_t count,
                     Word* sums) {
  Word a{}, b{}, c{};
  for (; count >= 8; count -= 8, pixel += 24) {
    const Word w0 = wordsAt<Word>(pixel, stride), w1 = wordsAt<Word>(pixel + 8, stride),
               w2 = wordsAt<Word>(pixel + 16, stride);
    a += (w0 & kEvenBytes) + (w1 >> 8 & kEvenBytes);
    b += (w1 & kEvenBytes) + (w2 >> 8 & kEvenBytes);
    c += (w2 & kEvenBytes) + (w0 >> 8 & kEvenBytes);
  }
  constexpr std::uint64_t kSixBytes = 0x000000FF00FF00FF;
  for (; count >= 2; count -= 2, pixel += 6) {
    const Word word = wordsAt<Word>(pixel, stride);
    a += word & kSixBytes;
    c += word >> 8 & kSixBytes;
  }
  if (count != 0) a += pixelLanes<Word>(pixel, stride);
  // Folding B into the others leaves u in pattern A and v in pattern C, and v
  // one lane down is in pattern A too: w holds channels 0, 2, 1, 0, and v's
  // first lane the rest of channel 1.
  const Word u = a + (b >> 32);
  const Word v = c + (b << 32);
  const Word w = u + (v >> 16);
  sums[0] = (w & 0xFFFF) + (w >> 48);
  sums[1] = (w >> 32 & 0xFFFF) + (v & 0xFFFF);
  sums[2] = w >> 16 & 0xFFFF;
}

template <int kBytesPerPixel>
void reduceRow(ScaleJob& job) {
  const std::uint32_t d = job.xDiv;
  const std::uint32_t last = job.outWidth - 1u;
  const std::size_t rowBytes = std::size_t{job.inWidth} * kBytesPerPixel;
  std::uint8_t* const row = job.sourceRow.data();
  const ByteDivider byColumn(d);
  // The words of a destination pixel read a few bytes beyond its source
  // pixels (up to `reach` bytes from its first); the fast sums serve the pixels
  // whose words stay inside the row. Each result is written after its source
  // bytes are read, and never over bytes still to be read.
  const std::size_t groupBytes = std::size_t{d} * kBytesPerPixel;
  const std::size_t reach = kBytesPerPixel == 1 ? 8 * ((std::size_t{d} + 7) / 8) : groupBytes + 2;
  const std::uint32_t fast =
      rowBytes < reach ? 0 : std::min<std::uint32_t>(last, (rowBytes - reach) / groupBytes + 1);
  std::uint32_t q = 0;
  std::uint32_t sums[kBytesPerPixel];
  const std::uint8_t* group = row;
  if constexpr (kBytesPerPixel == 1) {
    const std::uint32_t words = d / 8;
    const std::uint64_t tailMask = d % 8 == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * (d % 8));
    for (; q < fast; ++q, group += groupBytes) {
      row[q] = byColumn(sumGreyBytes(group, words, tailMask));
    }
  } else {
    for (; q + 1 < fast; q += 2, group += 2 * groupBytes) {
      WordPair pair[3];
      sumColourPixels(group, groupBytes, d, pair);
      for (int c = 0; c < 3; ++c) {
        row[3 * q + c] = byColumn(static_cast<std::uint32_t>(pair[c][0]));
        row[3 * q + 3 + c] = byColumn(static_cast<std::uint32_t>(pair[c][1]));
      }
    }
    for (; q < fast; ++q, group += groupBytes) {
      std::uint64_t one[3];
      sumColourPixels(group, groupBytes, d, one);
      for (int c = 0; c < 3; ++c) row[3 * q + c] = byColumn(static_cast<std::uint32_t>(one[c]));
    }
  }
  for (; q < last; ++q) {
    sumPixels<kBytesPerPixel>(row + std::size_t{q} * d * kBytesPerPixel, d, sums);
    for (int c = 0; c < kBytesPerPixel; ++c) row[q * kBytesPerPixel + c] = byColumn(sums[c]);
  }
  const ByteDivider byLastColumn(job.lastColumnDivisor);
  sumPixels<kBytesPerPixel>(row + std::size_t{last} * d * kBytesPerPixel, job.lastColumnDivisor,
                            sums);
  for (int c = 0; c < kBytesPerPixel; ++c) row[last * kBytesPerPixel + c] = byLastColumn(sums[c]);
}

// The exact sums of the source pixels under sub-cells [start, end) of a row
// scaled by m, each pixel weighed by the sub-cells it has there.
template <int kBytesPerPixel>
void sumSpan(const std::uint8_t* row, std::uint32_t m, std::uint32_t start, std::uint32_t end,
             std::uint32_t* sums) {
  for (int c = 0; c < kBytesPerPixel; ++c) sums[c] = 0;
  for (std::uint32_t p = start / m; p * m < end; ++p) {
    const std::uint32_t w = std::min(end, (p + 1) * m) - std::max(start, p * m);
    for (int c = 0; c < kBytesPerPixel; ++c) sums[c] += w * row[p * kBytesPerPixel + c];
  }
}

// The horizontal pass of any other shrinking ratio (1 < xMul < xDiv), without
// the plan. Destination pixel q starts r sub-cells into source pixel p
// (q * xDiv = p * xMul + r) and takes xMul - r of it, then the K - 1 whole
// pixels after it (K = xDiv div xMul), summed as in reduceRow and weighed by
// xMul, and the rest = xDiv mod xMul + r < 2 * xMul sub-cells from the one or
// two pixels after those. The K - 1 pixels and the weights are the same for
// every column, so colour pixels still pair up. All weights of a column add up
// to xDiv, so the weighed lanes and the sums stay below 255 * 255 < 65536.
template <int kBytesPerPixel>
void shrinkRow(ScaleJob& job) {
  constexpr int kB = kBytesPerPixel;
  const std::uint32_t m = job.xMul;
  const std::uint32_t d = job.xDiv;
  const std::uint32_t k = d / m;
  const std::uint32_t whole = k - 1;
  const std::uint32_t last = job.outWidth - 1u;
  const std::size_t rowBytes = std::size_t{job.inWidth} * kB;
  std::uint8_t* const row = job.sourceRow.data();
  const ByteDivider byColumn(d);
  // Every read for a column starting in pixel p stays below this; the columns
  // beyond, and the last one, are summed pixel by pixel.
  const auto inside = [&](std::uint32_t p) {
    return (std::size_t{p} + k + 2) * kB + 8 <= rowBytes;
  };
  const auto step = [&](std::uint32_t& p, std::uint32_t& r) {
    p += k;
    r += d % m;
    if (r >= m) {
      r -= m;
      ++p;
    }
  };
  // The partial pixels of the column at p, r weighed, in 16-bit lanes.
  const auto edges = [&](std::uint32_t p, std::uint32_t r) {
    const std::uint8_t* pixel = row + std::size_t{p} * kB;
    const std::uint32_t rest = d % m + r;
    std::uint64_t lanes =
        (m - r) * lanesOf<kB>(pixel) + std::min(rest, m) * lanesOf<kB>(pixel + std::size_t{k} * kB);
    if (rest > m) lanes += (rest - m) * lanesOf<kB>(pixel + std::size_t{k + 1} * kB);
    return lanes;
  };
  const auto lane = [](std::uint64_t lanes, int c) {
    return static_cast<std::uint32_t>(lanes >> (16 * c) & 0xFFFF);
  };
  std::uint32_t q = 0, p = 0, r = 0;
  if constexpr (kB == 1) {
    const std::uint32_t words = whole / 8;
    const std::uint64_t tailMask = whole % 8 == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * (whole % 8));
    for (; q < last && inside(p); ++q, step(p, r)) {
      row[q] = byColumn(m * sumGreyBytes(row + p + 1, words, tailMask) + lane(edges(p, r), 0));
    }
  } else {
    while (q + 1 < last) {
      std::uint32_t p2 = p, r2 = r;
      step(p2, r2);
      if (!inside(p2)) break;
      WordPair pair[3];
      sumColourPixels(row + std::size_t{p + 1} * 3, std::size_t{p2 - p} * 3, whole, pair);
      const std::uint64_t first = edges(p, r), second = edges(p2, r2);
      for (int c = 0; c < 3; ++c) {
        row[3 * q + c] = byColumn(m * static_cast<std::uint32_t>(pair[c][0]) + lane(first, c));
        row[3 * q + 3 + c] = byColumn(m * static_cast<std::uint32_t>(pair[c][1]) + lane(second, c));
      }
      q += 2;
      p = p2;
      r = r2;
      step(p, r);
    }
    for (; q < last && inside(p); ++q, step(p, r)) {
      std::uint64_t one[3];
      sumColourPixels(row + std::size_t{p + 1} * 3, 0, whole, one);
      const std::uint64_t partial = edges(p, r);
      for (int c = 0; c < 3; ++c) {
        row[3 * q + c] = byColumn(m * static_cast<std::uint32_t>(one[c]) + lane(partial, c));
      }
    }
  }
  std::uint32_t sums[kB];
  for (; q < last; ++q) {
    sumSpan<kB>(row, m, q * d, (q + 1) * d, sums);
    for (int c = 0; c < kB; ++c) row[q * kB + c] = byColumn(sums[c]);
  }
  const ByteDivider byLastColumn(job.lastColumnDivisor);
  sumSpan<kB>(row, m, last * d, std::uint32_t{job.inWidth} * m, sums);
  for (int c = 0; c < kB; ++c) row[last * kB + c] = byLastColumn(sums[c]);
}

template <int kBytesPerPixel>
void scaleRowWith(ScaleJob& job) {
  if (job.xMul == 1 && std::endian::native == std::endian::little) {
    reduceRow<kBytesPerPixel>(job);
    return;
  }
  // shrinkRow pays for its partial pixels per column, so it only wins when a
  // column has enough whole pixels: from 3 source pixels a column in grey,
  // from 7 in colour (measured on 4000-pixel rows).
  constexpr std::uint32_t kShrinkRowFrom = kBytesPerPixel == 1 ? 3 : 7;
  if (job.xMul < job.xDiv && job.xDiv / job.xMul >= kShrinkRowFrom &&
      std::endian::native == std::endian::little) {
    shrinkRow<kBytesPerPixel>(job);
    return;
  }
  if (job.xMul <= job.xDiv) {
    walkShrinking<kBytesPerPixel>(job);
  } else {
    walkEnlarging<kBytesPerPixel>(job);
  }
  divideSums<kBytesPerPixel>(job);
}

}  // namespace

void scaleRowHorizontally(ScaleJob& job) {
  if (job.greyscale) {
    scaleRowWith<1>(job);
  } else {
    scaleRowWith<3>(job);
  }
}

// Every byte of destRow := its vertical sum div `divisor`; the sums are
// cleared for the next destination row.
void finishDestRow(ScaleJob& job, std::uint32_t divisor) {
  const ByteDivider divide(divisor);
  std::uint16_t* sums = job.rowSums.data();
  std::uint8_t* out = job.destRow.data();
  const std::uint32_t count = job.outRowBytes;
  for (std::uint32_t i = 0; i < count; ++i) out[i] = divide(sums[i]);
  std::fill_n(sums, count, 0);
}

// Adds w times every byte of the horizontally scaled row to the vertical sums.
void addScaledRow(ScaleJob& job, std::uint32_t w) {
  const std::uint8_t* scaled = job.sourceRow.data();
  std::uint16_t* sums = job.rowSums.data();
  const std::uint32_t count = job.outRowBytes;
  for (std::uint32_t i = 0; i < count; ++i) {
    sums[i] = static_cast<std::uint16_t>(sums[i] + w * scaled[i]);
  }
}

void buildSpanTable() {
  ScaleJob& job = scaleJob;
  const std::uint32_t m = job.xMul;
  const std::uint32_t d = job.xDiv;
  const std::uint32_t a = std::min(m, d);  // size of a finer pixel
  const std::uint32_t b = std::max(m, d);  // size of a coarser pixel
  const std::uint32_t inUse = 2u * (m <= d ? job.inWidth : job.outWidth);
  SpanEntry* table = job.spanTable.data();
  const auto clear = [&](std::uint32_t i) {
    if (i < inUse) table[i] = SpanEntry{};
  };

  table[0] = SpanEntry{};
  std::uint32_t i = 0;
  std::uint32_t ca = a;
  std::uint32_t cb = b;
  const std::uint32_t subCells = job.inWidth * m;
  for (std::uint32_t cell = 0; cell < subCells; ++cell) {
    ++table[i].weight;
    if (--ca == 0) {  // end of a finer pixel: on to the next even entry
      ca = a;
      do clear(++i);
      while (i % 2 != 0);
    }
    if (--cb == 0) {  // end of a coarser pixel: the rest goes to the odd entry
      cb = b;
      ++i;
      if (i < inUse) table[i] = SpanEntry{1, 0, {0, 0, 0}};
    }
  }
  if (ca != a && i % 2 == 0) clear(++i);

  job.entriesInUse = inUse;
  const std::uint32_t remainder = subCells % d;
  job.lastColumnDivisor = static_cast<std::uint16_t>(remainder == 0 ? d : remainder);
}
