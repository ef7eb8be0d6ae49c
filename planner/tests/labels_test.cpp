// The names under the stamps: the host name in the font's code page, the
// shortening in the middle, the room each label gets, and, on random layouts
// of the real layout engine, that no label ever lies over another label or a
// stamp or outside the index image.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "planner/image_list.h"
#include "planner/label_text.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/tests/layout_fixture.h"

namespace {

// One cell that stands for the part cut out. It is joined with + in the tables because a hex
// escape takes in every hex digit after it: written in one literal, "\xAF" followed by "01" would
// become a single, too large escape.
const std::string kMarker = "\xAF";

TEST(LabelText, IsTheHostNameWithoutItsExtensionInTheFontsCodePage) {
  struct Case {
    const char* host;
    std::string codes;
  };
  // The last dot starts the extension unless it is the first character, so ".hidden.jpg" loses its
  // end and ".profile" stays whole. A valid character that the font lacks becomes one \xFE however
  // many bytes it has, whereas bytes that are not UTF-8 become one \xFE each: the five bytes
  // before the x give five.
  const Case cases[] = {
      {"IMG_20240101_120000.jpg", "IMG_20240101_120000"},
      {"Caf\xC3\xA9 au lait.jpg", "Caf\x82 au lait"},     // é
      {"\xC3\x85ngstr\xC3\xB6m.JPEG", "\x8Fngstr\x94m"},  // Å, ö
      {"\xCE\xA3\xCE\xB1\xCE\x9B.jpg", "\xE4\xE0\xFE"},   // Σ and α are there, Λ is not
      {"\xE7\x85\xA7\xE7\x89\x87 1.jpg", "\xFE\xFE 1"},   // 照片: not in the font
      {"\xF0\x9F\x98\x80.jpg", "\xFE"},                   // one emoji, one glyph
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.jpg", "\xC9\xCD\xBB"},  // box drawing
      {"\xE2\x98\xBA\xE2\x8C\x82.jpg", "\x01\x7F"},  // ☺ and ⌂ in codes 1 and 127
      {"\xE2\x86\x92\xE2\x99\xAA\xE2\x97\x99.jpg", "\xFE\xFE\xFE"},  // → ♪ ◙ end script lines
      {"a\tb\x7F.jpg",
       "a\xFE"
       "b\xFE"},                                               // control characters
      {"\xFF\xFE.bin", "\xFE\xFE"},                            // not UTF-8
      {"\xC0\xAF\xED\xA0\x80x.jpg", "\xFE\xFE\xFE\xFE\xFEx"},  // overlong, surrogate
      {"cut\xE2\x82.jpg", "cut\xFE\xFE"},                      // a sequence cut short
      {"\xC2\xA0nbsp.jpg", "\xFFnbsp"},                        // no-break space: code 255
      {" lead and trail .jpg", "\xFFlead and trail\xFF"},      // blanks the reader keeps
      {".hidden.jpg", ".hidden"},
      {".profile", ".profile"},
      {"a.b.c", "a.b"},
      {"noext", "noext"},
      {"name.", "name"},
  };
  for (const Case& c : cases) EXPECT_EQ(labelText(c.host), c.codes) << c.host;
}

TEST(LabelText, DropsTheBeginningAllNamesShareFirstAndCountsWideCells) {
  const std::string camera = "IMG_20240101_120000";
  const std::string marker = "\xC2\xBB";
  const std::string beijing = "\xE5\x8C\x97\xE4\xBA\xAC";  // 北京: two cells each
  struct Case {
    std::string text;
    std::size_t cells;
    LabelFont font;
    std::size_t shared;
    std::string shortened;
  };
  const Case cases[] = {
      {camera, 18, LabelFont::small, 13, kMarker + "G_20240101_120000"},
      {camera, 12, LabelFont::small, 13, kMarker + "0101_120000"},
      {camera, 7, LabelFont::small, 16, kMarker + "120000"},
      {camera, 19, LabelFont::small, 16, camera},
      {camera, 7, LabelFont::tall, 0, "IM" + marker + "0000"},
      {camera, 7, LabelFont::tall, 13, marker + "120000"},
      {beijing + "1234", 8, LabelFont::tall, 0, beijing + "1234"},
      {beijing + "1234", 7, LabelFont::tall, 0, beijing.substr(0, 3) + marker + "1234"},
      {beijing + "1234", 5, LabelFont::tall, 0, marker + "1234"},
      {"1234" + beijing, 4, LabelFont::tall, 0, marker + "\xE4\xBA\xAC"},  // one cell free
  };
  for (const Case& c : cases) {
    const std::string got = shortenLabel(c.text, c.cells, c.font, c.shared);
    EXPECT_EQ(got, c.shortened) << c.text << " in " << c.cells;
    EXPECT_LE(labelCells(got, c.font), c.cells);
  }
  EXPECT_EQ(
      sharedBeginning({camera, "IMG_20240101_120459", "IMG_20240101_130000"}, LabelFont::small),
      14u);
  EXPECT_EQ(sharedBeginning({camera}, LabelFont::small), 0u);
  EXPECT_EQ(sharedBeginning({beijing + "1", beijing + "2"}, LabelFont::tall), 2u);
}

TEST(LabelText, ChoosesTheSixteenPixelFontOnlyForWhatTheEightPixelOneLacks) {
  struct Case {
    const char* host;
    bool tall;
  };
  const Case cases[] = {
      {"IMG_20240101_120000.jpg", false},
      {"Caf\xC3\xA9 \xCE\xA3.jpg", false},                             // é, Σ: in code page 437
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.jpg", true},  // Москва
      {"\xE5\x8C\x97.jpg", true},                                      // 北
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA.jpg",
       true},                                // Ł, ź
      {"\xE2\x86\x92.jpg", true},            // →: its 8 x 8 code would end a script line
      {"\xF0\x9F\x98\x80 \xFF.jpg", false},  // an emoji and a bad byte: in neither font
      {"a\x01b.jpg", false},                 // a control character: in neither
  };
  for (const Case& c : cases) EXPECT_EQ(needsTallFont(c.host), c.tall) << c.host;
  EXPECT_EQ(labelText("\xE5\x8C\x97 x\x01\xFF .jpg", LabelFont::tall),
            "\xE5\x8C\x97 x\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0");
}

