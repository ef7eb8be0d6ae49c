// The four files of the batch run, written from an arrangement set up by
// hand: the batch text line by line, the labels, the directory of the merged
// image, the merge and text scripts.
#include "planner/scripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/entry_block.h"
#include "common/plan_files.h"
#include "planner/layout.h"
#include "planner/planner.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;
using testing_support::crlf;

namespace {

struct Placed {
  std::string name;
  int x, y, stampWidth, stampHeight;
  int width = 0, height = 0;  // the photograph's; 0: no pixels, decoded at full size
};

// Runs writeScripts in a directory of its own, with TEMP and TMP unset
// unless the test sets them.
class Scripts : public testing::Test {
 protected:
  // writeScripts() takes its input from state that outlives a test: the options, the scale, the
  // entry list, the environment and the current directory. Each is set afresh here or by place(),
  // so that no test depends on the one before it.
  void SetUp() override {
    ::unsetenv("TEMP");
    ::unsetenv("TMP");
    options = PlannerOptions{};
    options.colourMode = 'C';
    // 1/8 is what the RASZOOM line shows as X*1 Y*1 X/8 Y/8: the multiplier goes after the stars,
    // the divisor after the slashes.
    scaleMultiplier = 1;
    scaleDivisor = 8;
    previous = std::filesystem::current_path();
    // The scripts are written under bare names into the current directory, so this has to be the
    // directory that file() reads from.
    std::filesystem::current_path(directory.path());
  }
  void TearDown() override {
    // Leaves the temporary directory while it still exists: the directory member is destroyed only
    // after TearDown has run.
    std::filesystem::current_path(previous);
    ::unsetenv("TEMP");
    ::unsetenv("TMP");
    forget();
  }

  // The entries are the test's own (the planner keeps its list until exit).
  static void forget() {
    while (head != nullptr) {
      // The link has to be read before the entry that holds it is deleted.
      ImageEntry* next = head->next;
      delete head;
      head = next;
    }
    // It may point at one of the entries just deleted, so it is cleared along with the list.
    cursor = nullptr;
  }

  static void place(const std::vector<Placed>& entries) {
    forget();
    ImageEntry* last = nullptr;
    std::int64_t number = 0;
    for (const Placed& p : entries) {
      auto* e = new ImageEntry;
      e->name = p.name;
      e->hostName = nameWithExtension(p.name);  // the host name is the DOS name here
      e->fileSize = 48213 + 1000 * number;      // as the probe would have seen them
      e->fileTime = 1700000000 + number;
      e->fileDevice = 2049;
      e->fileInode = static_cast<std::uint64_t>(131077 + number++);
      e->x = static_cast<std::uint16_t>(p.x);
      e->y = static_cast<std::uint16_t>(p.y);
      e->stampWidth = static_cast<std::uint16_t>(p.stampWidth);
      e->stampHeight = static_cast<std::uint16_t>(p.stampHeight);
      e->width = static_cast<std::uint16_t>(p.width);
      e->height = static_cast<std::uint16_t>(p.height);
      e->components = 3;
      e->prev = last;
      (last == nullptr ? head : last->next) = e;
      last = e;
    }
  }

  std::string file(const std::string& name) const { return directory.read(name); }

  testing_support::TempDir directory;
  std::filesystem::path previous;
};

// The work files are made here under the label; a stamp already there is
// taken only when the photograph is still the planned one and the stamp is
// whole and of the planned size; the decoder is told which photograph was
// planned and its failure is tested. The photograph of 4000 x 3000 is decoded
// at 1/8 and scaled by 1/5 to its stamp at 1/40.
const std::string kSunsetBlock = crlf(
    "IF EXIST UNSET12.TGS DJPEG -check -stamp UNSET12.TGS 100 75 C -identity 48213 1700000000 "
    "2049:131077 C:\\PIC\\SUNSET12.JPG\n"
    "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
    "IF EXIST UNSET12.TGS GOTO UNSET12S\n"
    "IF EXIST UNSET12.TGA DEL UNSET12.TGA >NUL\n"
    "DJPEG -t -scale 1/8 -outfile UNSET12.TGA -identity 48213 1700000000 2049:131077 "
    "C:\\PIC\\SUNSET12.JPG\n"
    "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
    "RASZOOM /Q UNSET12.TGA UNSET12.TGS X*1 Y*1 X/5 Y/5\n"
    "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
    "GOTO UNSET12A\n"
    ":UNSET12S\n"
    "ECHO UNSET12.TGS already exists\n"
    ":UNSET12A\n"
    "IF EXIST UNSET12.TGA DEL UNSET12.TGA >NUL\n");
const std::string kSunsetDigest = planDigest(kSunsetBlock);

const std::string kErrorBlock = crlf(
    ":SCRPTERR\n"
    "ECHO **********************************************************\n"
    "ECHO An error occured during processing, keeping intact stamps.\n"
    "ECHO Please fix the problem, then run INDEX again to build the\n"
    "ECHO remaining stamps and the index image.\n"
    "ECHO If you want to start from the beginning, run CLEANUP\n"
    "ECHO and plan again.\n"
    ":SCRPTEND\n");

}  // namespace

