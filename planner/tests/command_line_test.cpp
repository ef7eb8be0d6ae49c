// rasplan's options: what each form sets, every error message, and the usage
// text with the values of the options before /?.
#include "planner/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/planner.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

PlannerOptions defaults() {
  return PlannerOptions{};
}

// Builds the expected record from the defaults plus the changes a row names, so every other field
// of the row is expected to keep its default. The parameter is a plain function pointer, which
// means the lambdas in the table cannot capture anything.
PlannerOptions with(void (*change)(PlannerOptions&)) {
  PlannerOptions o;
  change(o);
  return o;
}

std::string describe(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& w : words) text += w + " ";
  return text;
}

}  // namespace

// Valid rows are read in this process and compared field by field; rows with
// an error run the program, which must stop with exactly that line.
TEST(ReadOptions, SetsTheOptionRecordOrStopsAtTheFirstFaultyOption) {
  // An empty error selects the comparison with the expected record. With an error set, the record
  // is not looked at, which is why those rows pass {}.
  struct Case {
    std::vector<std::string> words;
    PlannerOptions expected;
    std::string error;  // after "Error"; empty for a valid command line
  };
  // The first line of every refused number. The helpers below add the second line, which quotes
  // the argument and says what the switch wants. The quoted argument is in upper case even where
  // the row types it in lower case: /W1600x1200 comes back as /W1600X1200.
  const std::string number = ": number out of range, or illegal number";
  const auto width = [](const std::string& argument) {
    return "\r\n(in " + argument +
           ": the index width, 0 to 32768 pixels, or a length: 210MM, 21CM, 8.5IN)";
  };
  const auto height = [](const std::string& argument) {
    return "\r\n(in " + argument +
           ": the index height, 0 to 32768 pixels, or a length: 297MM, 29.7CM, 11IN)";
  };
  // The limits in these texts are tested from both sides for some switches: 32768 is taken as a
  // height and 32769 refused as a width, and 2049 is the first spacing refused.
  const auto spacing = [](const std::string& argument) {
    return "\r\n(in " + argument + ": the space between stamps, 0 to 2048 pixels)";
  };
  const auto gap = [](const std::string& argument) {
    return "\r\n(in " + argument + ": the space between a stamp and its name, 0 to 2048 pixels)";
  };
  const auto perSheet = [](const std::string& argument) {
    return "\r\n(in " + argument + ": the most photographs on a sheet, 1 to 65535)";
  };
  const auto leastStamp = [](const std::string& argument) {
    return "\r\n(in " + argument + ": the smallest stamp's longer side, 1 to 32768 pixels)";
  };
  // The first rows cover the forms of a number: $ marks hexadecimal, so $400 is 1024, and a sign
  // is allowed as long as the value stays in range, so -0 passes and -1 does not. The space before
  // a name is stored with 8 added: /T4 gives 12 and /T0 gives 8. Switches are taken in either
  // case.
  const std::vector<Case> cases = {
      {{"/W2048", "A"}, with([](PlannerOptions& o) { o.indexWidth = 2048; }), ""},
      {{"/W2400", "/h32768", "A"},
       with([](PlannerOptions& o) {
         o.indexWidth = 2400;
         o.indexHeight = 32768;
       }),
       ""},
      {{"/W$400", "A"}, with([](PlannerOptions& o) { o.indexWidth = 1024; }), ""},
      {{"/w+12", "/h0", "/s-0", "A"},
       with([](PlannerOptions& o) {
         o.indexWidth = 12;
         o.indexHeight = 0;
         o.stampSpacing = 0;
       }),
       ""},
      {{"/T4", "A"}, with([](PlannerOptions& o) { o.textSpacing = 12; }), ""},
      {{"/t0", "A"}, with([](PlannerOptions& o) { o.textSpacing = 8; }), ""},
      {{"/N", "A"}, defaults(), ""},
      {{"A", "/N-"}, with([](PlannerOptions& o) { o.sortByName = false; }), ""},
      {{"/N*", "A"},
       with([](PlannerOptions& o) {
         // /N* does three things at once: it drops the sort by name, turns on the optimized order
         // and, with no /A given, turns on the vertical shift.
         o.sortByName = false;
         o.optimizeOrder = true;
         o.shiftVertically = true;
       }),
       ""},
      {{"/N*", "/A-", "A"},
       with([](PlannerOptions& o) {
         // An explicit /A- overrides the shift that /N* would bring, here when it comes after.
         o.sortByName = false;
         o.optimizeOrder = true;
       }),
       ""},
      {{"/a-", "/n*", "A"},
       with([](PlannerOptions& o) {
         // The same pair in the other order gives the same record, so /N* must not undo an /A-
         // read before it. The row after this one shows that a later /N+ takes back the optimized
         // order and the implied shift together.
         o.sortByName = false;
         o.optimizeOrder = true;
       }),
       ""},
      {{"/N*", "/N+", "A"}, defaults(), ""},
      {{"/N-X", "/N+X", "A"}, defaults(), ""},
      {{"/A+", "A"}, with([](PlannerOptions& o) { o.shiftVertically = true; }), ""},
      {{"/D-", "A"}, with([](PlannerOptions& o) { o.showArrangement = false; }), ""},
      {{"/D-", "/D", "A"}, defaults(), ""},
      {{"/D-", "/D+", "A"}, defaults(), ""},
      {{"/f-", "A"}, with([](PlannerOptions& o) { o.fastDecode = false; }), ""},
      {{"/F-", "/F", "A"}, defaults(), ""},
      {{"/F-", "/F+", "A"}, defaults(), ""},
      {{"/GREY", "A"}, with([](PlannerOptions& o) { o.colourMode = 'G'; }), ""},
      {{"/G", "/c", "A"}, with([](PlannerOptions& o) { o.colourMode = 'C'; }), ""},
      {{"/"}, {}, ": unknown option \"/\""},
      {{"/x", "/?"}, {}, ": unknown option \"/X\""},
      {{"A.JPG", "/qw"}, {}, ": unknown option \"/QW\""},
      // A bad value: the number message, then the switch and what it wants.
      {{"/W32769"}, {}, number + width("/W32769")},
      {{"/W1600x1200"}, {}, number + width("/W1600X1200")},
      {{"/H65535"}, {}, number + height("/H65535")},
      {{"/S2049"}, {}, number + spacing("/S2049")},
      {{"/W-1"}, {}, number + width("/W-1")},
      {{"/W"}, {}, number + width("/W")},
      {{"/Wabc"}, {}, number + width("/WABC")},
      {{"/W12A"}, {}, number + width("/W12A")},
      {{"/H$"}, {}, number + height("/H$")},
      {{"/S1 2"}, {}, number + spacing("/S1 2")},
      {{"/T"}, {}, number + gap("/T")},
      {{"/T2049"}, {}, number + gap("/T2049")},
      {{"/S5000", "/Q"}, {}, number + spacing("/S5000")},
      {{"/N?"}, {}, ": \"+\", \"-\", or \"*\" expected in \"/N?\""},
      {{"/dx"}, {}, ": \"+\" or \"-\" expected in \"/DX\""},
      {{"/A"}, {}, ": \"+\" or \"-\" expected in \"/A\""},
      {{"/A*"}, {}, ": \"+\" or \"-\" expected in \"/A*\""},
      {{"/F*"}, {}, ": \"+\" or \"-\" expected in \"/F*\""},
      // Several sheets, equal stamps, the order taken; /ND is one of the /N
      // forms, so a later one replaces it and it replaces an earlier one.
      {{"/P35", "/m64", "/E", "A"},
       with([](PlannerOptions& o) {
         // Each of these three switches sets one field of its own, and /m64 shows the lower case
         // form.
         o.photosPerSheet = 35;
         o.leastStampSide = 64;
         o.equalStamps = true;
       }),
       ""},
      {{"/P1", "A"}, with([](PlannerOptions& o) { o.photosPerSheet = 1; }), ""},
      {{"/N*", "/nd", "A"}, with([](PlannerOptions& o) { o.sortByDate = true; }), ""},
      {{"/ND", "/N-", "A"}, with([](PlannerOptions& o) { o.sortByName = false; }), ""},
      {{"/ND", "/N*", "/A-", "A"},
       with([](PlannerOptions& o) {
         // The sort by date has to be cleared by the later /N*, and /A- again holds back the
         // shift. In the /N* /ND row above, the sort by name stays at its default of true beside
         // the sort by date.
         o.sortByName = false;
         o.optimizeOrder = true;
       }),
       ""},
      {{"/M800", "A"}, with([](PlannerOptions& o) { o.leastStampSide = 800; }), ""},
      {{"/P0"}, {}, number + perSheet("/P0")},
      {{"/PX"}, {}, number + perSheet("/PX")},
      {{"/P"}, {}, number + perSheet("/P")},
      {{"/M0"}, {}, number + leastStamp("/M0")},
      {{"/M1O"}, {}, number + leastStamp("/M1O")},
      {{"/M801", "A"}, {}, ": stamp size larger than the index image"},
      {{"/M1000", "/W1000", "A"},
       with([](PlannerOptions& o) {
         // The stamp size is compared with the index image only after all options are read: 1000
         // is too large for the default width of 800, yet passes because /W1000 follows. Equal
         // sizes are allowed; /M801 at the default width and /M1001 at a width of 1000 are the
         // first refused.
         o.leastStampSide = 1000;
         o.indexWidth = 1000;
       }),
       ""},
      {{"/W1000", "/M1001", "A"}, {}, ": stamp size larger than the index image"},
  };
  for (const Case& c : cases) {
    if (c.error.empty()) {
      // The options and the arguments are globals shared by all rows, so without this reset a row
      // would start from the settings of the one before it.
      options = PlannerOptions{};
      commandArguments = c.words;
      readOptions();
      const PlannerOptions& o = options;
      const PlannerOptions& e = c.expected;
      // One check per field, so a failure names the field as well as the command line. A field
      // without a line here is not compared, so a new option needs its own.
      EXPECT_EQ(o.indexWidth, e.indexWidth) << describe(c.words);
      EXPECT_EQ(o.indexHeight, e.indexHeight) << describe(c.words);
      EXPECT_EQ(o.stampSpacing, e.stampSpacing) << describe(c.words);
      EXPECT_EQ(o.textSpacing, e.textSpacing) << describe(c.words);
      EXPECT_EQ(o.colourMode, e.colourMode) << describe(c.words);
      EXPECT_EQ(o.sortByName, e.sortByName) << describe(c.words);
      EXPECT_EQ(o.optimizeOrder, e.optimizeOrder) << describe(c.words);
      EXPECT_EQ(o.shiftVertically, e.shiftVertically) << describe(c.words);
      EXPECT_EQ(o.showArrangement, e.showArrangement) << describe(c.words);
      EXPECT_EQ(o.fastDecode, e.fastDecode) << describe(c.words);
      EXPECT_EQ(o.photosPerSheet, e.photosPerSheet) << describe(c.words);
      EXPECT_EQ(o.leastStampSide, e.leastStampSide) << describe(c.words);
      EXPECT_EQ(o.equalStamps, e.equalStamps) << describe(c.words);
      EXPECT_EQ(o.sortByDate, e.sortByDate) << describe(c.words);
    } else {
      testing_support::TempDir directory;
      const auto result = runPlanner(directory, c.words);
      // Errors end with exit code 20, while the usage text ends with 5.
      EXPECT_EQ(result.exitCode, 20) << describe(c.words);
      // The whole output is compared, so a second message or any text after the error fails the
      // row. That is what proves, for /S5000 /Q, that only the first fault is reported.
      EXPECT_EQ(result.output, kBanner + "Error" + c.error + "\r\n") << describe(c.words);
    }
  }
}

