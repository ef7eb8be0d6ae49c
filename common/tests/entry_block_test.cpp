// The entry block's writer and recogniser: what one writes the other reads
// back whole, and a block that differs from the form in any line is not taken.
#include "common/entry_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The base block of these tests: a colour one at a plain 1/8, with grey, greyStamp and eighths
// left at their defaults. Each test copies it and changes only the fields it is about. The label
// has seven characters because the batch adds S or A to it for its jump labels, and UNSET12S fills
// the eight that DOS tells apart.
EntryBlock sunset() {
  EntryBlock block;
  block.label = "UNSET12";
  block.fileSize = "48213";
  block.fileTime = "1700000000";
  block.device = "2049";
  block.inode = "131077";
  block.photograph = "C:\\PIC\\SUNSET12.JPG";
  block.stampWidth = "100";
  block.stampHeight = "75";
  block.xMultiplier = "1";
  block.xDivisor = "8";
  block.yMultiplier = "1";
  block.yDivisor = "8";
  return block;
}

// The same photograph decoded at 2/8 and scaled the rest of the way per axis.
EntryBlock fastSunset() {
  EntryBlock block = sunset();
  block.eighths = "2";
  // The two steps multiply. Across, 2/8 times 1/2 is the same 1/8 as in sunset(); down, 2/8 times
  // 8/17 is 2/17, a little less than 1/8, so the axes carry different pairs and a mix-up between
  // them shows.
  block.xMultiplier = "1";
  block.xDivisor = "2";
  block.yMultiplier = "8";
  block.yDivisor = "17";
  return block;
}

// The views point into the caller's strings, and the temporary vector that holds them lives until
// the call returns.
bool reads(const std::vector<std::string>& lines, EntryBlock& block) {
  return readEntryBlock(std::vector<std::string_view>(lines.begin(), lines.end()), block);
}

// Compares field by field, so a field added to EntryBlock has to be added here too; otherwise the
// round trip below would not notice that it was lost.
bool sameBlock(const EntryBlock& a, const EntryBlock& b) {
  return a.label == b.label && a.grey == b.grey && a.fileSize == b.fileSize &&
         a.fileTime == b.fileTime && a.device == b.device && a.inode == b.inode &&
         a.photograph == b.photograph && a.stampWidth == b.stampWidth &&
         a.stampHeight == b.stampHeight && a.greyStamp == b.greyStamp && a.eighths == b.eighths &&
         a.xMultiplier == b.xMultiplier && a.xDivisor == b.xDivisor &&
         a.yMultiplier == b.yMultiplier && a.yDivisor == b.yDivisor;
}

}  // namespace

// With both grey flags set, -gr stands in both DJPEG calls and G follows the stamp size. The lines
// form two paths: a stamp still there after the check jumps to the S label and is only reported,
// otherwise the picture is decoded, scaled and the report is jumped over. Both paths meet at the A
// label, where the TGA is deleted. IF ERRORLEVEL 20 holds for 20 and above.
TEST(EntryBlock, WritesTheThirteenLinesOfAGreyBlock) {
  EntryBlock block = sunset();
  block.grey = true;
  block.greyStamp = true;
  EXPECT_EQ(entryBlockLines(block),
            (std::vector<std::string>{
                "IF EXIST UNSET12.TGS DJPEG -check -gr -stamp UNSET12.TGS 100 75 G -identity 48213 "
                "1700000000 2049:131077 C:\\PIC\\SUNSET12.JPG",
                "IF ERRORLEVEL 20 GOTO SCRPTERR",
                "IF EXIST UNSET12.TGS GOTO UNSET12S",
                "IF EXIST UNSET12.TGA DEL UNSET12.TGA >NUL",
                "DJPEG -t -gr -outfile UNSET12.TGA -identity 48213 1700000000 2049:131077 "
                "C:\\PIC\\SUNSET12.JPG",
                "IF ERRORLEVEL 20 GOTO SCRPTERR",
                "RASZOOM /Q UNSET12.TGA UNSET12.TGS X*1 Y*1 X/8 Y/8",
                "IF ERRORLEVEL 20 GOTO SCRPTERR",
                "GOTO UNSET12A",
                ":UNSET12S",
                "ECHO UNSET12.TGS already exists",
                ":UNSET12A",
                "IF EXIST UNSET12.TGA DEL UNSET12.TGA >NUL",
            }));
}