TEST(LabelText, ShortensInTheMiddleKeepingMoreOfTheEnd) {
  struct Case {
    const char* text;
    std::size_t cells;
    std::string shortened;
  };
  // One cell goes to the marker and the end gets more of the rest than the front, at least four
  // cells while there are that many. With 12 cells, 11 are left: five in front, six at the end.
  // With 6 cells, five are left: one in front, four at the end. From 5 cells down the front is
  // gone.
  const Case cases[] = {
      {"IMG_20240101_120000", 19, "IMG_20240101_120000"},
      {"IMG_20240101_120000", 40, "IMG_20240101_120000"},
      {"IMG_20240101_120000", 18, "IMG_2024" + kMarker + "01_120000"},
      {"IMG_20240101_120000", 12, "IMG_2" + kMarker + "120000"},
      {"IMG_20240101_120000", 7, "IM" + kMarker + "0000"},
      {"IMG_20240101_120000", 6, "I" + kMarker + "0000"},
      {"IMG_20240101_120000", 5, kMarker + "0000"},
      {"IMG_20240101_120000", 4, kMarker + "000"},
      {"IMG_20240101_120000", 3, kMarker + "00"},
      {"IMG_20240101_120000", 2, kMarker + "0"},
      {"IMG_20240101_120000", 1, kMarker},
      {"IMG_20240101_120000", 0, ""},
      {"", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortenLabel(c.text, c.cells), c.shortened) << c.text << " in " << c.cells;
    EXPECT_LE(shortenLabel(c.text, c.cells).size(), c.cells);
  }
}

// ---------------------------------------------------------------- room

struct PlacedText {
  int x;
  std::string text;
};

// The results come in the order of the stamps given, not from left to right: TALL2 stands left of
// TALL in the table below and still comes last.
std::vector<PlacedText> place(const std::vector<LabelStamp>& stamps, int indexWidth) {
  std::vector<PlacedText> result;
  for (const LabelPlace& p : placeLabelsOn(stamps, indexWidth, 10)) {
    result.push_back({p.x, p.text});
  }
  return result;
}