TEST_F(Scripts, WritesTheFourFilesForOnePhotograph) {
  scaleDivisor = 40;
  place({{"C:\\PIC\\SUNSET12.JPG", 16, 8, 100, 75, 4000, 3000}});
  writeScripts();
  EXPECT_EQ(file("INDEX.BAT"), crlf("@ECHO OFF\n"
                                    "REM Written by RASPLAN of rasindex, plan " +
                                    kSunsetDigest +
                                    "\n"
                                    "ECHO *** Decompressing and scaling JPEG images ***\n") +
                                   kSunsetBlock +
                                   crlf("ECHO *** Merging scaled images ***\n"
                                        "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL\n"
                                        "RASPASTE INDEX 800 600 C INDEX.MRG\n"
                                        "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                                        "ECHO *** Writing image names ***\n"
                                        "RASLABEL INDEX @INDEX.WRT\n"
                                        "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                                        "ECHO *** Compressing index image ***\n"
                                        "IF EXIST INDEX.JPG DEL INDEX.JPG >NUL\n"
                                        "CJPEG -q 75 -o -sm 10 -mark " +
                                        kSunsetDigest +
                                        " INDEX.TGA\n"
                                        "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                                        "IF NOT EXIST INDEX.JPG GOTO SCRPTERR\n"
                                        "ECHO *** Cleaning up ***\n"
                                        "IF EXIST UNSET12.TGS DEL UNSET12.TGS >NUL\n"
                                        "ECHO *** Ready, index image successfully built ***\n"
                                        "GOTO SCRPTEND\n") +
                                   kErrorBlock);
  // Every file of the plan by its name, never by a pattern; the batch deletes
  // itself last: no line end after that.
  EXPECT_EQ(file("CLEANUP.BAT"), crlf("@ECHO OFF\n"
                                      "REM Written by RASPLAN of rasindex, plan " +
                                      kSunsetDigest +
                                      "\n"
                                      "ECHO *** Deleting unnecessary files ***\n"
                                      "IF EXIST UNSET12.TGS DEL UNSET12.TGS >NUL\n"
                                      "IF EXIST UNSET12.TS$ DEL UNSET12.TS$ >NUL\n"
                                      "IF EXIST UNSET12.TGA DEL UNSET12.TGA >NUL\n"
                                      "IF EXIST UNSET12.TA$ DEL UNSET12.TA$ >NUL\n"
                                      "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL\n"
                                      "IF EXIST INDEX.TA$ DEL INDEX.TA$ >NUL\n"
                                      "IF EXIST INDEX.JG$ DEL INDEX.JG$ >NUL\n"
                                      "IF EXIST INDEX.BT$ DEL INDEX.BT$ >NUL\n"
                                      "IF EXIST CLEANUP.BT$ DEL CLEANUP.BT$ >NUL\n"
                                      "IF EXIST INDEX.MG$ DEL INDEX.MG$ >NUL\n"
                                      "IF EXIST INDEX.WT$ DEL INDEX.WT$ >NUL\n"
                                      "IF EXIST INDEX.LCK DEL INDEX.LCK >NUL\n"
                                      "IF EXIST INDEX.BAT DEL INDEX.BAT >NUL\n"
                                      "IF EXIST INDEX.MRG DEL INDEX.MRG >NUL\n"
                                      "IF EXIST INDEX.WRT DEL INDEX.WRT >NUL\n") +
                                     "DEL CLEANUP.BAT");
  EXPECT_EQ(file("INDEX.MRG"), "16 8 UNSET12.TGS\r\n");
  EXPECT_EQ(file("INDEX.WRT"), "34 85 R SUNSET12\r\n");
}