// The fast form differs in two lines: the decoder's scale, and an operation
// pair per axis.
TEST(EntryBlock, WritesTheScaleAndThePairsOfEachAxisInAFastBlock) {
  const std::vector<std::string> full = entryBlockLines(sunset());
  const std::vector<std::string> fast = entryBlockLines(fastSunset());
  // The loop indexes up to kEntryBlockLines, so a wrong length has to stop the test here.
  ASSERT_EQ(fast.size(), kEntryBlockLines);
  for (std::size_t i = 0; i < kEntryBlockLines; ++i) {
    if (i == 4) {
      EXPECT_EQ(fast[i],
                "DJPEG -t -scale 2/8 -outfile UNSET12.TGA -identity 48213 1700000000 2049:131077 "
                "C:\\PIC\\SUNSET12.JPG");
    } else if (i == 6) {
      EXPECT_EQ(fast[i], "RASZOOM /Q UNSET12.TGA UNSET12.TGS X*1 Y*8 X/2 Y/17");
    } else {
      EXPECT_EQ(fast[i], full[i]) << "line " << i;
    }
  }
  // Only the decoder's line is compared here, so greyStamp can stay unset. The case fixes the
  // order of the switches: -gr comes before -scale.
  EntryBlock grey = fastSunset();
  grey.grey = true;
  EXPECT_EQ(entryBlockLines(grey)[4],
            "DJPEG -t -gr -scale 2/8 -outfile UNSET12.TGA -identity 48213 1700000000 2049:131077 "
            "C:\\PIC\\SUNSET12.JPG");
}

TEST(EntryBlock, ReadsBackEveryValueItWrote) {
  struct Case {
    const char* note;
    EntryBlock block;
  };
  std::vector<Case> cases;
  cases.push_back({"colour", sunset()});
  EntryBlock grey = sunset();
  grey.grey = true;
  grey.greyStamp = true;
  cases.push_back({"grey", grey});
  // greyStamp without grey: the reader has to take the two flags from their own places and may not
  // derive one from the other.
  EntryBlock greyPhotograph = sunset();
  greyPhotograph.greyStamp = true;
  cases.push_back({"a grey photograph on a colour sheet", greyPhotograph});
  // The upper limits: a label of seven characters made of punctuation, numbers of twenty digits, a
  // stamp size of five digits and scale factors of three. 18446744073709551615 is 2^64 - 1, and
  // the file time of twenty nines is larger still, so it comes back whole only if it is carried as
  // text.
  EntryBlock widest;
  widest.label = "_-~!#$'";
  widest.fileSize = "18446744073709551615";
  widest.fileTime = "99999999999999999999";
  widest.device = "18446744073709551615";
  widest.inode = "18446744073709551615";
  widest.photograph = "D:\\A.B\\(X)\\IMG_20~1.JPG";
  widest.stampWidth = "65535";
  widest.stampHeight = "65535";
  widest.xMultiplier = "999";
  widest.xDivisor = "100";
  widest.yMultiplier = "998";
  widest.yDivisor = "101";
  cases.push_back({"the widest values of each field", widest});
  EntryBlock single = sunset();
  single.label = "A";
  single.xMultiplier = "2";
  single.xDivisor = "1";
  single.yMultiplier = "2";
  single.yDivisor = "1";
  cases.push_back({"a label of one character, a scale above 1", single});
  EntryBlock braces = sunset();
  braces.label = "{A}@()";
  cases.push_back({"braces in the label", braces});
  cases.push_back({"fast", fastSunset()});
  EntryBlock fastGrey = fastSunset();
  fastGrey.grey = true;
  fastGrey.greyStamp = true;
  // Two digits are the most the scale may have; 16/8 decodes at twice the size. The test below
  // refuses 100/8.
  fastGrey.eighths = "16";
  cases.push_back({"fast, grey, the largest scale", fastGrey});
  for (const Case& c : cases) {
    EntryBlock read;
    // The target starts with values opposite to the expected ones. A colour block is read into
    // grey = true and a block without -scale into eighths = "1", so a reader that sets a field
    // only when it meets the switch would leave the old value and fail.
    read.grey = !c.block.grey;
    read.eighths = c.block.eighths.empty() ? "1" : "";  // each value as the block says
    ASSERT_TRUE(reads(entryBlockLines(c.block), read)) << c.note;
    EXPECT_TRUE(sameBlock(read, c.block)) << c.note;
    EXPECT_TRUE(beginsEntryBlock(entryBlockLines(c.block)[0])) << c.note;
  }
}