bool operator==(const PlacedText& a, const PlacedText& b) {
  return a.x == b.x && a.text == b.text;
}

// GoogleTest finds this function by its name and argument type and uses it to show readable values
// when a comparison of the vectors fails.
void PrintTo(const PlacedText& p, std::ostream* out) {
  *out << p.x << " \"" << p.text << "\"";
}

TEST(LabelRoom, GivesEachNameWhatTheLayoutLeavesIt) {
  const std::string camera = "IMG_20240101_120000";  // 152 pixels
  struct Case {
    const char* note;
    int indexWidth;
    std::vector<LabelStamp> stamps;
    std::vector<PlacedText> expected;
  };
  const std::vector<Case> cases = {
      {"a name that fits is centred under its stamp",
       800,
       {{16, 8, 100, 75, "SUNSET12"}},
       {{34, "SUNSET12"}}},
      {"a wider name alone is centred over the stamp's sides",
       800,
       {{300, 0, 60, 40, camera}},
       {{254, camera}}},
      {"... and kept inside the index image", 400, {{340, 0, 60, 40, camera}}, {{248, camera}}},
      {"in a row, the middle name keeps its stamp's cells, the outer ones reach out a cell apart",
       800,
       {{100, 0, 60, 40, camera},
        {168, 0, 52, 40, "IMG_20240101_120001"},
        {228, 0, 60, 40, camera}},
       {{10, camera}, {170, kMarker + "20001"}, {226, camera}}},
      {"stamps of one width get the cells of the one with the least room, cut alike",
       800,
       {{100, 0, 60, 40, "IMG_20240101_120000"},
        {168, 0, 60, 40, "IMG_20240101_120001"},
        {236, 0, 60, 40, "IMG_20240101_120002"}},
       {{102, kMarker + "120000"}, {170, kMarker + "120001"}, {238, kMarker + "120002"}}},
      {"a short neighbour leaves its room to the long name",
       800,
       {{0, 0, 60, 40, "A"}, {68, 0, 60, 40, camera}, {136, 0, 60, 40, "B"}},
       {{26, "A"}, {42, "IMG_20" + kMarker + "_120000"}, {162, "B"}}},
      {"a stamp reaching down beside the row bounds the room",
       800,
       {{100, 0, 60, 40, camera}, {170, 0, 40, 100, "TALL"}, {20, 0, 70, 100, "TALL2"}},
       {{90, "IMG_" + kMarker + "20000"}, {174, "TALL"}, {35, "TALL2"}}},
      {"narrow stamps close together: names a cell apart, all with the cells of the tightest",
       800,
       {{0, 0, 29, 22, "IMG_20240101_120196"},
        {38, 0, 29, 22, "IMG_20240101_120297"},
        {76, 0, 29, 22, "IMG_20240101_120398"}},
       {{2, kMarker + "96"}, {40, kMarker + "97"}, {78, kMarker + "98"}}},
      {"a stamp narrower than one cell has no name (stamps above the row leave it free)",
       800,
       {{100, 0, 7, 40, camera}, {108, 0, 8, 40, camera}},
       {{100, ""}, {36, camera}}},
      {"labels on rows apart share no room, but a lower stamp beside the row bounds it",
       800,
       {{100, 0, 60, 40, camera}, {168, 20, 60, 40, camera}},
       {{16, camera}, {122, camera}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place(c.stamps, c.indexWidth), c.expected) << c.note;
  }
}

TEST(LabelRoom, KeepsEveryLineOfTheTextScriptWithinWhatTheWriterReads) {
  std::string name(300, 'a');
  name += "_0042";
  // The stamp has room for 256 cells, so the width is not what limits this name of 305 characters.
  // The cut at 240 leaves 15 of the line's 255 characters for the two numbers, the blanks and the
  // R.
  const std::vector<LabelPlace> places = placeLabelsOn({{0, 0, 2048, 100, name}}, 2048, 10);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].text, shortenLabel(name, 240));
  const std::string line =
      std::to_string(places[0].x) + " " + std::to_string(places[0].y) + " R " + places[0].text;
  EXPECT_LE(line.size(), 255u);
}

// ---------------------------------------------------------------- random layouts

