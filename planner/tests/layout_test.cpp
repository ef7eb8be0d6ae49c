// The stamp layout engine on image lists built in memory: the ratio for a
// factor, stamp sizes, rows, centring, mirroring, both shift modes, the guard
// against stamps moved into the stamps above them, the saved arrangement, and
// invariants on random image sets.
#include "planner/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "planner/tests/layout_fixture.h"

using namespace layout_test;

namespace {

using LayoutEngine = LayoutFixture;

// Every pair of stamps whose boxes (stamp and name rows) share a pixel.
std::vector<std::string> overlappingPairs() {
  std::vector<std::string> pairs;
  int i = 0;
  for (const ImageEntry* a = head; a != nullptr; a = a->next, ++i) {
    int j = i + 1;
    for (const ImageEntry* b = a->next; b != nullptr; b = b->next, ++j) {
      const int aBottom = a->y + a->stampHeight + options.textSpacing;
      const int bBottom = b->y + b->stampHeight + options.textSpacing;
      if (a->x < b->x + b->stampWidth && b->x < a->x + a->stampWidth && a->y < bBottom &&
          b->y < aBottom) {
        pairs.push_back(std::to_string(i) + "/" + std::to_string(j));
      }
    }
  }
  return pairs;
}

}  // namespace

TEST(RatioForFactor, TakesTheClosestPairAndReducesIt) {
  struct Case {
    double factor;
    int m;
    int n;
    const char* note;
  };
  const Case cases[] = {
      {1.0, 1, 1, "98/98"},
      {0.5, 1, 2, "49/98"},
      {0.3, 3, 10, "27/90"},
      {0.7071, 70, 99, "no common factor"},
      {1.5, 3, 2, "96/64"},
      {1.999, 2, 1, "98/49"},
      {0.0101, 1, 99, "the smallest ratio"},
      {0.005, 1, 99, "below the smallest ratio"},
      {0.40223, 37, 92, "37/92 and 35/87 are equally close: the larger m wins"},
      {0.01015, 1, 99, "1/99 and 1/98 are equally close: the larger n wins"},
  };
  for (const Case& c : cases) {
    const Ratio r = ratioForFactor(c.factor);
    EXPECT_EQ(r.multiplier, c.m) << c.factor << ": " << c.note;
    EXPECT_EQ(r.divisor, c.n) << c.factor << ": " << c.note;
  }
}

TEST(ScaledSize, RoundsTheExactRatioUp) {
  struct Case {
    std::uint16_t size, m, n;
    std::int32_t expected;
  };
  const Case cases[] = {
      {640, 1, 3, 214}, {639, 1, 3, 213}, {100, 3, 2, 150},
      {101, 3, 2, 152}, {1, 1, 99, 1},    {65535, 98, 1, 6422430},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaledSize(c.size, c.m, c.n), c.expected) << c.size << " at " << c.m << "/" << c.n;
  }
}

TEST_F(LayoutEngine, CentresARowOfStampsInTheIndexWidth) {
  // 100 + 8 + 60 + 8 + 80 = 256 pixels in 300: the row starts at 22.
  options.indexWidth = 300;
  useSources({{100, 50}, {60, 50}, {80, 50}});
  ASSERT_TRUE(arrangeStamps(1.0));
  EXPECT_EQ(placements(), (std::vector<Placement>{{22, 0, 0}, {130, 0, 0}, {198, 0, 0}}));
}

TEST_F(LayoutEngine, CentresEachStampWithItsNameInTheRowOrAlignsTheFirstRowToTheTop) {
  // The row is 100 + 10 high: 80 + 10 sits 10 lower; for 79 + 10 the odd
  // pixel goes below. A single row uses the height of its tallest stamp.
  for (const bool singleStamps : {false, true}) {
    resetPlanner();
    options.indexWidth = 400;
    options.indexHeight = 110;
    options.shiftVertically = singleStamps;
    useSources({{100, 100}, {100, 80}, {100, 79}});
    ASSERT_TRUE(arrangeStamps(1.0)) << singleStamps;
    const int y = singleStamps ? 0 : 10;
    EXPECT_EQ(placements(), (std::vector<Placement>{{42, 0, 0}, {150, y, 0}, {258, y, 0}}))
        << singleStamps;
    EXPECT_EQ(usedHeight(), 110);

    options.indexHeight = 109;
    triedMultiplier = 0;
    EXPECT_FALSE(arrangeStamps(1.0)) << singleStamps;
  }
}