namespace {

// The expected text is matched letter for letter, spelling and spacing included, so any change to
// the program's usage text must be repeated here. Only the width and the space before a name vary;
// the height of 600 and the other defaults are fixed in the text.
std::string usageText(const std::string& width, const std::string& gap) {
  return testing_support::crlf(
      "Builds a batch file to make an index image of (almost) any number of JPEG\n"
      "images, including filenames. The source images are scaled down (called image\n"
      "stamps) to fit into the destination image.\n"
      "Usage:   RASPLAN [options] <any number of source files and directories>\n"
      "Filenames may contain wildcards (\"?\" and \"*\"). The extension .JPG can be\n"
      "omitted. Options:\n"
      "  /Wx  -  widht of the index image, by default " +
      width +
      "\n"
      "  /Hx  -  height of the index image, by default 600\n"
      "  /Sx  -  space between image stamps, by default 8\n"
      "  /Tx  -  space between filename and image stamp, by default " +
      gap +
      "\n"
      "  /N-  -  don't sort image stamps by filenames (by default: /N+)\n"
      "  /N*  -  sort images in order to optimize index image size\n"
      "  /ND  -  sort images by the time they were taken\n"
      "  /D-  -  don't display the image arrangement (by default: /D+)\n"
      "  /A-  -  dont't shift vertically (by default: /A+ if /N*, otherwise /A-)\n"
      "  /F-  -  decode at full size, for the exact box filter (by default: /F+)\n"
      "  /Px  -  at most x images per index image: as many index images as needed\n"
      "  /Mx  -  stamps of at least x pixels (the median image): as many index images\n"
      "          as needed\n"
      "  /E   -  all image stamps of equal size, each image scaled by its own factor\n"
      "  /G   -  make a greyscale index image (saves time and disk space)\n"
      "  /C   -  make a true colour index image\n"
      "  /Wx and /Hx also take a length: 210MM, 21CM, 8.5IN (a sheet on paper)\n"
      "  /Zp  -  a sheet on paper p: A3, A4, A5, LETTER; A4L and so on: landscape\n"
      "  /Rn  -  resolution in dots per inch, by default 300 on paper, else none\n"
      "  /Bx  -  margin on paper, a length or millimetres, by default 5MM\n"
      "  /L+  -  white sheet, black names (by default on paper; /L-: black sheet)\n"
      "By default the index image will be greyscale if ALL of the source files are\n"
      "greyscale, otherwise it will be true colour. The programs DJPEG, CJPEG,\n"
      "RASZOOM, RASPASTE, and RASLABEL must be accessible through the path.\n");
}

}  // namespace