// A hand-edited block runs in place: one line of another form, and the block
// is none.
TEST(EntryBlock, TakesNoBlockThatDiffersInAnyLine) {
  struct Case {
    const char* note;
    std::size_t line;  // the line replaced
    std::string text;
  };
  const std::string identity = " -identity 48213 1700000000 2049:131077 C:\\PIC\\SUNSET12.JPG";
  const std::string check = "IF EXIST UNSET12.TGS DJPEG -check -stamp UNSET12.TGS ";
  const std::string decoder = "DJPEG -t -outfile UNSET12.TGA";
  const std::vector<Case> cases = {
      {"another label in the last line", 12, "IF EXIST UNSET13.TGA DEL UNSET13.TGA >NUL"},
      {"another label in a jump", 8, "GOTO UNSET13A"},
      {"a label of eight characters", 2, "IF EXIST SUNSET12.TGS GOTO SUNSET12S"},
      {"a label in lower case", 2, "IF EXIST unset12.TGS GOTO unset12S"},
      {"a label with a character the batch would change", 2, "IF EXIST UN%ET12.TGS GOTO UN%ET12S"},
      {"a grey switch twice", 4, "DJPEG -t -gr -gr -outfile UNSET12.TGA" + identity},
      {"a grey decode of a colour check", 4, "DJPEG -t -gr -outfile UNSET12.TGA" + identity},
      {"a switch of another kind", 4, "DJPEG -t -fast -outfile UNSET12.TGA" + identity},
      {"no identity", 4, decoder + " C:\\PIC\\SUNSET12.JPG"},
      {"no file key", 4, decoder + " -identity 48213 1700000000 C:\\PIC\\SUNSET12.JPG"},
      {"a size that is no number", 4,
       decoder + " -identity 48K 1700000000 2049:131077 C:\\PIC\\SUNSET12.JPG"},
      {"another inode in the decoder", 4,
       decoder + " -identity 48213 1700000000 2049:131078 C:\\PIC\\SUNSET12.JPG"},
      {"a word after the photograph", 4, decoder + identity + " X"},
      {"a blank at the end", 4, decoder + identity + " "},
      {"a photograph the interpreter would change", 4,
       decoder + " -identity 48213 1700000000 2049:131077 C:\\PIC\\100%.JPG"},
      {"the check names another photograph", 0,
       check + "100 75 C -identity 48213 1700000000 2049:131077 C:\\PIC\\OTHER.JPG"},
      {"the check names another time", 0,
       check + "100 75 C -identity 48213 1700000001 2049:131077 C:\\PIC\\SUNSET12.JPG"},
      {"the check names another stamp", 0,
       "IF EXIST UNSET12.TGS DJPEG -check -stamp UNSET13.TGS 100 75 C" + identity},
      {"the check without the stamp", 0, "IF EXIST UNSET12.TGS DJPEG -check" + identity},
      {"a stamp of no kind", 0, check + "100 75 X" + identity},
      {"a stamp width of six digits", 0, check + "100000 75 C" + identity},
      {"the check not followed by its test", 1, "IF ERRORLEVEL 21 GOTO SCRPTERR"},
      {"the operations in another order", 6, "RASZOOM /Q UNSET12.TGA UNSET12.TGS X*1 X/8 Y*1 Y/8"},
      {"a scale without its eighths", 4, "DJPEG -t -scale 1 -outfile UNSET12.TGA" + identity},
      {"a scale of another denominator", 4, "DJPEG -t -scale 1/4 -outfile UNSET12.TGA" + identity},
      {"a scale of three digits", 4, "DJPEG -t -scale 100/8 -outfile UNSET12.TGA" + identity},
      {"a scale twice", 4, "DJPEG -t -scale 1/8 -scale 1/8 -outfile UNSET12.TGA" + identity},
      {"a divisor of four digits", 6, "RASZOOM /Q UNSET12.TGA UNSET12.TGS X*1 Y*1 X/1000 Y/1000"},
      {"the scaler without /Q", 6, "RASZOOM UNSET12.TGA UNSET12.TGS X*1 Y*1 X/8 Y/8"},
      {"another error level", 5, "IF ERRORLEVEL 2 GOTO SCRPTERR"},
      {"another message", 10, "ECHO UNSET12.TGS is there already"},
      {"two blanks", 3, "IF EXIST UNSET12.TGA  DEL UNSET12.TGA >NUL"},
  };
  EntryBlock block;
  // The unchanged block must be read first; if it were refused too, the refusals below would prove
  // nothing.
  ASSERT_TRUE(reads(entryBlockLines(sunset()), block));
  for (const Case& c : cases) {
    // Built anew for each case, so that the line replaced by one case does not carry over into the
    // next.
    std::vector<std::string> lines = entryBlockLines(sunset());
    lines[c.line] = c.text;
    EXPECT_FALSE(reads(lines, block)) << c.note;
  }
  std::vector<std::string> twelve = entryBlockLines(sunset());
  twelve.pop_back();
  EXPECT_FALSE(reads(twelve, block)) << "a line short";
  // First lines that come close: a later line of the block, a test for the TGA instead of the TGS,
  // an empty label, and a valid beginning behind REM, which shows that the match has to start at
  // the first character.
  for (const char* first :
       {"IF EXIST UNSET12.TGS GOTO UNSET12S",
        "IF EXIST UNSET12.TGA DJPEG -check -stamp UNSET12.TGS 1 1 C -identity 1 "
        "2 3:4 C:\\A.JPG",
        "IF EXIST .TGS DJPEG -check -stamp .TGS 1 1 C -identity 1 2 3:4 C:\\A.JPG",
        "REM IF EXIST A.TGS DJPEG -check -stamp A.TGS 1 1 C -identity 1 2 3:4 "
        "C:\\A.JPG"}) {
    EXPECT_FALSE(beginsEntryBlock(first)) << first;
  }
}