TEST_F(LayoutEngine, KeepsAStampEndingOnTheRightEdgeInItsRow) {
  struct Case {
    std::uint16_t secondWidth;
    std::vector<Placement> expected;
  };
  const Case cases[] = {
      {146, {{0, 0, 0}, {154, 0, 0}}},   // 146 + 8 + 146 = 300
      {147, {{77, 0, 0}, {76, 28, 1}}},  // one pixel more: the next row
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.indexWidth = 300;
    useSources({{146, 10}, {c.secondWidth, 10}});
    ASSERT_TRUE(arrangeStamps(1.0)) << c.secondWidth;
    EXPECT_EQ(placements(), c.expected) << c.secondWidth;
  }
}

TEST_F(LayoutEngine, FailsOnAStampWiderThanTheIndexWhereverItStands) {
  // At 1/2 all fit; at 1/1 the 301-pixel stamp fits in no row: first in the
  // list, beginning a new row after a full one, or after a single stamp.
  const std::vector<std::vector<Source>> sets = {
      {{301, 10}, {10, 10}, {10, 10}},
      {{140, 10}, {140, 10}, {301, 10}},
      {{10, 10}, {301, 10}},
  };
  for (const auto& sources : sets) {
    resetPlanner();
    options.indexWidth = 300;
    useSources(sources);
    ASSERT_TRUE(arrangeStamps(0.5));
    const std::vector<Placement> fitting = placements();
    EXPECT_FALSE(arrangeStamps(1.0));
    EXPECT_FALSE(triedFits);
    EXPECT_EQ(placements(), fitting);
    EXPECT_EQ(scaleMultiplier, 1);
    EXPECT_EQ(scaleDivisor, 2);
  }
}

TEST_F(LayoutEngine, DoesNotFitWhatTheSixteenBitFieldsOfTheEntriesCannotHold) {
  struct Case {
    const char* note;
    std::uint16_t indexWidth, indexHeight;
    std::vector<Source> sources;
    double factor;
  };
  const Case cases[] = {
      // At 2/1 the stamp would be 65600 rows high.
      {"a stamp taller than 65535", 100, 65535, {{14, 32800}, {1, 1}}, 1.999},
      // One stamp per row, 1018 rows apart: the 65th row starts at 65152.
      {"rows below 65535", 100, 65535, std::vector<Source>(70, {100, 1000}), 1.0},
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.indexWidth = c.indexWidth;
    options.indexHeight = c.indexHeight;
    useSources(c.sources);
    EXPECT_FALSE(arrangeStamps(c.factor)) << c.note;
  }
}

TEST_F(LayoutEngine, FitsAUsedHeightEqualToTheIndexHeightAndKeepsTheLastFitOtherwise) {
  // At 1/1 the two stamps take two rows, 50 + 10 + 8 + 50 + 10 = 128 high;
  // at 1/2 they share one row.
  options.indexWidth = 300;
  options.indexHeight = 128;
  useSources({{200, 50}, {200, 50}});
  ASSERT_TRUE(arrangeStamps(0.5));
  ASSERT_TRUE(arrangeStamps(1.0));
  EXPECT_EQ(placements(), (std::vector<Placement>{{50, 0, 0}, {50, 68, 1}}));
  EXPECT_EQ(savedPlacements(), placements());

  resetPlanner();
  options.indexWidth = 300;
  options.indexHeight = 127;
  useSources({{200, 50}, {200, 50}});
  ASSERT_TRUE(arrangeStamps(0.5));
  EXPECT_FALSE(arrangeStamps(1.0));
  EXPECT_EQ(placements(), (std::vector<Placement>{{46, 0, 0}, {154, 0, 0}}));
  EXPECT_EQ(savedPlacements(), placements());
  EXPECT_EQ(scaleMultiplier, 1);
  EXPECT_EQ(scaleDivisor, 2);
}

