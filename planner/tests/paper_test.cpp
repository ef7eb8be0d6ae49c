// Sheets that print: the pixels of papers and lengths at a resolution, the
// margin, the scale of the names and spacings, the ink; every bad form's
// message; and a plan on paper that keeps the paper's size with its used
// area at the top, centred across, inside the margin.
#include "planner/paper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "planner/command_line.h"
#include "planner/image_list.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/planner.h"
#include "planner/search.h"
#include "planner/tests/layout_fixture.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

namespace {

// Every word is followed by a blank, the last one too. The result only labels a failing case; the
// case without switches gives an empty label.
std::string describe(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += w + " ";
  return text;
}

// options is shared by all tests, so it is reset first; otherwise a paper or margin set by the
// case before would still count in the next one. Use this only for words that readOptions accepts.
// Refused words go through runPlanner, which hands back the exit code and the output.
void readWords(const std::vector<std::string>& words) {
  options = PlannerOptions{};
  commandArguments = words;
  readOptions();
}

}  // namespace

// Lengths become pixels as inches times dots per inch, with 25.4 mm to the inch: 210 mm at 300 dpi
// is 2480.3, so 2480, and 297 mm is 3507.9, so 3508. The switches may come in any order, since /R
// counts for a paper or length given before it as well as after it.
TEST(SheetSize, IsTheLengthTimesTheResolutionRoundedToTheNearestPixel) {
  struct Case {
    std::vector<std::string> words;
    int paperWidth, paperHeight;  // 0 x 0: not on paper
    // A resolution of 0 means that none was given. The scale is the resolution in hundreds,
    // rounded half up and at least 1: 149 gives 1, 150 gives 2, 250 gives 3 and 49 still gives 1.
    int resolution, scale;
  };
  // One length with a unit is enough to put the sheet on paper, while bare numbers alone leave it
  // off. For a side given twice the later switch wins, so /W800 replaces the paper's width after
  // /ZA4 but is itself replaced before it.
  const std::vector<Case> cases = {
      {{"/ZA4"}, 2480, 3508, 300, 3},
      {{"/za4l"}, 3508, 2480, 300, 3},
      {{"/ZLETTER"}, 2550, 3300, 300, 3},
      {{"/ZA4", "/R600"}, 4961, 7016, 600, 6},
      {{"/R600", "/ZA4L"}, 7016, 4961, 600, 6},
      {{"/ZLETTER", "/R600"}, 5100, 6600, 600, 6},
      {{"/ZLETTERL", "/R600"}, 6600, 5100, 600, 6},
      {{"/W210MM", "/R150"}, 1240, 600, 150, 2},  // the height stays 600 pixels
      {{"/ZA3"}, 3508, 4961, 300, 3},
      {{"/ZA5", "/R72"}, 420, 595, 72, 1},
      {{"/W8.5IN", "/H11IN"}, 2550, 3300, 300, 3},
      {{"/W21CM", "/H29.7CM"}, 2480, 3508, 300, 3},
      {{"/ZA4", "/W800"}, 800, 3508, 300, 3},  // a bare number after the paper: pixels
      {{"/W800", "/ZA4"}, 2480, 3508, 300, 3},
      {{"/W0.127MM", "/H1IN", "/R100", "/B0"}, 1, 100, 100, 1},  // half a pixel rounds up
      {{"/W1.999IN", "/H$40", "/R1", "/B0"}, 2, 64, 1, 1},
      {{"/R300", "/W1000", "/H800"}, 0, 0, 300, 3},  // pixels: only density and names
      {{"/R149"}, 0, 0, 149, 1},
      {{"/R150"}, 0, 0, 150, 2},
      {{"/R250"}, 0, 0, 250, 3},
      {{"/R49"}, 0, 0, 49, 1},
      {{"/R1200"}, 0, 0, 1200, 12},
      {{}, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    words.push_back("A.JPG");
    readWords(words);
    SCOPED_TRACE(describe(c.words));
    // onPaper has no column of its own: a width of 0 in the table stands for a sheet that is not
    // on paper.
    EXPECT_EQ(options.onPaper, c.paperWidth != 0);
    EXPECT_EQ(options.paperWidth, c.paperWidth);
    EXPECT_EQ(options.paperHeight, c.paperHeight);
    EXPECT_EQ(options.resolution, c.resolution);
    EXPECT_EQ(options.glyphScale, c.scale);
    // The spacings grow by the same scale.
    EXPECT_EQ(options.stampSpacing, 8 * c.scale);
    EXPECT_EQ(options.textSpacing, 10 * c.scale);
  }
}

// After readOptions the index size is the area left for stamps, with the margin taken off both
// sides. At 300 dpi 5 mm is 59.06 pixels, so 59, and the width of A4 becomes 2480 - 2 * 59 = 2362.
TEST(SheetSize, LaysOutInsideTheMarginAndChoosesTheInk) {
  struct Case {
    std::vector<std::string> words;
    int margin, innerWidth, innerHeight;
    bool lightSheet;
  };
  // A bare number after /B is in millimetres: 2.5 is 29.5 pixels and rounds up to 30. Paper makes
  // the sheet light unless /L- says otherwise, and other sheets are dark unless /L+ does. Of two
  // /L or two /B switches the last one counts.
  const std::vector<Case> cases = {
      {{"/ZA4"}, 59, 2362, 3390, true},  // 5 mm
      {{"/ZA4", "/B10"}, 118, 2244, 3272, true},
      {{"/ZA4", "/B0.5IN"}, 150, 2180, 3208, true},
      {{"/ZA4", "/B1CM", "/B0"}, 0, 2480, 3508, true},
      {{"/ZA4", "/B2.5"}, 30, 2420, 3448, true},
      {{"/ZA4", "/L-"}, 59, 2362, 3390, false},
      {{"/W1000", "/H800"}, 0, 1000, 800, false},
      {{"/W1000", "/H800", "/L+"}, 0, 1000, 800, true},
      {{"/W1000", "/H800", "/L+", "/L-", "/B20"}, 0, 1000, 800, false},  // no margin off paper
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    words.push_back("A.JPG");
    readWords(words);
    SCOPED_TRACE(describe(c.words));
    EXPECT_EQ(options.margin, c.margin);
    EXPECT_EQ(options.indexWidth, c.innerWidth);
    EXPECT_EQ(options.indexHeight, c.innerHeight);
    EXPECT_EQ(options.lightSheet, c.lightSheet);
  }
}

// Each case runs the whole planner, because a bad switch ends the program. The messages show the
// switch in capitals however it was typed, as /h11inch does.
TEST(SheetSize, BadFormsStopTheProgramNamingTheirSwitch) {
  struct Case {
    std::vector<std::string> words;
    std::string error;  // after "Error"
  };
  // These messages take two lines: the first ends after "illegal number", and the second repeats
  // the switch and says what it accepts.
  const std::string number = ": number out of range, or illegal number\r\n(in ";
  const std::string width =
      ": the index width, 0 to 32768 pixels, or a length: 210MM, 21CM, 8.5IN)";
  const std::string resolution = ": the resolution, 1 to 1200 dots per inch)";
  const std::string margin = ": the margin on paper, a length or millimetres: 5MM, 0.2IN, 5)";
  // The margin cases turn on what remains: 2 * 105 mm uses up the 210 mm width of A4, and 104 mm
  // on A4L leaves 2480 - 2 * 1228 = 24 rows, fewer than the 30 that the names take at scale 3. The
  // 10 mm sheet fails on the default margin, so its message names a /B5 that was not typed.
  const std::vector<Case> cases = {
      {{"/W210XX"}, ": unit MM, CM or IN expected in \"/W210XX\""},
      {{"/h11inch"}, ": unit MM, CM or IN expected in \"/H11INCH\""},
      {{"/ZA4", "/B5PT"}, ": unit MM, CM or IN expected in \"/B5PT\""},
      {{"/W0MM"}, ": a length of at least one pixel expected in \"/W0MM\""},
      {{"/W0.1MM", "/R100"}, ": a length of at least one pixel expected in \"/W0.1MM\""},
      {{"/R0"}, ": a resolution of 1 to 1200 dpi expected in \"/R0\""},
      {{"/R1201"}, ": a resolution of 1 to 1200 dpi expected in \"/R1201\""},
      {{"/R-300"}, ": a resolution of 1 to 1200 dpi expected in \"/R-300\""},
      {{"/RX"}, number + "/RX" + resolution},
      {{"/R"}, number + "/R" + resolution},
      {{"/W1.2.3MM"}, number + "/W1.2.3MM" + width},
      {{"/W1.2345IN"}, number + "/W1.2345IN" + width},  // three decimals at most
      {{"/W.MM"}, number + "/W.MM" + width},
      {{"/B"}, number + "/B" + margin},
      {{"/W12A"},
       number + "/W12A" + width},  // one letter is no unit: a bad number of pixels, as always
      {{"/ZB5"}, ": paper A3, A4, A5 or LETTER (L at the end: landscape) expected in \"/ZB5\""},
      {{"/Z"}, ": paper A3, A4, A5 or LETTER (L at the end: landscape) expected in \"/Z\""},
      {{"/ZA4P"}, ": paper A3, A4, A5 or LETTER (L at the end: landscape) expected in \"/ZA4P\""},
      {{"/W1000MM", "/R1200"}, ": \"/W1000MM\" at 1200 dpi is 47244 pixels, more than 32768"},
      {{"/ZA3L", "/H30IN", "/R1200"}, ": \"/H30IN\" at 1200 dpi is 36000 pixels, more than 32768"},
      {{"/ZA4", "/B105"}, ": \"/B105\" leaves no room for a row of stamps"},
      {{"/ZA4L", "/B104"}, ": \"/B104\" leaves no room for a row of stamps"},
      {{"/W10MM", "/H10MM"}, ": \"/B5\" leaves no room for a row of stamps"},
      {{"/L"}, ": \"+\" or \"-\" expected in \"/L\""},
      {{"/LX"}, ": \"+\" or \"-\" expected in \"/LX\""},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that the check for files below sees only what this run
    // left behind. No A.JPG is put there: the switch must be reported before the image is missed.
    testing_support::TempDir directory;
    std::vector<std::string> words = c.words;
    words.push_back("A.JPG");
    const auto result = planner_test::runPlanner(directory, words);
    EXPECT_EQ(result.exitCode, 20) << describe(c.words);
    EXPECT_EQ(result.output, planner_test::kBanner + "Error" + c.error + "\r\n")
        << describe(c.words);
    EXPECT_TRUE(result.files.empty()) << describe(c.words);
  }
}

namespace {

// The derived class adds nothing; it gives these tests a suite name of their own with the
// fixture's helpers.
class PaperLayout : public layout_test::LayoutFixture {};

}  // namespace

// The sheet keeps the paper's size; the stamps, their names too, stay inside
// the margin, the used area at its top and centred across.
TEST_F(PaperLayout, KeepsThePaperAndPutsTheUsedAreaAtTheTopCentredAcross) {
  struct Case {
    std::vector<std::string> words;
    std::vector<layout_test::Source> sources;
  };
  const std::vector<Case> cases = {
      {{"/ZA5", "/R100"}, {{3000, 2000}, {2000, 3000}, {3000, 2000}, {800, 600}, {600, 800}}},
      {{"/ZA4L", "/B12"}, {{4000, 3000}, {4000, 3000}, {3000, 4000}}},
      {{"/ZA4", "/N*"}, std::vector<layout_test::Source>(7, {4000, 1000})},
      // Every sheet of several by its own used area.
      {{"/ZA4", "/P3"},
       {{4000, 3000},
        {4000, 3000},
        {4000, 3000},
        {3000, 4000},
        {3000, 4000},
        {1000, 4000},
        {4000, 3000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.words));
    resetPlanner();
    std::vector<std::string> words = c.words;
    words.push_back("A.JPG");
    commandArguments = words;
    readOptions();
    // The copy must be taken here: at this point the index size is the area inside the margin, and
    // after the search it is the whole paper. The margin checked below also comes from the copy.
    const PlannerOptions asked = options;
    useSources(c.sources);
    // The label checks below skip empty texts, so every image gets a name.
    for (ImageEntry* e = head; e != nullptr; e = e->next) e->hostName = "IMG_0042.jpg";
    // The order is settled before the sheets are planned, and the sheets before the scale is
    // searched.
    if (options.optimizeOrder) orderByHeight();
    planSheets();
    searchScalingFactor();

    EXPECT_EQ(options.indexWidth, asked.paperWidth);
    EXPECT_EQ(options.indexHeight, asked.paperHeight);
    for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
      SCOPED_TRACE(sheet);
      selectSheet(sheet);
      // The bounds start inside out, so that the first stamp sets all four. They start afresh for
      // each sheet, since each is centred on its own.
      int left = options.indexWidth, right = 0, top = options.indexHeight, bottom = 0;
      for (const ImageEntry* e = head; e != nullptr; e = e->next) {
        left = std::min<int>(left, e->x);
        right = std::max<int>(right, e->x + e->stampWidth);
        top = std::min<int>(top, e->y);
        // The name rows under a stamp belong to the used area and must stay above the bottom
        // margin too.
        bottom = std::max<int>(bottom, e->y + e->stampHeight + options.textSpacing);
      }
      const int margin = asked.margin;
      EXPECT_EQ(top, margin);
      EXPECT_LE(bottom, options.indexHeight - margin);
      const int freeLeft = left - margin, freeRight = options.indexWidth - margin - right;
      EXPECT_GE(freeLeft, 0);
      // An odd free pixel goes to the right: 361 free pixels split into 180 and 181.
      EXPECT_TRUE(freeRight == freeLeft || freeRight == freeLeft + 1)
          << freeLeft << " " << freeRight;
      for (const LabelPlace& label : placeLabels()) {
        // A character is a square of 8 pixels times the scale, so twelve characters at scale 3
        // take 288 pixels. A name can be wider than its stamp, so the bounds of the stamps alone
        // do not prove that it fits.
        const int cell = 8 * options.glyphScale;
        if (label.text.empty()) continue;
        EXPECT_GE(label.x, margin);
        EXPECT_LE(label.x + cell * static_cast<int>(label.text.size()),
                  options.indexWidth - margin);
        EXPECT_LE(label.y + cell, options.indexHeight - margin);
      }
    }
  }
}

namespace {

// The lines of a script file, without their ends.
std::vector<std::string> scriptLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    // Text after the last line end counts as a line, while a line end that closes the file adds no
    // empty one. The step of two then carries start past the end of the text and stops the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The first match counts. Without one the empty result fails the checks of the callers, as no
// expected text is found in it.
std::string lineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.starts_with(start)) return line;
  }
  return "";
}

}  // namespace