TEST_F(Scripts, AddsTheGreyscaleSwitchesInGreyMode) {
  options.colourMode = 'G';
  options.indexWidth = 786;
  options.indexHeight = 590;
  scaleMultiplier = 3;
  scaleDivisor = 10;
  place({{"C:\\PICS\\ABCDEFG.JPG", 0, 0, 30, 20}, {"C:\\PICS\\B.JPG", 38, 0, 30, 20}});
  writeScripts();
  const std::string batch = file("INDEX.BAT");
  for (const char* line : {
           "IF EXIST ABCDEFG.TGS DJPEG -check -gr -stamp ABCDEFG.TGS 30 20 G -identity 48213 "
           "1700000000 2049:131077 C:\\PICS\\ABCDEFG.JPG\r\n",
           "DJPEG -t -gr -outfile ABCDEFG.TGA -identity 48213 1700000000 2049:131077 "
           "C:\\PICS\\ABCDEFG.JPG\r\n"
           "IF ERRORLEVEL 20 GOTO SCRPTERR\r\n"
           "RASZOOM /Q ABCDEFG.TGA ABCDEFG.TGS X*3 Y*3 X/10 Y/10\r\n",
           "DJPEG -t -gr -outfile B.TGA -identity 49213 1700000001 2049:131078 C:\\PICS\\B.JPG\r\n",
           "IF EXIST B.TGS GOTO BS\r\n",
           "RASPASTE INDEX 786 590 G INDEX.MRG\r\n",
           "CJPEG -q 75 -o -sm 10 -gr -mark ",
           " INDEX.TGA\r\n"
           "IF ERRORLEVEL 20 GOTO SCRPTERR\r\n"
           "IF NOT EXIST INDEX.JPG GOTO SCRPTERR\r\n"
           "ECHO *** Cleaning up ***\r\n"
           "IF EXIST ABCDEFG.TGS DEL ABCDEFG.TGS >NUL\r\n"
           "IF EXIST B.TGS DEL B.TGS >NUL\r\n",
       }) {
    EXPECT_NE(batch.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(batch.find("DJPEG -t -o"), std::string::npos);
  EXPECT_EQ(file("INDEX.MRG"), "0 0 ABCDEFG.TGS\r\n38 0 B.TGS\r\n");
}

TEST_F(Scripts, FindsTheDirectoryOfTheMergedImageInTempThenTmp) {
  const std::string here = dosName(directory.path());
  const std::string hostHere = directory.path().string();
  using Value = std::optional<std::string>;  // nothing: unset
  // An unset variable and one set to nothing are separate inputs here, but both make the search go
  // on to the next variable.
  struct Case {
    Value temp, tmp;
    std::string prefix;
  };
  // A drive or an existing directory gets a closing backslash unless it has one. Other values come
  // back without one, and still keep TMP from being used when they stand in TEMP. The limit is 255
  // characters for the whole name: 246 plus the 9 of INDEX.TGA just fits, while 247 makes 256 and
  // gives an empty prefix.
  const std::vector<Case> cases = {
      {{}, {}, ""},
      {{}, "", ""},
      {"", "", ""},
      {"", "D:", "D:\\"},
      {"D:", "C:\\OTHER", "D:\\"},
      {"C:\\NONE", "D:", "C:\\NONE"},
      {{}, here, here + "\\"},
      {here + "\\", {}, here + "\\"},
      {std::string(100, 'X'), {}, std::string(100, 'X')},
      // a host path, as Linux sets it, in its DOS form
      {"/", {}, "C:\\"},
      {{}, hostHere, here + "\\"},
      {hostHere + "/NONE", {}, here + "\\NONE"},
      // the merged image's name would be longer than any name a tool holds
      {{}, std::string(246, 'X'), std::string(246, 'X')},
      {{}, std::string(247, 'X'), ""},
  };
  for (const Case& c : cases) {
    // Both variables are set or unset in every case, so no value is carried over from the case
    // before.
    for (const auto& [name, value] : {std::pair{"TEMP", c.temp}, std::pair{"TMP", c.tmp}}) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    EXPECT_EQ(findTempPrefix(), c.prefix)
        << "TEMP " << c.temp.value_or("unset") << ", TMP " << c.tmp.value_or("unset");
  }
}

// The merged image in TEMP has a name of the plan's own (from the folder and
// the plan), so that the plans of two folders that share TEMP never meet
// there; it is brought here as INDEX.TGA, and CLEANUP.BAT knows it.
TEST_F(Scripts, MakesTheMergedImageInTheTempDirectoryAndFetchesIt) {
  testing_support::TempDir other;  // made while TEMP is a directory of the host
  ::setenv("TEMP", "D:", 1);
  scaleDivisor = 40;
  place({{"C:\\PIC\\SUNSET12.JPG", 16, 8, 100, 75, 4000, 3000}});
  writeScripts();
  const std::string batch = file("INDEX.BAT");
  const std::size_t paste = batch.find("RASPASTE D:\\I");
  ASSERT_NE(paste, std::string::npos) << batch;
  const std::string merged = batch.substr(paste + 9, 11);  // D:\ and 8 characters
  EXPECT_EQ(merged.substr(4).find_first_not_of("0123456789ABCDEF"), std::string::npos) << merged;
  const std::string merge = crlf(
      "ECHO *** Merging scaled images ***\n"
      "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL\n"
      "IF EXIST " +
      merged + ".TGA DEL " + merged +
      ".TGA >NUL\n"
      "RASPASTE " +
      merged +
      " 800 600 C INDEX.MRG\n"
      "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
      "ECHO *** Writing image names ***\n"
      "RASLABEL " +
      merged +
      " @INDEX.WRT\n"
      "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
      "COPY " +
      merged +
      ".TGA INDEX.TGA >NUL\n"
      "DEL " +
      merged +
      ".TGA >NUL\n"
      "ECHO *** Compressing index image ***\n"
      "IF EXIST INDEX.JPG DEL INDEX.JPG >NUL\n"
      "CJPEG -q 75 -o -sm 10 -mark " +
      kSunsetDigest +
      " INDEX.TGA\n"
      "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
      "IF NOT EXIST INDEX.JPG GOTO SCRPTERR\n"
      "ECHO *** Cleaning up ***\n"
      "IF EXIST UNSET12.TGS DEL UNSET12.TGS >NUL\n"
      "ECHO *** Ready, index image successfully built ***\n");
  EXPECT_NE(batch.find(kSunsetBlock + merge), std::string::npos) << batch;
  const std::string cleanup = file("CLEANUP.BAT");
  for (const std::string& name : {merged + ".TGA", merged + ".TA$"}) {
    EXPECT_NE(cleanup.find("IF EXIST " + name + " DEL " + name + " >NUL\r\n"), std::string::npos)
        << cleanup;
  }

  // The same plan in the same folder: the same name; in another folder, another.
  writeScripts();
  EXPECT_EQ(file("INDEX.BAT"), batch);
  std::filesystem::current_path(other.path());
  writeScripts();
  const std::string elsewhere = other.read("INDEX.BAT");
  EXPECT_EQ(elsewhere.find(merged), std::string::npos) << elsewhere;
  EXPECT_NE(elsewhere.find("RASPASTE D:\\I"), std::string::npos) << elsewhere;
  std::filesystem::current_path(directory.path());
}

// The batch adds S or A to this label to form its jump targets, and those stay within 8
// characters. A name of 8 therefore loses its first: SUNSET12 gives UNSET12 and the target
// UNSET12S. Names of 7 or fewer are kept whole.
TEST(BatchLabel, DropsTheFirstOfEightCharacters) {
  EXPECT_EQ(batchLabel("C:\\PIC\\SUNSET12.JPG"), "UNSET12");
  EXPECT_EQ(batchLabel("C:\\PIC\\ABCDEFG.JPG"), "ABCDEFG");
  EXPECT_EQ(batchLabel("C:\\PIC\\BEACH.JPG"), "BEACH");
}

// Two equal labels make the batch jump back to the first one for ever, and
// two entries would share their work files.
TEST_F(Scripts, GivesEveryEntryALabelOfItsOwn) {
  struct Case {
    const char* note;
    std::vector<std::string> names;
    std::vector<std::string> labels;
  };
  // A label already taken gets a number, counted from 2, and is cut so that the whole stays within
  // 7 characters. The second UNSET12 would become UNSET1 plus 2, which is taken again, so it ends
  // as UNSET13. BEACH skips 2 because a later photograph is itself called BEACH2.
  const std::vector<Case> cases = {
      {"no collision",
       {"C:\\P\\SUNSET12.JPG", "C:\\P\\BEACH.JPG", "C:\\P\\ABCDEFG.JPG"},
       {"UNSET12", "BEACH", "ABCDEFG"}},
      {"the same last seven characters",
       {"C:\\P\\SUNSET12.JPG", "C:\\P\\XUNSET12.JPG", "C:\\P\\YUNSET12.JPG"},
       {"UNSET12", "UNSET13", "UNSET14"}},
      {"the same name in two directories, and the label a number would give",
       {"C:\\A\\BEACH.JPG", "C:\\B\\BEACH.JPG", "C:\\C\\BEACH2.JPG"},
       {"BEACH", "BEACH3", "BEACH2"}},
      {"a file named twice", {"C:\\P\\A.JPG", "C:\\P\\A.JPG"}, {"A", "A2"}},
      // INDEX.JPG would decode into the merged image INDEX.TGA
      {"the names of the plan's own files",
       {"C:\\P\\INDEX.JPG", "C:\\P\\CLEANUP.JPG", "C:\\P\\XCLEANUP.JPG"},
       {"INDEX2", "CLEANU2", "CLEANU3"}},
  };
  for (const Case& c : cases) {
    std::vector<Placed> entries;
    // Only the names matter here, so all the stamps may lie on the same spot.
    for (const std::string& name : c.names) entries.push_back({name, 0, 0, 10, 10});
    place(entries);
    EXPECT_EQ(distinctBatchLabels(), c.labels) << c.note;

    // In the batch file every label stands once, and each block jumps to its own.
    writeScripts();
    const std::string batch = file("INDEX.BAT");
    std::set<std::string> seen;
    std::size_t at = 0;
    // A label line is a colon right after a line end. The position moves past those three
    // characters to the label's first letter, not beyond its line end, so a label on the very next
    // line would still be found.
    while ((at = batch.find("\r\n:", at)) != std::string::npos) {
      at += 3;
      const std::string label = batch.substr(at, batch.find("\r\n", at) - at);
      EXPECT_LE(label.size(), 8u) << c.note;
      // insert() reports false in second when the label is already in the set.
      EXPECT_TRUE(seen.insert(label).second) << c.note << ": " << label << " twice";
    }
    for (const std::string& label : c.labels) {
      EXPECT_NE(batch.find("GOTO " + label + "S\r\n"), std::string::npos) << c.note;
      // The jump to the A label has to stand directly before the S label: after making a new stamp
      // the batch must pass over the branch that handles an existing one.
      EXPECT_NE(batch.find("GOTO " + label + "A\r\n:" + label + "S\r\n"), std::string::npos)
          << c.note;
    }
  }
}

TEST_F(Scripts, CentresNamesUnderTheirStampsInsideTheIndexImage) {
  struct Case {
    const char* note;
    int indexWidth, textSpacing;
    Placed entry;
    std::string line;
  };
  // The start is the stamp's x plus half of its width less the name's, then moved to keep the name
  // inside the index. 21 - 64 = -43 halves to -21, giving 79. At x 180 the centred start would be
  // 158 and the end 222, so it moves back to 200 - 64 = 136. An index 40 wide holds 5 characters:
  // the mark and the last four. Spacing 10 leaves 2 rows above the name, 14 leaves 6.
  const std::vector<Case> cases = {
      {"centred", 800, 10, {"C:\\P\\SUNSET12.JPG", 16, 8, 100, 75}, "34 85 R SUNSET12"},
      {"wider than its stamp",
       800,
       10,
       {"C:\\P\\SUNSET12.JPG", 100, 0, 20, 10},
       "78 12 R SUNSET12"},
      {"halved toward zero", 800, 10, {"C:\\P\\SUNSET12.JPG", 100, 0, 21, 10}, "79 12 R SUNSET12"},
      {"at the right edge", 200, 10, {"C:\\P\\SUNSET12.JPG", 180, 0, 20, 10}, "136 12 R SUNSET12"},
      {"at the left edge", 200, 10, {"C:\\P\\SUNSET12.JPG", 0, 0, 10, 10}, "0 12 R SUNSET12"},
      {"wider than the index: shortened to its 5 cells",
       40,
       10,
       {"C:\\P\\SUNSET12.JPG", 0, 0, 40, 10},
       "0 12 R \xAF"
       "ET12"},
      {"a short name", 800, 10, {"C:\\P\\AB.JPG", 10, 20, 30, 40}, "17 62 R AB"},
      {"more room for the name",
       800,
       14,
       {"C:\\P\\SUNSET12.JPG", 16, 8, 100, 75},
       "34 89 R SUNSET12"},
  };
  for (const Case& c : cases) {
    // The options have to be in place before writeScripts(), which reads them when it works out
    // the line.
    options.indexWidth = static_cast<std::uint16_t>(c.indexWidth);
    options.textSpacing = static_cast<std::uint16_t>(c.textSpacing);
    place({c.entry});
    writeScripts();
    // Comparing the whole file also shows that one entry gives exactly one line.
    EXPECT_EQ(file("INDEX.WRT"), c.line + "\r\n") << c.note;
  }
}

// The decoder's line and the scaler's in both forms: by default the decoder
// scales in the DCT and raszoom goes the rest of the way on each axis; with
// /F- the photograph is decoded at full size and scaled by the planned ratio.
TEST_F(Scripts, WritesTheFastLinesUnlessToldToDecodeAtFullSize) {
  struct Case {
    const char* note;
    bool fast;
    int multiplier, divisor;
    Placed entry;
    const char* decoder;  // after "DJPEG -t "
    const char* scaler;   // the operations
  };
  const Case cases[] = {
      {"/F+, 1/5 of the image at 1/8",
       true,
       1,
       40,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 100, 75, 4000, 3000},
       "-scale 1/8 ",
       "X*1 Y*1 X/5 Y/5"},
      {"/F-",
       false,
       1,
       40,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 100, 75, 4000, 3000},
       "",
       "X*1 Y*1 X/40 Y/40"},
      {"/F+, 89 x 67 from 501 x 375, a pair per axis",
       true,
       1,
       45,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 89, 67, 4001, 2999},
       "-scale 1/8 ",
       "X*27 Y*8 X/152 Y/45"},
      {"/F-, the same",
       false,
       1,
       45,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 89, 67, 4001, 2999},
       "",
       "X*1 Y*1 X/45 Y/45"},
      {"/F+, a stamp too large for 1/8",
       true,
       1,
       8,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 500, 375, 4000, 3000},
       "",
       "X*1 Y*1 X/8 Y/8"},
      {"/F+, a stamp too small for 1/8",
       true,
       1,
       99,
       {"C:\\PIC\\SUNSET12.JPG", 0, 0, 17, 13, 1600, 1200},
       "",
       "X*1 Y*1 X/99 Y/99"},
  };
  for (const Case& c : cases) {
    options.fastDecode = c.fast;
    scaleMultiplier = static_cast<std::uint16_t>(c.multiplier);
    scaleDivisor = static_cast<std::uint16_t>(c.divisor);
    place({c.entry});
    writeScripts();
    const std::string batch = file("INDEX.BAT");
    const std::string lines =
        std::string("DJPEG -t ") + c.decoder +
        "-outfile UNSET12.TGA -identity 48213 1700000000 2049:131077 C:\\PIC\\SUNSET12.JPG\r\n"
        "IF ERRORLEVEL 20 GOTO SCRPTERR\r\n"
        "RASZOOM /Q UNSET12.TGA UNSET12.TGS " +
        c.scaler + "\r\n";
    EXPECT_NE(batch.find(lines), std::string::npos) << c.note << "\n" << batch;
  }
}