TEST_F(LayoutEngine, AnswersARepeatedRatioFromTheLastAttemptWithoutTouchingAnything) {
  options.indexWidth = 300;
  options.indexHeight = 100;
  useSources({{200, 50}, {200, 50}});
  ASSERT_TRUE(arrangeStamps(0.5));
  EXPECT_FALSE(arrangeStamps(1.0));  // 1/1 needs 128 rows
  EXPECT_FALSE(repeatedRatio);
  std::vector<ImageEntry> before(entries.begin(), entries.end());

  EXPECT_FALSE(arrangeStamps(0.99999));  // 1/1 again
  EXPECT_TRUE(repeatedRatio);
  EXPECT_EQ(triedMultiplier, 1);
  EXPECT_EQ(triedDivisor, 1);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const ImageEntry& a = before[i];
    const ImageEntry& b = entries[i];
    EXPECT_EQ(std::vector<int>(
                  {a.stampWidth, a.stampHeight, a.x, a.y, a.row, a.savedX, a.savedY, a.savedRow}),
              std::vector<int>(
                  {b.stampWidth, b.stampHeight, b.x, b.y, b.row, b.savedX, b.savedY, b.savedRow}))
        << "entry " << i;
  }

  EXPECT_TRUE(arrangeStamps(0.5));  // not the ratio just before: a new attempt
  EXPECT_FALSE(repeatedRatio);
}

TEST_F(LayoutEngine, MirrorsEverySecondRowWhenOptimizingTheOrder) {
  // Three rows of 100, 60 and 80 pixels; under /N* the second runs from right
  // to left in list order.
  for (const bool optimize : {false, true}) {
    resetPlanner();
    options.indexWidth = 300;
    options.optimizeOrder = optimize;
    std::vector<Source> sources;
    for (int row = 0; row < 3; ++row)
      sources.insert(sources.end(), {{100, 50}, {60, 50}, {80, 50}});
    useSources(sources);
    ASSERT_TRUE(arrangeStamps(1.0));
    const std::vector<Placement> second =
        optimize ? std::vector<Placement>{{178, 68, 1}, {110, 68, 1}, {22, 68, 1}}
                 : std::vector<Placement>{{22, 68, 1}, {130, 68, 1}, {198, 68, 1}};
    std::vector<Placement> expected = {{22, 0, 0}, {130, 0, 0}, {198, 0, 0}};
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), {{22, 136, 2}, {130, 136, 2}, {198, 136, 2}});
    EXPECT_EQ(placements(), expected) << "optimizeOrder " << optimize;
  }
}

TEST_F(LayoutEngine, ShiftsSingleStampsOrWholeRowsIntoTheRoomAbove) {
  struct Case {
    const char* note;
    bool singleStamps;
    std::vector<Source> sources;
    std::vector<Placement> expected;
    int used;
  };
  // Row 0 of a tall and two short stamps; row 1 a stamp under a short one;
  // row 2 a wide one.
  const std::vector<Source> steps = {{90, 100}, {90, 40}, {90, 40}, {90, 40}, {290, 40}};
  // Row 1 reaches past row 0 on the right: its last stamp has nothing above.
  const std::vector<Source> overhang = {{100, 100}, {60, 40}, {140, 20}, {20, 20},
                                        {20, 20},   {20, 20}, {20, 20}};
  const Case cases[] = {
      {"whole rows: row 1 moves 30 and carries row 2",
       false,
       steps,
       {{7, 0, 0}, {105, 30, 0}, {203, 30, 0}, {105, 88, 1}, {5, 146, 2}},
       196},
      {"single stamps: row 0 at the top, then each stamp on its own",
       true,
       steps,
       {{7, 0, 0}, {105, 0, 0}, {203, 0, 0}, {105, 58, 1}, {5, 116, 2}},
       166},
      {"single stamps: only those with a stamp above move",
       true,
       overhang,
       {{66, 0, 0},
        {174, 0, 0},
        {24, 118, 1},
        {172, 118, 1},
        {200, 58, 1},
        {228, 58, 1},
        {256, 118, 1}},
       148},
      {"whole rows: a stamp with nothing above holds its row",
       false,
       overhang,
       {{66, 0, 0},
        {174, 30, 0},
        {24, 118, 1},
        {172, 118, 1},
        {200, 118, 1},
        {228, 118, 1},
        {256, 118, 1}},
       148},
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.indexWidth = 300;
    options.shiftVertically = c.singleStamps;
    useSources(c.sources);
    ASSERT_TRUE(arrangeStamps(1.0)) << c.note;
    EXPECT_EQ(placements(), c.expected) << c.note;
    EXPECT_EQ(usedHeight(), c.used) << c.note;
    EXPECT_EQ(applyVerticalShift(), c.used) << c.note;
    EXPECT_EQ(placements(), c.expected) << c.note << " (second shift)";
  }
}

