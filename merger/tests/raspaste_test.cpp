// raspaste run as a process in a directory of its own: exact console bytes,
// exit codes, the image it leaves and every file it must not leave.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "merger/tests/images.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace testing_support;
using namespace merger_test;

namespace {

// Stands first in the expected output of raspaste, even for refused command lines, because main
// prints it before it reads the words.
const std::string kBanner =
    crlf("\nRASPASTE 1.3e - pastes Targa images into a new Targa image\n\n");
// The tests' output goes to a pipe: each source's name stands on a line of
// its own and no progress line is blanked (a terminal's form is tested apart).
const std::string kProgressEnd;
const std::string kOk = "Ok.\r\n";

std::string progress(const std::string& name) {
  return name + "\r\n";
}

// The DOS name of a file in the test directory, as the program spells it.
std::string dosName(const TempDir& dir, const std::string& name) {
  return dos::dosPathOfHost((dir.path() / name).string());
}

// Waits until the process blocks waiting for input (its keyboard, when it asks
// a question), so that an answer is never taken for a key pressed before it.
void waitUntilReadingKeys(int pid) {
  // On Linux wchan names the kernel function in which the process sleeps. It is polled every 2 ms
  // until it shows a wait on a pipe or a poll. After ten seconds the function returns all the
  // same, and the test then judges by the run's output.
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(wchan);
    std::string where;
    std::getline(in, where);
    if (where.find("pipe_read") != std::string::npos ||
        where.find("pipe_wait") != std::string::npos || where.find("poll") != std::string::npos) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Runs raspaste; `answer` is typed once it waits for a key.
RunResult paste(const TempDir& dir, const std::vector<std::string>& words,
                const std::string& answer = "") {
  RunOptions options;
  options.directory = dir.path();
  options.input = answer;
  // Without an answer there is no question to wait for, and the wait could run on to its ten
  // second deadline, so the hook is set just for answers.
  if (!answer.empty()) options.beforeInput = waitUntilReadingKeys;
  return runProgram("raspaste", words, options);
}

std::set<std::string> fileNames(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// A black raster with the source rows copied in at x, y (same type).
void place(std::vector<std::uint8_t>& raster, int rasterWidth,
           const std::vector<std::uint8_t>& rows, int width, int height, int x, int y,
           int bytesPerPixel) {
  // Source row r starts at byte r * width * bytesPerPixel and lands at ((y + r) * rasterWidth + x)
  // * bytesPerPixel. For x 5, y 6 in a colour raster 40 wide the first row goes to (6 * 40 + 5) *
  // 3 = 735. There is no bounds check, so the rows must fit.
  for (int r = 0; r < height; ++r) {
    std::copy_n(rows.begin() + std::ptrdiff_t(r) * width * bytesPerPixel, width * bytesPerPixel,
                raster.begin() + (std::ptrdiff_t(y + r) * rasterWidth + x) * bytesPerPixel);
  }
}

}  // namespace

// ---------------------------------------------------------------- command line

TEST(RaspasteCommandLine, FourOrSixWordsPrintTheUsageText) {
  const std::string usage = crlf(
      "Usage   RASPASTE <destination> <w> <h> <type> <scriptfile>\n"
      "<destination>: name of the destination file, must be different from each of\n"
      "               the sorce files, the extension .TGA may be omitted\n"
      "<w> and <h>: width and height of the destination picture\n"
      "<type>: either C (colour 24 bit) or G (grey scale 8 bit)\n"
      "        CW or GW: the same, the new picture white instead of black\n"
      "<scriptfile>: a text file containing lines of the following form:\n"
      "   <x> <y> <source>\n"
      "Empty lines are ignored. <x> and <y> are the coordinates of the upper left\n"
      "corner of each <source> image (.TGA may be omitted).\n");
  // Five words are the legal count, so one fewer and one more are tried. S.RSP exists and the
  // other words are legal, which leaves the count as the reason for the failure.
  const std::vector<std::vector<std::string>> cases = {{"OUT", "8", "8", "C"},
                                                       {"OUT", "8", "8", "C", "S", "EXTRA"}};
  for (const auto& words : cases) {
    TempDir dir;
    dir.write("S.RSP", "");
    const RunResult run = paste(dir, words);
    EXPECT_EQ(run.exitCode, 20) << words.size() << " words";
    EXPECT_EQ(run.output, kBanner + usage) << words.size() << " words";
    EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"});
  }
}

TEST(RaspasteCommandLine, BadWordsEndTheRunWithTheirMessage) {
  struct Case {
    std::string width, height, type, script, message;
  };
  // Each case has one bad word. 0, -5 and 65536 are readable numbers outside 1..65535, $10000 is
  // 65536 again in hex, and 12X and -$10 are no numbers at all. For the type, W counts when it
  // follows C or G, once and at the end.
  const std::vector<Case> cases = {
      {"0", "8", "C", "S", "Error: illegal width!"},
      {"-5", "8", "C", "S", "Error: illegal width!"},
      {"12X", "8", "C", "S", "Error: illegal width!"},
      {"65536", "8", "C", "S", "Error: illegal width!"},
      {"", "8", "C", "S", "Error: illegal width!"},
      {"-$10", "8", "C", "S", "Error: illegal width!"},
      {"8", "0", "C", "S", "Error: illegal height!"},
      {"8", "$10000", "C", "S", "Error: illegal height!"},
      {"8", "8", "COLOUR", "S", "Error: illegal colour type!"},
      {"8", "8", "", "S", "Error: illegal colour type!"},
      {"8", "8", "WC", "S", "Error: illegal colour type!"},
      {"8", "8", "CWW", "S", "Error: illegal colour type!"},
      {"8", "8", "GB", "S", "Error: illegal colour type!"},
      // the script name gets its default extension before the test
      {"8", "8", "G", "NONE", "Error: scriptfile \"{NONE.RSP}\" does not exist!"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("S.RSP", "0 0 A\r\n");
    std::string message = c.message;
    // Braces mark a file name whose full path is known once the directory exists. For {NONE.RSP}
    // all ten characters are replaced, and the eight between the braces go through dosName.
    if (const auto open = message.find('{'); open != std::string::npos) {
      const auto close = message.find('}');
      message.replace(open, close - open + 1,
                      dosName(dir, message.substr(open + 1, close - open - 1)));
    }
    const RunResult run = paste(dir, {"OUT", c.width, c.height, c.type, c.script});
    EXPECT_EQ(run.exitCode, 20) << c.message;
    EXPECT_EQ(run.output, kBanner + message + "\r\n");
    EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"}) << c.message;
  }
}

TEST(RaspasteCommandLine, TakesHexNumbersLowerCaseTypesAndDefaultExtensions) {
  TempDir dir;
  dir.write("A.TGA", targaFile(1, 1, false, bytesOf({1, 2, 3})));
  dir.write("INDEX.MRG", "0 1 A\r\n");  // used as given
  dir.write("LIST.RSP", "1 0 A\r\n");   // found by its default extension

  // $20 is hex for 32, the lower case out becomes OUT.TGA, and INDEX.MRG keeps the extension it
  // has.
  RunResult run = paste(dir, {"out", "$20", "2", "c", "INDEX.MRG"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  LoadedImage image = loadImage(dir.path() / "OUT.TGA");
  EXPECT_EQ(image.header.width, 32);
  EXPECT_EQ(image.header.height, 2);
  EXPECT_EQ(image.pixel(0, 1), bytesOf({1, 2, 3}));

  // A new destination name avoids the overwrite question about the OUT.TGA that the first run
  // left; list is found as LIST.RSP. The grey value expected at x 1 is (90 + 118 + 11) / 100 =
  // 2.19, cut to 2.
  run = paste(dir, {"GREY", "2", "1", "g", "list"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  image = loadImage(dir.path() / "GREY.TGA");
  EXPECT_EQ(image.bytesPerPixel(), 1);
  EXPECT_EQ(image.raster, bytesOf({0, (30 * 3 + 59 * 2 + 11 * 1) / 100}));
}

TEST(RaspasteCommandLine, AsksBeforeOverwritingAndKeepsTheOldImageUnlessTheRunSucceeds) {
  struct Case {
    std::string input, width, script, afterQuestion;
    bool replaced;
  };
  // The question comes before the size is checked, so the answer y is echoed and followed by the
  // illegal width. A refusal prints no message but still ends with code 20. The escape sequence in
  // the second case is what a cursor key sends, and neither it nor x counts as an answer.
  const std::vector<Case> cases = {
      {"n", "8", "", "N\r\n", false},
      {"x\x1b[An", "8", "", "N\r\n", false},  // other keys are ignored
      {"y", "0", "", "Y\r\n\r\nError: illegal width!\r\n", false},
      {"y", "8", "0 0 MISSING\r\n",
       "Y\r\n\r\n{MISSING.TGA}Error in scriptfile line 1: error opening source file!\r\n", false},
      {"Y", "8", "", "Y\r\n\r\n" + kProgressEnd + kOk, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("OUT.TGA", "the old image");
    dir.write("S.RSP", c.script);
    std::string afterQuestion = c.afterQuestion;
    if (const auto open = afterQuestion.find('{'); open != std::string::npos) {
      const auto close = afterQuestion.find('}');
      afterQuestion.replace(
          open, close - open + 1,
          progress(dosName(dir, afterQuestion.substr(open + 1, close - open - 1))));
    }
    const RunResult run = paste(dir, {"OUT", c.width, "8", "C", "S"}, c.input);
    EXPECT_EQ(run.exitCode, c.replaced ? 0 : 20) << c.afterQuestion;
    EXPECT_EQ(run.output, kBanner + "Output file \"" + dosName(dir, "OUT.TGA") +
                              "\" already exists.\r\nOverwrite (y/n)? " + afterQuestion);
    EXPECT_EQ(fileNames(run.files), (std::set<std::string>{"OUT.TGA", "S.RSP"}));
    if (c.replaced) {
      EXPECT_EQ(run.files.at("OUT.TGA"), targaFile(8, 8, false, std::vector<std::uint8_t>(192)));
    } else {
      // Holds even when the user said yes and the run failed later, because the new image is built
      // beside the old one and takes its name in commitDestination.
      EXPECT_EQ(run.files.at("OUT.TGA"), "the old image") << c.afterQuestion;
    }
  }
}

TEST(RaspasteCommandLine, AScriptOrDestinationThatIsNoFileIsAnError) {
  {
    TempDir dir;
    fs::create_directory(dir.path() / "DIR.RSP");
    // DIR becomes DIR.RSP, which exists, so the command line passes and opening the script is what
    // fails. By then createDestination has run, and the exit handler has to remove the image it
    // began.
    const RunResult run = paste(dir, {"OUT", "8", "8", "C", "DIR"});
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output,
              kBanner + "Error opening scriptfile " + dosName(dir, "DIR.RSP") + "!\r\n");
    EXPECT_TRUE(run.files.empty());
  }
  {
    TempDir dir;
    fs::create_directory(dir.path() / "OUT.TGA");
    dir.write("S.RSP", "");
    // A directory of that name counts as an existing output, so the question is asked first and
    // the refusal comes when the destination is opened.
    const RunResult run = paste(dir, {"OUT", "8", "8", "C", "S"}, "y");
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, kBanner + "Output file \"" + dosName(dir, "OUT.TGA") +
                              "\" already exists.\r\nOverwrite (y/n)? Y\r\n\r\n" +
                              "Error opening destination file (is a directory)!\r\n");
    EXPECT_TRUE(fs::is_directory(dir.path() / "OUT.TGA"));
    EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"});
  }
  {
    TempDir dir;
    dir.write("S.RSP", "");
    // Nothing of that name exists, so no question is asked; the lacking directory comes to light
    // when the image is created beside its final name.
    const RunResult run = paste(dir, {"NODIR\\OUT", "8", "8", "C", "S"});
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, kBanner + "Error opening destination file (path not found)!\r\n");
    EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"});
  }
}

// ---------------------------------------------------------------- pasting

TEST(RaspastePaste, WritesEachSourceAtItsPositionAndShowsItsName) {
  TempDir dir;
  const std::vector<std::uint8_t> a = patternRaster(4 * 3 * 3, 1);
  const std::vector<std::uint8_t> b = bytesOf({10, 20, 30, 40});
  dir.write("A.TGA", targaFile(4, 3, false, a));
  dir.write("B.TGA", targaFile(2, 2, true, b));
  dir.write("S.RSP", "5 6 A\r\n30 20 b.tga\r\n");

  const RunResult run = paste(dir, {"OUT", "40", "30", "C", "S"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, kBanner + progress(dosName(dir, "A.TGA")) +
                            progress(dosName(dir, "B.TGA")) + kProgressEnd + kOk);
  EXPECT_EQ(fileNames(run.files), (std::set<std::string>{"A.TGA", "B.TGA", "OUT.TGA", "S.RSP"}));

  std::vector<std::uint8_t> expected(40 * 30 * 3, 0);
  place(expected, 40, a, 4, 3, 5, 6, 3);
  place(expected, 40, bytesOf({10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}), 2, 2, 30, 20, 3);
  const LoadedImage image = loadImage(dir.path() / "OUT.TGA");
  EXPECT_EQ(image.header.imageType, 2);
  EXPECT_EQ(image.header.pixelDepth, 24);
  // Bit 5 of the descriptor, value 32, marks a raster stored from the top row down, the order that
  // place assumes too.
  EXPECT_EQ(image.header.descriptor, 32);
  EXPECT_EQ(image.raster, expected);
}

// On a terminal each source's name takes the place of the one before on the
// same line, blanked first over 79 columns, and the line is blanked before
// "Ok." (the terminal passes every line end on as CR CR LF).
TEST(RaspastePaste, OnATerminalEachNameTakesThePlaceOfTheOneBefore) {
  TempDir dir;
  dir.write("A.TGA", targaFile(4, 3, false, patternRaster(4 * 3 * 3, 1)));
  dir.write("B.TGA", targaFile(2, 2, true, bytesOf({10, 20, 30, 40})));
  dir.write("S.RSP", "5 6 A\r\n30 20 b.tga\r\n");
  TerminalRun terminal("raspaste", {"OUT", "40", "30", "C", "S"}, dir.path());
  ASSERT_EQ(terminal.finish(), 0) << terminal.output();
  const std::string blank = "\r" + std::string(79, ' ') + "\r";
  std::string banner = kBanner;
  // The terminal turns CR LF into CR CR LF. After the insertion the old CR LF stands one byte
  // further on, so the step of 3 is needed to pass it; a step of 1 would find the same line end
  // again without end.
  for (std::size_t at = 0; (at = banner.find("\r\n", at)) != std::string::npos; at += 3) {
    banner.insert(at, "\r");
  }
  // The final blanking writes 78 blanks, one fewer than between names, and sends the cursor back
  // so that Ok. starts in the first column.
  EXPECT_EQ(terminal.output(), banner + blank + dosName(dir, "A.TGA") + blank +
                                   dosName(dir, "B.TGA") + "\r" + std::string(78, ' ') + "\r" +
                                   "Ok.\r\r\n");
  EXPECT_TRUE(dir.exists("OUT.TGA"));
}

TEST(RaspastePaste, ConvertsBetweenGreyAndColourAndCopiesEqualTypes) {
  struct Case {
    const char* note;
    bool destGrey, sourceGrey;
    std::vector<std::uint8_t> source, expected;
  };
  const std::vector<std::uint8_t> colourPattern = patternRaster(12, 5);
  // Colour bytes come in the order blue, green, red: 0, 0, 255 is red and gives 76, while 255, 0,
  // 0 is blue and gives 28. A grey value is repeated for the three channels, and equal types must
  // come out byte for byte.
  const std::vector<Case> cases = {
      {"colour into grey: red, blue, white, black", true, false,
       bytesOf({0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0}), bytesOf({76, 28, 255, 0})},
      {"grey into colour", false, true, bytesOf({100, 0, 255, 7}),
       bytesOf({100, 100, 100, 0, 0, 0, 255, 255, 255, 7, 7, 7})},
      {"grey into grey", true, true, bytesOf({1, 2, 254, 3}), bytesOf({1, 2, 254, 3})},
      {"colour into colour", false, false, colourPattern, colourPattern},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("A.TGA", targaFile(4, 1, c.sourceGrey, c.source));
    dir.write("S.RSP", "0 0 A");
    const RunResult run = paste(dir, {"OUT", "4", "1", c.destGrey ? "G" : "C", "S"});
    ASSERT_EQ(run.exitCode, 0) << c.note << run.output;
    EXPECT_EQ(loadImage(dir.path() / "OUT.TGA").raster, c.expected) << c.note;
  }
}

// A white image is white in every byte around the sources, also past the
// first clearing block (200 x 120 colour pixels are 72000 bytes).
TEST(RaspastePaste, TheTypesWithWMakeAWhiteImageUnderTheSources) {
  struct Case {
    const char* type;
    int bytesPerPixel;
    std::uint8_t around;
  };
  const std::vector<Case> cases = {{"C", 3, 0}, {"cw", 3, 255}, {"G", 1, 0}, {"GW", 1, 255}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("A.TGA", targaFile(2, 1, true, bytesOf({10, 20})));
    dir.write("S.RSP", "199 50 A\r\n0 119 A\r\n");
    // 201 wide: the source at 199 ends on the right edge.
    const RunResult run = paste(dir, {"OUT", "201", "120", c.type, "S"});
    ASSERT_EQ(run.exitCode, 0) << c.type << run.output;
    // 201 * 120 * 3 is 72360 bytes, so a colour image needs a second clearing block of 6832 bytes
    // after the first 65528; the grey ones, 24120 bytes, fit in one.
    std::vector<std::uint8_t> expected(std::size_t{201} * 120 * c.bytesPerPixel, c.around);
    std::vector<std::uint8_t> source;
    for (int v : {10, 20}) source.insert(source.end(), c.bytesPerPixel, std::uint8_t(v));
    place(expected, 201, source, 2, 1, 199, 50, c.bytesPerPixel);
    place(expected, 201, source, 2, 1, 0, 119, c.bytesPerPixel);
    const LoadedImage image = loadImage(dir.path() / "OUT.TGA");
    EXPECT_EQ(image.bytesPerPixel(), c.bytesPerPixel) << c.type;
    EXPECT_EQ(image.raster, expected) << c.type;
  }
}

TEST(RaspastePaste, LaterSourcesCoverEarlierOnes) {
  struct Case {
    std::string script;
    std::vector<std::uint8_t> expected;
  };
  // TEN covers columns 0 to 3 and TWENTY 2 to 5 when placed as written here. The shared columns 2
  // and 3 show the source named last, and column 6 stays black in both orders.
  const std::vector<Case> cases = {
      {"0 0 TEN\r\n2 0 TWENTY\r\n", bytesOf({10, 10, 20, 20, 20, 20, 0})},
      {"2 0 TWENTY\r\n0 0 TEN\r\n", bytesOf({10, 10, 10, 10, 20, 20, 0})},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("TEN.TGA", targaFile(4, 1, true, bytesOf({10, 10, 10, 10})));
    dir.write("TWENTY.TGA", targaFile(4, 1, true, bytesOf({20, 20, 20, 20})));
    dir.write("S.RSP", c.script);
    const RunResult run = paste(dir, {"OUT", "7", "1", "G", "S"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(loadImage(dir.path() / "OUT.TGA").raster, c.expected) << c.script;
  }
}

TEST(RaspastePaste, AOneByOneGreyImageIsNineteenBytes) {
  TempDir dir;
  dir.write("S.RSP", "   \r\n\r\n");
  const RunResult run = paste(dir, {"OUT", "1", "1", "G", "S"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, kBanner + kProgressEnd + kOk);
  const std::string bytes = run.files.at("OUT.TGA");
  // 18 header bytes and one pixel. The length is given because the literal begins with a NUL byte,
  // where a conversion from a plain C string would stop.
  EXPECT_EQ(bytes, std::string("\0\0\3\0\0\0\0\0\0\0\0\0\1\0\1\0\x08\x20\0", 19));
}

TEST(RaspastePaste, ASourceMustFitInsideTheImage) {
  struct Case {
    int width, height, x, y;
    std::string message;  // empty: it fits
  };
  // The test is position plus size against the image size: 700 + 100 = 800 just fits, 701 + 100 =
  // 801 does not. A source without columns or rows may therefore stand at 800 or 600, one past the
  // last pixel, but no further.
  const std::vector<Case> cases = {
      {100, 50, 700, 550, ""},
      {100, 50, 701, 550, "image exceeds right margin"},
      {100, 50, 700, 551, "image exceeds bottom margin"},
      {100, 50, 701, 551, "image exceeds right margin"},  // the right margin first
      {0, 5, 800, 0, ""},
      {0, 5, 801, 0, "image exceeds right margin"},
      {5, 0, 0, 600, ""},
      {5, 0, 0, 601, "image exceeds bottom margin"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto source = patternRaster(std::size_t(c.width) * c.height * 3, 9);
    dir.write("A.TGA", targaFile(std::uint16_t(c.width), std::uint16_t(c.height), false, source));
    dir.write("S.RSP", "\r\n" + std::to_string(c.x) + " " + std::to_string(c.y) + " A\r\n");
    const RunResult run = paste(dir, {"OUT", "800", "600", "C", "S"});
    const std::string shown = kBanner + progress(dosName(dir, "A.TGA"));
    if (!c.message.empty()) {
      EXPECT_EQ(run.exitCode, 20);
      EXPECT_EQ(run.output, shown + "Error in scriptfile line 2: " + c.message + "!\r\n");
      EXPECT_EQ(fileNames(run.files), (std::set<std::string>{"A.TGA", "S.RSP"}));
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, shown + kProgressEnd + kOk);
    std::vector<std::uint8_t> expected(800 * 600 * 3, 0);
    place(expected, 800, source, c.width, c.height, c.x, c.y, 3);
    EXPECT_EQ(loadImage(dir.path() / "OUT.TGA").raster, expected)
        << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
}

// ---------------------------------------------------------------- script

TEST(RaspasteScript, SplitsFieldsAtBlanksAndReadsEveryKindOfLineEnd) {
  struct Case {
    const char* note;
    std::string script;
    bool corner;  // Z pasted at 0, 0 as well as A at 10, 20
  };
  // MISSING does not exist, so the run would fail if a fourth field or a line after Ctrl-Z were
  // used. The Ctrl-Z literal is split in two because the hex escape would otherwise take in the 0
  // that follows.
  const std::vector<Case> cases = {
      {"runs of blanks", "10   20   A", false},
      {"a fourth field is ignored", "  10 20 A MISSING  \r\n", false},
      {"CR LF", "0 0 Z\r\n10 20 A\r\n", true},
      {"LF only", "0 0 Z\n10 20 A\n", true},
      {"CR only", "0 0 Z\r10 20 A\r", true},
      {"no line end at the end", "0 0 Z\r\n\r\n10 20 A", true},
      {"Ctrl-Z ends the script",
       "10 20 A\r\n\x1a"
       "0 0 MISSING\r\n",
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("A.TGA", targaFile(2, 2, true, bytesOf({200, 201, 202, 203})));
    dir.write("Z.TGA", targaFile(1, 1, true, bytesOf({99})));
    dir.write("S.RSP", c.script);
    const RunResult run = paste(dir, {"OUT", "40", "30", "G", "S"});
    ASSERT_EQ(run.exitCode, 0) << c.note << "\n" << run.output;
    std::vector<std::uint8_t> expected(40 * 30, 0);
    place(expected, 40, bytesOf({200, 201, 202, 203}), 2, 2, 10, 20, 1);
    if (c.corner) expected[0] = 99;
    EXPECT_EQ(loadImage(dir.path() / "OUT.TGA").raster, expected) << c.note;
  }
}

TEST(RaspasteScript, EveryErrorNamesItsLineAndLeavesNoImage) {
  struct Case {
    const char* note;
    std::string script;
    std::vector<std::string> shown;  // the source names on the progress line
    std::string message;
  };
  // The literal is split because E is a hex digit and would join the escape before it; the length
  // of 10 keeps the NUL bytes at its end.
  std::string garbage = std::string(
      "\x7f"
      "ELF\2\1\1\0\0\0",
      10);
  for (unsigned i = 0, v = 12345; i < 4000; ++i) {
    v = v * 1103515245u + 12345u;
    const char c = static_cast<char>(v >> 23);
    if (c != 26) garbage += c;  // a Ctrl-Z would end the script early
  }
  const std::vector<Case> cases = {
      {"blank lines are counted",
       "0 0 A\r\n   \r\n\r\n10\r\n",
       {"A.TGA"},
       "line 4: illegal y coordinate"},
      {"negative x", "-1 0 A\r\n", {}, "line 1: illegal x coordinate"},
      {"x beyond 32767", "32768 0 A\r\n", {}, "line 1: illegal x coordinate"},
      {"a tab is no blank", "10\t20 A\r\n", {}, "line 1: illegal x coordinate"},
      {"x before y", "X Y A\r\n", {}, "line 1: illegal x coordinate"},
      {"y beyond 32767", "0 $8000 A\r\n", {}, "line 1: illegal y coordinate"},
      {"missing source", "0 0 MISSING\r\n", {"MISSING.TGA"}, "line 1: error opening source file"},
      {"source is a directory", "\n0 0 SUB\n", {"SUB.TGA"}, "line 2: error opening source file"},
      {"header of 10 bytes",
       "0 0 SHORTHDR\r\n",
       {"SHORTHDR.TGA"},
       "line 1: error reading targa header"},
      {"image ID field",
       "0 0 IDLEN\r\n",
       {"IDLEN.TGA"},
       "line 1: Source file is no uncompressed type 2/3 targa image"},
      {"16 bits per pixel",
       "0 0 DEPTH16\r\n",
       {"DEPTH16.TGA"},
       "line 1: Source file is not greyscale (8 bit) or true color (24 bit)"},
      {"bottom-up raster",
       "0 0 BOTTOMUP\r\n",
       {"BOTTOMUP.TGA"},
       "line 1: Source file has no top-down raster"},
      {"raster shorter than its header says",
       "0 0 A\r0 2 SHORT\r",
       {"A.TGA", "SHORT.TGA"},
       "line 2: error reading from source file"},
      {"10,000 characters", std::string(10000, '7') + "\r\n", {}, "line 1: illegal x coordinate"},
      {"10,000 characters of name",
       "0 0 " + std::string(9996, 'B') + "\r\n",
       {"{LONG}"},
       "line 1: error opening source file"},
      {"binary garbage", garbage, {}, "line 1: illegal x coordinate"},
      {"line 65537",
       std::string(65535, '\n') + "0 0 A B\r\nX",
       {"A.TGA"},
       "line 65537: illegal x coordinate"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("A.TGA", targaFile(2, 2, true, bytesOf({1, 2, 3, 4})));
    fs::create_directory(dir.path() / "SUB.TGA");
    dir.write("SHORTHDR.TGA", std::string(10, '\0'));
    std::string idField = targaFile(1, 1, true, {0});
    // targaFile builds well-formed headers, so the bad ones are made by changing one header byte:
    // 0 is the length of the ID field, 16 the bits per pixel and 17 the descriptor, where 0 means
    // bottom-up.
    idField[0] = 1;
    dir.write("IDLEN.TGA", idField);
    std::string depth16 = targaFile(1, 1, false, {0, 0});
    depth16[16] = 16;
    dir.write("DEPTH16.TGA", depth16);
    std::string bottomUp = targaFile(1, 1, true, {0});
    bottomUp[17] = 0;
    dir.write("BOTTOMUP.TGA", bottomUp);
    dir.write("SHORT.TGA", targaFile(2, 3, true, bytesOf({1, 2, 3, 4, 5})));
    dir.write("S.RSP", c.script);
    const std::set<std::string> before = fileNames(dir.files());

    // For {LONG} the line is cut to 287 characters, of which the two zeros and their blanks take
    // 4, leaving 283 letters. Directory, letters and .TGA pass 255 characters, so the final cut
    // takes the extension off as well.
    std::string shown;
    for (const std::string& name : c.shown) {
      // a name too long for the script line (287 characters) is cut with it,
      // then to the longest name of 255 characters
      shown +=
          progress(name == "{LONG}" ? dosName(dir, std::string(283, 'B') + ".TGA").substr(0, 255)
                                    : dosName(dir, name));
    }
    const RunResult run = paste(dir, {"OUT", "8", "8", "G", "S"});
    EXPECT_EQ(run.exitCode, 20) << c.note;
    EXPECT_EQ(run.output, kBanner + shown + "Error in scriptfile " + c.message + "!\r\n") << c.note;
    EXPECT_EQ(fileNames(run.files), before) << c.note;
  }
}

// ---------------------------------------------------------------- break

namespace {

// Runs raspaste on a script whose only source, SLOW.TGA, is a named pipe: the
// run waits at the source until the test has done `meanwhile`, then gets a
// 2 x 2 grey image through the pipe. The keys are there from the start, or,
// as an answer, typed when the run waits for one.
RunResult pasteFromPipe(const TempDir& dir, const std::string& keys, bool answer,
                        const std::function<void(int pid)>& meanwhile) {
  // A pipe holds the run still at a known point: opening it for reading waits for a writer, and
  // reading from it waits for data.
  const fs::path pipe = dir.path() / "SLOW.TGA";
  EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  dir.write("S.RSP", "1 1 SLOW\r\n");
  RunOptions options;
  options.directory = dir.path();
  options.input = keys;
  options.timeoutSeconds = 30;
  if (answer) options.beforeInput = waitUntilReadingKeys;
  options.whileRunning = [&](int pid) {
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Opening a pipe for writing without blocking fails with ENXIO while nobody has it open for
    // reading, so success means that the run has reached its source. A blocking open would hang
    // the test if the run ended earlier.
    while ((fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;  // the run never reached the source; its output tells why
    meanwhile(pid);
    const std::string image = targaFile(2, 2, true, bytesOf({5, 6, 7, 8}));
    // The write has to take the whole image, so the run must still have the pipe open after
    // meanwhile, also when that sent a break signal.
    EXPECT_EQ(::write(fd, image.data(), image.size()), ssize_t(image.size()));
    ::close(fd);
  };
  return runProgram("raspaste", {"OUT", "4", "4", "G", "S"}, options);
}

// The keys on standard input have long been written when the run has got as
// far as the source; the pause only makes sure of it.
void letTheKeysArrive(int) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

TEST(RaspasteBreak, CtrlCOnTheKeyboardStopsTheRunAndOtherKeysAreSwallowed) {
  {
    TempDir dir;
    // Character 3 is what Ctrl-C sends on a keyboard. It waits on standard input and takes effect
    // when the run calls checkUserBreak.
    const RunResult run = pasteFromPipe(dir, "\x03", false, letTheKeysArrive);
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, kBanner + progress(dosName(dir, "SLOW.TGA")) + "Error: user break!\r\n");
    // SLOW.TGA is not listed, being a pipe and not a regular file; the image begun for OUT.TGA is
    // gone with the broken run.
    EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"});
  }
  {
    TempDir dir;
    const RunResult run = pasteFromPipe(dir, "x", false, letTheKeysArrive);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, kBanner + progress(dosName(dir, "SLOW.TGA")) + kProgressEnd + kOk);
    // Row by row of the 4 x 4 image: the 2 x 2 source at 1,1 fills the middle, 5 and 6 in the
    // second row, 7 and 8 in the third.
    EXPECT_EQ(loadImage(dir.path() / "OUT.TGA").raster,
              bytesOf({0, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0, 0, 0, 0}));
  }
}

TEST(RaspasteBreak, TheBreakSignalStopsTheRunAndLeavesNoImage) {
  TempDir dir;
  dir.write("OUT.TGA", "the old image");
  // The signal goes out once the source is open, when the new image already exists beside the old
  // one. The y is typed as an answer, after the question, so that it is not taken for an ordinary
  // key.
  const RunResult run = pasteFromPipe(dir, "y", true, [](int pid) { ::kill(pid, SIGINT); });
  EXPECT_EQ(run.exitCode, 20);
  EXPECT_EQ(run.output, kBanner + "Output file \"" + dosName(dir, "OUT.TGA") +
                            "\" already exists.\r\nOverwrite (y/n)? Y\r\n\r\n" +
                            progress(dosName(dir, "SLOW.TGA")) + "Error: user break!\r\n");
  EXPECT_EQ(fileNames(run.files), (std::set<std::string>{"OUT.TGA", "S.RSP"}));
  EXPECT_EQ(run.files.at("OUT.TGA"), "the old image");
}

TEST(RaspasteImage, AnImageThatCannotTakeItsNameAtTheEndIsRemoved) {
  TempDir dir;
  // While the run waits at its source, a directory takes the image's name.
  const RunResult run =
      pasteFromPipe(dir, "", false, [&](int) { fs::create_directory(dir.path() / "OUT.TGA"); });
  EXPECT_EQ(run.exitCode, 20);
  // No file had the name when the run started, so there is no question. The source is pasted, and
  // the failure comes from commitDestination, which runs before Ok. is written; hence the progress
  // without the Ok.
  EXPECT_EQ(run.output, kBanner + progress(dosName(dir, "SLOW.TGA")) + kProgressEnd +
                            "Error closing output file (access denied)!\r\n");
  EXPECT_EQ(fileNames(run.files), std::set<std::string>{"S.RSP"});
  EXPECT_TRUE(fs::is_directory(dir.path() / "OUT.TGA"));
}

// ---------------------------------------------------------------- other readers

TEST(RaspasteImage, AnIndependentReaderAcceptsIt) {
  fs::path identify;
  const char* path = std::getenv("PATH");
  // Walks PATH entry by entry, so that a system without the tool skips the test and does not fail
  // it. Empty entries are passed over, and the entry without a colon is the last, after which rest
  // is empty and the loop ends.
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::string entry = rest.substr(0, rest.find(':'));
    rest = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
    if (!entry.empty() && ::access((fs::path(entry) / "identify").c_str(), X_OK) == 0) {
      identify = fs::path(entry) / "identify";
      break;
    }
  }
  if (identify.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";

  TempDir dir;
  dir.write("RED.TGA", targaFile(1, 1, false, bytesOf({0, 0, 255})));
  dir.write("GREY.TGA", targaFile(1, 1, true, bytesOf({100})));
  // Pixel 6,4 is the last of the 7 x 5 image and 0,0 the first, so a reader that took the raster
  // as bottom-up or the channels in another order would report other values.
  dir.write("S.RSP", "6 4 RED\r\n0 0 GREY\r\n");
  ASSERT_EQ(paste(dir, {"OUT", "7", "5", "C", "S"}).exitCode, 0);

  RunOptions options;
  options.directory = dir.path();
  const RunResult run = runProgram(identify.string(),
                                   {"-format",
                                    "%m %w %h %[fx:int(255*p{6,4}.r)],%[fx:int(255*p{6,4}.g)] "
                                    "%[fx:int(255*p{0,0}.b)] %[fx:int(255*p{1,0}.r)]",
                                    "OUT.TGA"},
                                   options);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Red 255 and green 0 at 6,4, blue 100 at 0,0 from the grey source, and red 0 at 1,0, which no
  // source covers.
  EXPECT_EQ(run.output, "TGA 7 5 255,0 100 0");
}
