// The common routines: names, numbers and texts, the existence tests on a real
// directory, the cursor and palette through the video service, and the
// keyboard routines in a program of their own (ask_probe.cpp), fed from a pipe
// and typed on a terminal.
#include "common/common.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/video.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::crlf;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::TerminalRun;

// ---------------------------------------------------------------- file names

TEST(FileNames, AddDefaultExtensionLooksBackForADotOrABackslash) {
  // The dot in PICS.OLD stands before the last backslash, so it does not count as an extension. A
  // closing dot does count ("A." stays), and an empty name part still gets the extension.
  const std::pair<const char*, const char*> cases[] = {
      {"A", "A.JPG"},     {"C:\\PICS.OLD\\A", "C:\\PICS.OLD\\A.JPG"}, {"A.TGA", "A.TGA"},
      {"A.", "A."},       {"C:\\PICS\\", "C:\\PICS\\.JPG"},           {"", ".JPG"},
      {"C:A", "C:A.JPG"},  // only "\" ends the name part here
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(addDefaultExtension(path, "JPG"), expected);
}

TEST(FileNames, SplitIntoNameAndExtension) {
  struct Case {
    const char* path;
    const char* base;
    const char* withExtension;
  };
  // The base is cut to 8 characters and the extension to 4 with its dot, so VERYLONGNAME.JPEG
  // becomes VERYLONG.JPE. In A.B.C both parts divide at the first dot, giving A and .B.C.
  const Case cases[] = {
      {"C:\\PICS\\HOLIDAY.JPG", "HOLIDAY", "HOLIDAY.JPG"},
      {"C:NAME.EXT", "NAME", "NAME.EXT"},  // ":" ends the directory part too
      {"C:\\A\\VERYLONGNAME.JPEG", "VERYLONG", "VERYLONG.JPE"},
      {"A.B.C", "A", "A.B.C"},  // the extension keeps its first 4 characters
      {"C:\\PICS.OLD\\README", "README", "README"},
      {"C:\\PICS\\", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(baseName(c.path), c.base);
    EXPECT_EQ(nameWithExtension(c.path), c.withExtension);
  }
}

TEST(FileNames, PadFileNameLinesUpTheLastComponent) {
  // The last component is filled to 12 columns, the width of an 8.3 name: A.JPG has 5 characters
  // and gets 7 blanks. The directory part does not count, and a longer name is left uncut.
  EXPECT_EQ(padFileName("C:\\PICS\\A.JPG"), "C:\\PICS\\A.JPG       ");
  EXPECT_EQ(padFileName("C:\\PICS\\ABCDEFGH.JPG"), "C:\\PICS\\ABCDEFGH.JPG");
  EXPECT_EQ(padFileName("C:\\P\\LONGER_THAN_12.TXT"), "C:\\P\\LONGER_THAN_12.TXT");
  EXPECT_EQ(padFileName("A.B"), "A.B" + std::string(9, ' '));
}

// ---------------------------------------------------------------- values and text

TEST(Texts, PadTextCutsOrFillsToTheWidth) {
  EXPECT_EQ(padText("480", 5), "480  ");
  EXPECT_EQ(padText("ABCDEFG", 5), "ABCDE");
  EXPECT_EQ(padText("ABCDE", 5), "ABCDE");
  EXPECT_EQ(padText("AB", 0), "");
}

TEST(Texts, NumbersAndUpperCase) {
  EXPECT_EQ(wordToText(65535), "65535");
  EXPECT_EQ(wordToText(0), "0");
  // "{" directly follows "z" in ASCII, so a range one too wide would show here.
  EXPECT_EQ(upperCase("abc xyz \xe4\xf6 09{}"), "ABC XYZ \xe4\xf6 09{}");  // national letters stay
}

TEST(WholeNumber, ReadsSignedDecimalAndDollarHexAndNothingElse) {
  // Leading spaces and one sign are taken, and the sign stands before the dollar: -$10 is -16. The
  // largest value here, 4294967295, is the highest that 32 bits hold.
  const std::pair<const char*, std::int64_t> valid[] = {
      {"0", 0},
      {"  12", 12},
      {"+7", 7},
      {"-3", -3},
      {"$1F", 31},
      {"$ff", 255},
      {"-$10", -16},
      {"007", 7},
      {"4294967295", 4294967295ll},
      {"$FFFFFFFF", 4294967295ll},
  };
  for (const auto& [text, expected] : valid) {
    // No case expects -99, so a call that returns true without storing a value fails the next
    // check.
    std::int64_t value = -99;
    EXPECT_TRUE(readWholeNumber(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  // Refused are a sign or dollar without digits, blanks after the number or inside it, a leading
  // tab, and 4294967296, one past the largest value accepted above.
  for (const char* text : {"", " ", "+", "-", "$", "12A", "1 2", "12 ", "0x10", "$G", "--1", "+ 1",
                           "\t1", "4294967296", "99999999999999999999999"}) {
    std::int64_t value = 0;
    EXPECT_FALSE(readWholeNumber(text, value)) << text;
  }
}

TEST(Texts, SkipLeadingAndTrimEndsDropOnlyTheGivenBlanks) {
  struct Case {
    std::string_view text, blanks, skipped, trimmed;
  };
  // With a space as the one blank, the tabs at both ends stop the trimming at once, so that text
  // comes back whole, inner spaces included.
  const Case cases[] = {
      {"", " \t", "", ""},
      {" \t \t", " \t", "", ""},
      {"\t a b \t", " \t", "a b \t", "a b"},
      {"\t a b \t", " ", "\t a b \t", "\t a b \t"},
      {"  x  ", " ", "x  ", "x"},
  };
  for (const Case& c : cases) {
    // The brackets make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(skipLeading(c.text, c.blanks), c.skipped) << "[" << c.text << "]";
    EXPECT_EQ(trimEnds(c.text, c.blanks), c.trimmed) << "[" << c.text << "]";
  }
}

TEST(Texts, GreatestCommonDivisorByRemainders) {
  // Covers either order of size, neighbours with no common divisor but 1 (98 and 99), and a zero,
  // for which the other number is the answer.
  EXPECT_EQ(greatestCommonDivisor(12, 18), 6);
  EXPECT_EQ(greatestCommonDivisor(7, 1), 1);
  EXPECT_EQ(greatestCommonDivisor(0, 5), 5);
  EXPECT_EQ(greatestCommonDivisor(98, 99), 1);
  EXPECT_EQ(greatestCommonDivisor(64, 48), 16);
}

TEST(Memory, CopyTouchesExactlyItsBytes) {
  // The dots are guards: one before the target and six after it must survive, so a copy that
  // starts early or runs long is caught.
  char area[12];
  std::memset(area, '.', sizeof area);
  copyBytes("abcde", area + 1, 5);  // an odd destination
  EXPECT_EQ(std::string(area, sizeof area), ".abcde......");
}

// ---------------------------------------------------------------- existence tests

class Existence : public ::testing::Test {
 protected:
  // The cases use relative names, so the test moves into its own directory. The working directory
  // belongs to the whole process and has to be put back for the tests that follow.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the process has left the directory by the time dir_
  // goes.
  void TearDown() override { std::filesystem::current_path(previous_); }
  TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(Existence, FilesDirectoriesAndHiddenFiles) {
  // The host names are in lower case, too long or hidden on purpose: the cases below ask for them
  // by DOS names, such as HIDDEN~1.JPG for .hidden.jpg and MYPHOT~1.JPE for "my photo.jpeg".
  dir_.write("PICS/A.JPG", "x");
  dir_.write(".hidden.jpg", "x");
  dir_.write("my photo.jpeg", "x");
  dir_.write("locked.jpg", "x");
  ::chmod((dir_.path() / "locked.jpg").c_str(), 0444);
  struct Case {
    const char* path;
    bool directory, file, path_;
  };
  // The last column is true where either of the first two is. LOCKED.JPG differs in case from the
  // file on disk and is read-only, and it must be found all the same.
  const Case cases[] = {
      {"PICS", true, false, true},           {"PICS\\A.JPG", false, true, true},
      {".hidden.jpg", false, true, true},    {"HIDDEN~1.JPG", false, true, true},
      {"MYPHOT~1.JPE", false, true, true},   {"my photo.jpeg", false, true, true},
      {"LOCKED.JPG", false, true, true},     {"MISSING.JPG", false, false, false},
      {"NODIR\\A.JPG", false, false, false}, {"C:\\", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(directoryExists(c.path), c.directory);
    EXPECT_EQ(fileExists(c.path), c.file);
    EXPECT_EQ(pathExists(c.path), c.path_);
  }
}

// ---------------------------------------------------------------- cursor and palette

TEST(VideoService, CursorAndPaletteGoThroughTheVideoRegisters) {
  // Column and row differ, so swapped arguments would show. The state is checked directly as well
  // as through cursorColumn and cursorRow, since two matching errors in setting and reading would
  // cancel out.
  setCursorPosition(5, 3);
  EXPECT_EQ(dos::videoState().cursorColumn, 4);  // the service counts from 0
  EXPECT_EQ(dos::videoState().cursorRow, 2);
  EXPECT_EQ(cursorColumn(), 5);
  EXPECT_EQ(cursorRow(), 3);
  setPaletteIdentity();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dos::videoState().paletteRegister[i], i);
  // Three different intensities, so that two components in the wrong order fail; 63 is the top of
  // the 6-bit range of a VGA colour register.
  setDacColour(7, 63, 32, 1);
  const auto& colour = dos::videoState().colourRegister[7];
  EXPECT_EQ(colour[0], 63);
  EXPECT_EQ(colour[1], 32);
  EXPECT_EQ(colour[2], 1);
}

// ---------------------------------------------------------------- keyboard

const std::string kAskProbe = ASK_PROBE;

// Runs the probe in a process of its own with the keys as its whole input, so the end of the
// string is the end of the keyboard. The exit code is checked here for every caller.
std::string runAskProbe(const std::vector<std::string>& words, const std::string& keys) {
  TempDir dir;
  RunOptions options;
  options.directory = dir.path();
  options.input = keys;
  const auto run = runProgram(kAskProbe, words, options);
  EXPECT_EQ(run.exitCode, 0);
  return run.output;
}

TEST(Keyboard, AskChoiceIgnoresKeysOutsideTheSetAndEchoesTheAnswer) {
  struct Case {
    std::string keys;
    const char* allowed;
    const char* answer;
  };
  // The length 4 is needed because the literal holds a zero byte, at which the string would
  // otherwise end. With "xq" neither key is allowed and the input runs out, so the answer is N as
  // for no keys at all.
  const Case cases[] = {
      {std::string("\0\x48xn", 4), "YN", "N"},  // an arrow key, x, then n
      {"y", "YN", "Y"},
      {"Y", "yn", "Y"},  // the allowed string is upper-cased too
      {"", "YN", "N"},   // no key will come: N
      {"xq", "YN", "N"},
      {"abc", "CBA", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The answer appears twice: askChoice echoes it after the question, and the probe prints what
    // the call returned.
    EXPECT_EQ(runAskProbe({"ask", c.allowed}, c.keys),
              crlf(std::string("Overwrite (y/n)? ") + c.answer + "\n-> " + c.answer + "\n"));
  }
}

TEST(Keyboard, PipedKeysAreAScriptOfAnswers) {
  // The carriage return and line feed after each letter are outside the allowed set, so the second
  // question passes over them and takes the n.
  EXPECT_EQ(runAskProbe({"ask", "YN", "ask", "YN"}, "y\r\nn\r\n"),
            crlf("Overwrite (y/n)? Y\n-> Y\nOverwrite (y/n)? N\n-> N\n"));
}

TEST(Keyboard, AKeyWithoutCharacterCodeGivesZeroThenItsScanCode) {
  // keyAvailable stays true between the two codes, though nothing is left to read.
  EXPECT_EQ(runAskProbe({"codes"}, std::string("a\0\x48", 3)), crlf("97\n0, a code waiting\n72\n"));
  // waitForKey must take both codes of the arrow key; if it left the scan code behind, 72 would be
  // printed before the 122 of z.
  EXPECT_EQ(runAskProbe({"wait", "codes"}, std::string("\0\x48z", 3)), crlf("waited\n122\n"));
  // With no input at all the wait has to return instead of blocking.
  EXPECT_EQ(runAskProbe({"wait", "print", "done"}, ""), crlf("waited\ndone\n"));
}

TEST(Keyboard, OnATerminalTypeAheadIsDiscardedAndArrowKeysIgnored) {
  TempDir dir;
  // The probe prints "go" and then sleeps 300 ms, which leaves time to type a key before the
  // question comes.
  TerminalRun run(kAskProbe, {"print", "go", "sleep", "300", "ask", "YN"}, dir.path());
  ASSERT_TRUE(run.waitFor("go"));
  run.type("y");  // typed before the question was asked
  ASSERT_TRUE(run.waitFor("Overwrite (y/n)? "));
  // The question empties the keyboard after it is printed: answer a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The escape sequence is the up arrow as a terminal sends it. Neither it nor the x may answer;
  // the n does.
  run.type(
      "\x1b[A"
      "x"
      "n");
  EXPECT_EQ(run.finish(5000), 0) << run.output();
  // Had the early y been kept, the question would have been answered with Y. The carriage return
  // shows that nothing else was echoed after the N.
  EXPECT_NE(run.output().find("Overwrite (y/n)? N\r"), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("-> N"), std::string::npos);
}

}  // namespace