TEST_F(LayoutEngine, NeverMovesAStampIntoATallStampTwoRowsUp) {
  // The row directly above allows a move that would end inside the name rows
  // (or the stamp) of a tall stamp further up; the move stops where the two
  // touch. In whole-row mode the fourth stamp is carried into the tall one by
  // the move of the row above and comes down out of it, the row after it too.
  struct Case {
    const char* note;
    bool singleStamps;
    std::vector<Source> sources;
    std::vector<Placement> expected;
  };
  const Case cases[] = {
      {"single stamps",
       true,
       {{60, 300}, {200, 150}, {120, 20}, {200, 40}},
       {{16, 0, 0}, {84, 0, 0}, {90, 168, 1}, {50, 310, 2}}},
      {"whole rows",
       false,
       {{200, 40}, {60, 200}, {120, 40}, {200, 100}, {290, 20}},
       {{16, 80, 0}, {224, 0, 0}, {90, 138, 1}, {50, 210, 2}, {5, 328, 3}}},
  };
  for (const Case& c : cases) {
    resetPlanner();
    options.indexWidth = 300;
    options.shiftVertically = c.singleStamps;
    useSources(c.sources);
    ASSERT_TRUE(arrangeStamps(1.0)) << c.note;
    EXPECT_EQ(placements(), c.expected) << c.note;
    EXPECT_TRUE(overlappingPairs().empty()) << c.note;
    applyVerticalShift();
    EXPECT_EQ(placements(), c.expected) << c.note << " (second shift)";
  }
}

// ---------------------------------------------------------------- random sets

namespace {

struct Box {
  int x, y, width, height, row;
};

// The arrangement as the engine made it before it learnt to keep moved stamps
// out of the stamps above: rows, centring, mirroring, then upward moves that
// look only at the row directly above. Empty when a stamp is wider than the
// index image.
std::optional<std::vector<Box>> unguardedArrangement(const std::vector<Source>& sources, Ratio r) {
  const int indexWidth = options.indexWidth, spacing = options.stampSpacing;
  const int text = options.textSpacing;
  std::vector<Box> boxes;
  int nextX = 0, rowTop = 0, rowHeight = 0, row = 0;
  std::size_t rowStart = 0;
  auto closeRow = [&] {
    const int width = nextX - spacing;
    for (std::size_t i = rowStart; i < boxes.size(); ++i) {
      Box& b = boxes[i];
      if (options.optimizeOrder && row % 2 == 1) b.x = width - b.width - b.x;
      b.x += (indexWidth - width) / 2;
      b.y += (rowHeight - b.height - text) / 2;
    }
    rowTop += rowHeight + spacing;
    ++row;
    rowStart = boxes.size();
    nextX = 0;
    rowHeight = 0;
  };
  for (const Source& s : sources) {
    const int w = scaledSize(s.width, r.multiplier, r.divisor);
    const int h = scaledSize(s.height, r.multiplier, r.divisor);
    if (w > indexWidth) return std::nullopt;
    if (nextX + w > indexWidth) closeRow();
    boxes.push_back({nextX, rowTop, w, h, row});
    nextX += w + spacing;
    rowHeight = std::max(rowHeight, h + text);
  }
  closeRow();

  auto room = [&](const Box& e) {
    const int left = std::max(0, e.x - spacing), right = e.x + e.width + spacing;
    const int top = std::max(0, e.y - spacing - text);
    int best = 32767;
    for (const Box& q : boxes) {
      if (q.row == e.row - 1 && q.x < right && left < q.x + q.width) {
        best = std::min(best, std::max(0, top - q.y - q.height));
      }
    }
    return best == 32767 ? 0 : best;
  };
  if (options.shiftVertically) {
    for (Box& b : boxes) {
      if (b.row == 0) b.y = 0;
    }
    for (Box& b : boxes) {
      if (b.row > 0) b.y -= room(b);
    }
  } else {
    for (int k = 1; k < row; ++k) {
      int rowRoom = 32767;
      for (const Box& b : boxes) {
        if (b.row == k) rowRoom = std::min(rowRoom, room(b));
      }
      for (Box& b : boxes) {
        if (b.row >= k) b.y -= rowRoom;
      }
    }
  }
  return boxes;
}

bool anyOverlap(const std::vector<Box>& boxes) {
  const int text = options.textSpacing;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height + text &&
          b.y < a.y + a.height + text) {
        return true;
      }
    }
  }
  return false;
}