// What the batch file and the text script say of the sheet: its size and
// background to RASPASTE, its resolution to CJPEG, the size and ink of every
// name to RASLABEL; none of it without a resolution or an ink.
TEST(SheetScripts, CarryTheSizeTheResolutionAndTheInk) {
  struct Case {
    std::vector<std::string> words;
    // paste is only the end of its line, so the /R300 case can leave the sheet's size open.
    // compress is the whole line without the mark. direction joins R, the scale when it is above
    // 1, and K on a light sheet.
    std::string paste, compress, direction;
  };
  const std::vector<Case> cases = {
      {{}, "RASPASTE INDEX 164 90 C INDEX.MRG", "CJPEG -q 75 -o -sm 10 INDEX.TGA", "R"},
      {{"/R300"}, " C INDEX.MRG", "CJPEG -q 75 -o -sm 10 -dpi 300 INDEX.TGA", "R3"},
      {{"/L+"}, "RASPASTE INDEX 164 90 CW INDEX.MRG", "CJPEG -q 75 -o -sm 10 INDEX.TGA", "RK"},
      {{"/ZA5", "/R100"},
       "RASPASTE INDEX 583 827 CW INDEX.MRG",
       "CJPEG -q 75 -o -sm 10 -dpi 100 INDEX.TGA",
       "RK"},
      {{"/ZA5", "/L-", "/G"},
       "RASPASTE INDEX 1748 2480 G INDEX.MRG",
       "CJPEG -q 75 -o -sm 10 -gr -dpi 300 INDEX.TGA",
       "R3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.words));
    testing_support::TempDir directory;
    planner_test::JpegRecipe recipe;
    for (const auto& [name, width, height] :
         {std::tuple{"SUNSET12.JPG", 30, 40}, {"AAAAAAAA.JPG", 20, 30}, {"ZZZZZZZZ.JPG", 24, 24}}) {
      recipe.width = width;
      recipe.height = height;
      directory.write(name, planner_test::makeJpeg(recipe));
    }
    std::vector<std::string> words = c.words;
    // The star takes in the three images just written, after the switches of the case.
    words.insert(words.end(), {"/D-", "*"});
    const auto result = planner_test::runPlanner(directory, words);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> batch = scriptLines(directory.read("INDEX.BAT"));
    EXPECT_TRUE(lineStarting(batch, "RASPASTE ").ends_with(c.paste)) << directory.read("INDEX.BAT");
    // The plan's mark follows the switches; it names the plan, not the sheet's size.
    const std::string compress = lineStarting(batch, "CJPEG ");
    const std::size_t mark = compress.find(" -mark ");
    ASSERT_NE(mark, std::string::npos) << compress;
    // " -mark " is 7 characters long, so the search for a blank starts at the mark's value and
    // stops just behind it. The two pieces join with that one blank, as in "-sm 10 INDEX.TGA". The
    // mark must not be the last word, or substr would throw.
    EXPECT_EQ(compress.substr(0, mark) + compress.substr(compress.find(' ', mark + 7)), c.compress);
    const std::vector<std::string> text = scriptLines(directory.read("INDEX.WRT"));
    // One line for each image; without this check an empty script would pass the loop below.
    ASSERT_EQ(text.size(), 3u);
    for (const std::string& line : text) {
      // The blanks on both sides matter: a bare R would also be found in R3 or RK.
      EXPECT_NE(line.find(" " + c.direction + " "), std::string::npos) << line;
    }
  }
}