struct Rect {
  int x0, y0, x1, y1;  // x1, y1 exclusive
};

// The comparisons are strict, so rectangles that only share an edge do not overlap; a label may
// start right at the side of a stamp.
bool overlap(const Rect& a, const Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

std::string randomName(std::mt19937& random) {
  // Some pieces have more bytes than cells, such as the two-byte letter that takes one cell.
  // Widths must therefore be counted on the result of labelText, not on the host name.
  static const char* const pieces[] = {"IMG_", "2024",     "0101",         "_", "12", "DSC",   "a",
                                       "Z",    "\xC3\xA9", "\xE7\x85\xA7", " ", "-",  "photo", "9"};
  std::string name;
  const int count = 1 + static_cast<int>(random() % 9);
  for (int i = 0; i < count; ++i) name += pieces[random() % std::size(pieces)];
  return name + ".jpg";
}

class LabelLayouts : public layout_test::LayoutFixture {
 protected:
  void checkRandomLayouts(int k);
};

// Random layouts of the real engine, with names of one camera or of many
// kinds (some needing the 16-pixel font): no label lies over another label or
// a stamp or outside the index image; labels whose rows meet stand a blank
// cell apart; the shortened labels under stamps of one width have one number
// of cells and none of that width has more; every label is its name or the
// name shortened by the rule, keeping its end; and the labels counted as
// alike are exactly those that read like the label of another name.
// At the glyph scale k of a plan with a resolution the cells and the gap are
// 8k pixels and the spacings k times the plan's: the same properties hold in
// those units.
TEST_F(LabelLayouts, KeepLabelsApartAlikeInCellsAndCountTheAlikeOnes) {
  for (const int k : {1, 3}) {
    SCOPED_TRACE("glyph scale " + std::to_string(k));
    checkRandomLayouts(k);
    if (HasFailure()) break;
  }
}

void LabelLayouts::checkRandomLayouts(int k) {
  const int cell = 8 * k;
  std::mt19937 random(20240101);
  int labelled = 0, shortened = 0, nameless = 0, tall = 0, alikeSheets = 0, cutAlike = 0;
  for (int round = 0; round < 400; ++round) {
    resetPlanner();
    options.glyphScale = static_cast<std::uint16_t>(k);
    options.indexWidth = static_cast<std::uint16_t>(k * (160 + random() % 1200));
    options.indexHeight = static_cast<std::uint16_t>(k * (120 + random() % 900));
    options.stampSpacing = static_cast<std::uint16_t>(k * (random() % 24));
    options.textSpacing = static_cast<std::uint16_t>(k * (8 + random() % 16));
    options.shiftVertically = random() % 2 == 0;
    options.optimizeOrder = random() % 2 == 0;
    const bool camera = random() % 3 == 0;
    std::vector<layout_test::Source> sources;
    const int count = 2 + static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const int kind = camera ? 3 : static_cast<int>(random() % 4);
      std::uint16_t w = static_cast<std::uint16_t>(200 + random() % 3800);
      std::uint16_t h = static_cast<std::uint16_t>(200 + random() % 3800);
      if (kind == 0) w = static_cast<std::uint16_t>(k * (10 + random() % 90));  // a sliver
      if (kind == 1) h = static_cast<std::uint16_t>(k * (10 + random() % 90));  // a strip
      if (camera) w = 4000, h = 3000;
      sources.push_back({w, h});
    }
    useSources(sources);
    int second = 0;
    for (ImageEntry* e = head; e != nullptr; e = e->next) {
      second += 1 + static_cast<int>(random() % 3);
      e->hostName =
          camera ? "IMG_20240101_" + std::to_string(120000 + second) + ".jpg" : randomName(random);
    }
    choosePlanFont();
    const int height = textHeight(planFont) * k;
    tall += planFont == LabelFont::tall;
    if (options.optimizeOrder) orderByHeight();
    bool fits = false;
    for (double factor = 1.0; factor > 0.001 && !fits; factor *= 0.85) {
      fits = arrangeStamps(factor);
    }
    if (!fits) continue;

    const std::vector<LabelStamp> full = labelStamps();
    const std::vector<LabelPlace> labels = placeLabels();
    std::vector<std::string> fullTexts;
    for (const LabelStamp& stamp : full) fullTexts.push_back(stamp.text);
    const std::size_t shared = sharedBeginning(fullTexts, planFont);
    std::vector<Rect> stamps, texts;
    std::vector<const ImageEntry*> inOrder;
    for (const ImageEntry* e = head; e != nullptr; e = e->next) {
      stamps.push_back({e->x, e->y, e->x + e->stampWidth, e->y + e->stampHeight});
      inOrder.push_back(e);
    }
    ASSERT_EQ(labels.size(), inOrder.size());
    std::map<int, std::size_t> cutCells;  // stamp width -> cells of its shortened labels
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const LabelPlace& label = labels[i];
      const ImageEntry& e = *inOrder[i];
      const int width = cell * static_cast<int>(label.cells);
      texts.push_back({label.x, label.y, label.x + width, label.y + height});
      SCOPED_TRACE("round " + std::to_string(round) + ", entry " + std::to_string(i));
      EXPECT_EQ(label.y, e.y + e.stampHeight + options.textSpacing - cell);
      EXPECT_EQ(label.cells, labelCells(label.text, planFont));
      const std::string& name = full[i].text;
      if (e.stampWidth < cell) {
        EXPECT_EQ(label.text, "");
        ++nameless;
        continue;
      }
      if (label.text.empty()) continue;
      ++labelled;
      EXPECT_GE(label.x, 0);
      EXPECT_LE(label.x + width, options.indexWidth);
      EXPECT_LE(label.y + height, options.indexHeight);
      if (label.text == name) continue;
      ++shortened;
      // The name shortened to its cells, by what tells it apart: its end.
      const std::size_t cells = label.cells;
      EXPECT_TRUE(label.text == shortenLabel(name, cells, planFont, shared) ||
                  label.text == shortenLabel(name, cells + 1, planFont, shared))
          << label.text;
      const std::vector<LabelCharacter> characters = labelCharacters(name, planFont);
      if (cells > 2) {
        EXPECT_TRUE(label.text.ends_with(characters.back().bytes)) << label.text;
      }
      if (planFont == LabelFont::small) {
        const auto [it, fresh] = cutCells.emplace(e.stampWidth, cells);
        EXPECT_EQ(it->second, cells)
            << "shortened labels under stamps " << e.stampWidth << " wide differ in cells";
        cutAlike += !fresh;
      }
    }
    if (planFont == LabelFont::small) {
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto it = cutCells.find(inOrder[i]->stampWidth);
        if (it != cutCells.end()) {
          EXPECT_LE(labels[i].cells, it->second) << "round " << round;
        }
      }
    }
    std::size_t alike = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      bool readsLikeAnother = false;
      for (std::size_t j = 0; j < labels.size(); ++j) {
        readsLikeAnother =
            readsLikeAnother || (labels[j].text == labels[i].text && full[j].text != full[i].text);
      }
      alike += readsLikeAnother;
    }
    EXPECT_EQ(indistinctLabels(full, labels), alike) << "round " << round;
    alikeSheets += alike > 0;

    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (labels[i].text.empty()) continue;
      for (std::size_t j = 0; j < stamps.size(); ++j) {
        EXPECT_FALSE(overlap(texts[i], stamps[j]))
            << "round " << round << ": the label of " << i << " lies over the stamp of " << j;
        if (j != i && !labels[j].text.empty()) {
          EXPECT_FALSE(overlap(texts[i], texts[j]))
              << "round " << round << ": the labels of " << i << " and " << j << " overlap";
          // A blank cell between any two labels whose rows meet.
          const Rect widened{texts[i].x0 - cell, texts[i].y0, texts[i].x1 + cell, texts[i].y1};
          EXPECT_FALSE(overlap(widened, texts[j]))
              << "round " << round << ": the label of " << i << " comes within a cell of " << j;
        }
      }
    }
    if (HasFailure()) break;
  }
  // The rounds must have met every kind of label and sheet.
  EXPECT_GT(labelled, 1000);
  EXPECT_GT(shortened, 100);
  EXPECT_GT(nameless, 10);
  EXPECT_GT(tall, 50);
  EXPECT_GT(alikeSheets, 5);
  EXPECT_GT(cutAlike, 100);
}

}  // namespace