std::vector<Source> randomSources(std::mt19937& random) {
  std::uniform_int_distribution<int> count(2, 24), width(10, 220), height(5, 320), shape(0, 3);
  std::vector<Source> sources(count(random));
  for (Source& s : sources) {
    // Mostly ordinary photographs, some very tall or very flat ones.
    const int kind = shape(random);
    s.width = static_cast<std::uint16_t>(kind == 0 ? width(random) / 4 + 5 : width(random));
    s.height = static_cast<std::uint16_t>(kind == 1 ? height(random) / 8 + 3 : height(random));
  }
  return sources;
}

}  // namespace

TEST_F(LayoutEngine, RandomSetsKeepTheUnguardedShiftUnlessItMakesStampsOverlap) {
  std::mt19937 random(20240521);
  int kept = 0, mended = 0;
  for (int round = 0; round < 3000; ++round) {
    resetPlanner();
    options.indexWidth =
        static_cast<std::uint16_t>(std::uniform_int_distribution<>(230, 420)(random));
    options.indexHeight = 65535;
    options.stampSpacing =
        static_cast<std::uint16_t>(std::uniform_int_distribution<>(0, 12)(random));
    options.shiftVertically = round % 2 == 0;
    options.optimizeOrder = round % 3 == 0;
    const std::vector<Source> sources = randomSources(random);
    useSources(sources);
    const double factor = std::uniform_real_distribution<>(0.3, 1.3)(random);
    const auto expected = unguardedArrangement(sources, ratioForFactor(factor));
    const bool fits = arrangeStamps(factor);
    ASSERT_EQ(fits, expected.has_value()) << "round " << round;
    if (!fits) continue;

    const std::vector<std::string> overlaps = overlappingPairs();
    ASSERT_TRUE(overlaps.empty()) << "round " << round << ": stamps " << overlaps.front();
    const std::vector<Placement> arranged = placements();
    if (!anyOverlap(*expected)) {
      std::vector<Placement> unguarded;
      for (const Box& b : *expected) unguarded.push_back({b.x, b.y, b.row});
      ASSERT_EQ(arranged, unguarded) << "round " << round;
      ++kept;
    } else {
      ++mended;
    }
    applyVerticalShift();
    ASSERT_EQ(placements(), arranged) << "round " << round << " (second shift)";
  }
  // The sets must exercise both sides.
  EXPECT_GT(kept, 100);
  EXPECT_GT(mended, 10);
}

TEST_F(LayoutEngine, RandomSetsKeepTheLastFittingArrangementAndStayInsideTheIndex) {
  std::mt19937 random(77);
  for (int round = 0; round < 400; ++round) {
    resetPlanner();
    options.indexWidth =
        static_cast<std::uint16_t>(std::uniform_int_distribution<>(100, 900)(random));
    options.indexHeight =
        static_cast<std::uint16_t>(std::uniform_int_distribution<>(60, 700)(random));
    options.shiftVertically = round % 2 == 1;
    options.optimizeOrder = round % 4 < 2;
    useSources(randomSources(random));

    bool everFitted = false;
    std::vector<Placement> lastFit;
    std::uniform_real_distribution<> factors(0.005, 1.8);
    double factor = 1.0;
    for (int attempt = 0; attempt < 12; ++attempt) {
      if (attempt % 4 != 3) factor = factors(random);  // else the same ratio again
      const bool fits = arrangeStamps(factor);
      everFitted = everFitted || fits;
      if (everFitted) {
        ASSERT_EQ(placements(), savedPlacements()) << round << "/" << attempt;
      }
      int previousRow = 0;
      for (const ImageEntry* e = head; e != nullptr; e = e->next) {
        ASSERT_GE(e->row, previousRow) << round << "/" << attempt;
        previousRow = e->row;
      }
      if (!fits) {
        if (everFitted) {
          ASSERT_EQ(placements(), lastFit) << round << "/" << attempt;
        }
        continue;
      }
      lastFit = placements();
      for (const ImageEntry* e = head; e != nullptr; e = e->next) {
        ASSERT_LE(e->x + e->stampWidth, options.indexWidth) << round << "/" << attempt;
      }
      ASSERT_LE(usedHeight(), options.indexHeight) << round << "/" << attempt;
      ASSERT_TRUE(overlappingPairs().empty()) << round << "/" << attempt;
      ASSERT_EQ(applyVerticalShift(), usedHeight());
      ASSERT_EQ(placements(), lastFit) << round << "/" << attempt << " (second shift)";
    }
  }
}