// Every block the planner writes is one the job runner takes as a job: read
// back by the jobs' recogniser, the blocks of INDEX.BAT give the entries'
// labels, photographs and scale in list order. A wording of the planner's that
// the recogniser does not share would make every parallel run serial. A
// photograph turned on its side is planned upright (its stamp taller than
// wide); the decoder turns it, and its block has no form of its own. In the
// fast form the decoder's scale and raszoom's pairs land on the planned stamp.
TEST_F(Scripts, WritesEveryBlockInTheFormTheJobsTake) {
  struct Case {
    const char* note;
    char colourMode;
    int multiplier, divisor;
    std::vector<Placed> entries;
    const char* eighths;  // the scale of the blocks with /F+ (empty: full size), the same for all
  };
  const std::vector<Case> cases = {
      {"colour, a photograph held upright",
       'C',
       1,
       40,
       {{"C:\\PIC\\SUNSET12.JPG", 0, 0, 100, 75, 4000, 3000},
        {"C:\\PIC\\B.JPG", 108, 0, 75, 100, 3000, 4000}},
       "1"},
      {"grey",
       'G',
       3,
       10,
       {{"C:\\PIC\\SUNSET12.JPG", 0, 0, 30, 20, 100, 66},
        {"C:\\PIC\\B.JPG", 38, 0, 30, 20, 100, 66}},
       ""},
      {"enlarged, upright and turned photographs",
       'C',
       2,
       1,
       {{"C:\\PIC\\WIDE.JPG", 0, 0, 64, 48, 32, 24},
        {"C:\\PIC\\TURNED.JPG", 72, 0, 48, 64, 24, 32}},
       ""},
      {"a scale of three digits",
       'G',
       7,
       120,
       {{"C:\\A.JPG", 0, 0, 10, 10, 160, 160}, {"C:\\B.JPG", 18, 0, 10, 10, 160, 160}},
       ""},
      {"labels made distinct, of one letter, of an alias, of a plan's own file",
       'C',
       1,
       2,
       {{"C:\\A\\BEACH.JPG", 0, 0, 10, 10, 20, 20},
        {"C:\\B\\BEACH.JPG", 18, 0, 10, 10, 20, 20},
        {"C:\\P\\X.JPG", 36, 0, 10, 10, 20, 20},
        {"C:\\P\\IMG_20~1.JPG", 54, 0, 10, 10, 20, 20},
        {"C:\\P\\INDEX.JPG", 72, 0, 10, 10, 20, 20},
        {"D:\\(1)\\$_'!#@-.JPG", 90, 0, 10, 10, 20, 20}},
       ""},
  };
  for (const bool fast : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fast ? "/F+" : "/F-");
      options.fastDecode = fast;
      options.colourMode = c.colourMode;
      scaleMultiplier = static_cast<std::uint16_t>(c.multiplier);
      scaleDivisor = static_cast<std::uint16_t>(c.divisor);
      place(c.entries);
      writeScripts();
      const std::string batch = file("INDEX.BAT");
      std::vector<std::string> lines;
      for (std::size_t at = 0, end; (end = batch.find("\r\n", at)) != std::string::npos;
           at = end + 2) {
        lines.push_back(batch.substr(at, end - at));
      }
      const std::vector<std::string> labels = distinctBatchLabels();
      const std::size_t first = 3;  // after "@ECHO OFF", the mark and the heading
      ASSERT_GT(lines.size(), first + kEntryBlockLines * c.entries.size()) << c.note;
      for (std::size_t i = 0; i < c.entries.size(); ++i) {
        const auto from = lines.begin() + static_cast<std::ptrdiff_t>(first + kEntryBlockLines * i);
        EntryBlock block;
        ASSERT_TRUE(
            readEntryBlock(std::vector<std::string_view>(from, from + kEntryBlockLines), block))
            << c.note << ": entry " << i << "\n"
            << batch;
        EXPECT_EQ(block.label, labels[i]) << c.note;
        EXPECT_EQ(block.photograph, c.entries[i].name) << c.note;
        EXPECT_EQ(block.grey, c.colourMode == 'G') << c.note;
        EXPECT_EQ(block.eighths, fast ? c.eighths : "") << c.note;
        if (block.eighths.empty()) {
          for (const std::string& pair : {block.xMultiplier + "/" + block.xDivisor,
                                          block.yMultiplier + "/" + block.yDivisor}) {
            EXPECT_EQ(pair, std::to_string(c.multiplier) + "/" + std::to_string(c.divisor))
                << c.note;
          }
          continue;
        }
        // raszoom's rule on each axis of the decoded image gives the stamp.
        const auto eighths = static_cast<std::uint32_t>(std::stoul(block.eighths));
        const auto zoomed = [&](int size, const std::string& a, const std::string& b) {
          const std::uint32_t decoded = (static_cast<std::uint32_t>(size) * eighths + 7) / 8;
          return static_cast<int>((decoded * std::stoul(a) - 1) / std::stoul(b) + 1);
        };
        EXPECT_EQ(zoomed(c.entries[i].width, block.xMultiplier, block.xDivisor),
                  c.entries[i].stampWidth)
            << c.note;
        EXPECT_EQ(zoomed(c.entries[i].height, block.yMultiplier, block.yDivisor),
                  c.entries[i].stampHeight)
            << c.note;
      }
      EXPECT_EQ(lines[first + kEntryBlockLines * c.entries.size()],
                "ECHO *** Merging scaled images ***")
          << c.note;
    }
  }
}