TEST(PrintUsage, ShowsTheDefaultsWithoutArguments) {
  testing_support::TempDir directory;
  const auto result = runPlanner(directory, {});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_EQ(result.output, kBanner + usageText("800", "2"));
  // Asking for the usage must leave no file behind, neither a batch file nor anything else.
  EXPECT_TRUE(result.files.empty());
}

TEST(PrintUsage, ShowsTheValuesOfTheOptionsBeforeIt) {
  testing_support::TempDir directory;
  // The words before /? take effect and those after it are not read: /W5 does not change the width
  // shown, and the unknown /X raises no error. The space appears as the 4 that was typed, although
  // the record holds 12.
  const auto result = runPlanner(directory, {"/w1024", "/T4", "/?", "/W5", "/X", "A.JPG"});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_EQ(result.output, kBanner + usageText("1024", "4"));
}

// A word that begins with "-" and names no file is a Linux user's option: the
// error says how the option is written here. A file of that name is taken.
TEST(FilePassDashWords, SuggestTheSlashFormUnlessAFileHasTheName) {
  struct Case {
    std::string word;
    std::string error;  // after "Error"
  };
  // The word is quoted as typed, and so are the letters of a short option, as in /d-. A long name
  // is matched in either case and turned into its switch with the value attached; one without a
  // counterpart, such as --sort, leads to the usage text instead.
  const std::vector<Case> cases = {
      {"-W1600", ": no file -W1600; options begin with a slash: /W1600"},
      {"-d-", ": no file -d-; options begin with a slash: /d-"},
      {"--width=1600", ": no file --width=1600; options begin with a slash: /W1600"},
      {"--HEIGHT=600", ": no file --HEIGHT=600; options begin with a slash: /H600"},
      {"--sort", ": no file --sort; options begin with a slash: see RASPLAN /?"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    const auto result = runPlanner(directory, {"/D-", c.word});
    EXPECT_EQ(result.exitCode, 20) << c.word;
    EXPECT_EQ(result.output, kBanner + "Error" + c.error + "\r\n") << c.word;
  }
  testing_support::TempDir directory;
  // A start marker and a frame header for 40 x 30 pixels in three components, with no scan data:
  // enough for the planner, which reads the dimensions and does not decode the picture here.
  const std::string photo = startOfImage() + frameHeader(0xC0, 40, 30, 3);
  directory.write("-x.jpg", photo);
  directory.write("b.jpg", photo);
  const auto result = runPlanner(directory, {"/D-", "-x.jpg", "b.jpg"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The count shows that -x.jpg was taken as a photograph beside b.jpg, which the exit code alone
  // would not tell.
  EXPECT_NE(result.output.find("------ 2 files"), std::string::npos) << result.output;
}
