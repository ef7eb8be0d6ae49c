// raszoom as a process: the command line, the report, the source checks, the
// overwrite question and the break, each with its exact console output, exit
// code and the files left behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "scaler/tests/scaler_files.h"

namespace {

using namespace scaler_test;
using testing_support::crlf;
using testing_support::RunResult;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The runs below without /Q open with this text, refused ones included, so their expected output
// is this banner plus the rest. Quiet runs print none of it.
const std::string kBanner =
    "\r\nRASZOOM 1.3f  Targa image scaler: box filter, exact overlap weights\r\n\r\n";
const std::string kUsage = crlf(
    "Usage   RASZOOM [/Q] <1 or more operations> <source> <destination>\n"
    "The positions of the parameters do not matter, except that <source> must be\n"
    "specified before <destination>. They MUST NOT be the same file. The extension\n"
    ".TGA can be omitted. /Q = quiet (display percentage only).\n"
    "The following operations are possible: X/n, X*n, Y/n, Y*n where n is an integer\n"
    "(1, 2, 3, ...). For example, X*3 X/2 means to scale the width by 1.5.\n");
// Wipes the progress line: back to the left edge, 78 blanks over what stood there, and back again
// for whatever is printed next. 78 blanks stay short of the 80 columns of a usual terminal, so the
// wipe does not wrap onto a second line.
const std::string kProgressEnd = "\r" + std::string(78, ' ') + "\r";

// A 5 x 2 grey image.
const Image kSmall{5, 2, 1, {10, 20, 30, 40, 50, 0, 255, 0, 255, 9}};

// The progress line of a source of `height` rows.
std::string progress(int height) {
  // Models what a terminal receives: one field for every tenth row from row 0 on, each led by a
  // carriage return so that it overwrites the one before. Rows after the last multiple of ten add
  // nothing, which is why the line need not end at 100%.
  std::string text;
  for (int r = 0; r < height; r += 10) {
    // Rounds 100 * r / (height - 1) to the nearest integer by adding half the divisor, with
    // everything doubled to stay whole. For 100 rows, r = 90 gives (18000 + 99) / 198 = 91. A
    // height of 1 would divide by zero and counts as 100.
    const int percent = height > 1 ? (r * 200 + (height - 1)) / (2 * (height - 1)) : 100;
    char field[16];
    std::snprintf(field, sizeof field, "\r%4d%% ", percent);
    text += field;
  }
  return text;
}

std::string fileNames(const RunResult& run) {
  // A blank follows each name, the last one too, so expected lists also end in a blank. Comparing
  // the whole string catches a leftover working file as well as a missing one. Subdirectories do
  // not appear: the test with a directory named OUT.TGA expects IN.TGA alone.
  std::string names;
  for (const auto& [name, bytes] : run.files) names += name + " ";
  return names;
}

}  // namespace

// ---------------------------------------------------------------- command line

TEST(RaszoomCommandLine, RefusesEveryFaultyCommandLineWithItsMessage) {
  struct Case {
    std::vector<std::string> words;
    std::string output;  // after the banner; "{name}" stands for the DOS path of name
  };
  const std::string usage = kUsage;
  // Without an operation the usage text is the answer, but only when /Q is absent: "/q MISSING
  // OUT" gets as far as looking for the source. Repeating an operation is refused even with the
  // same n, as Y*2 twice shows. "in.tga" and "In" count as the same file because names are
  // compared in upper case and with the default extension added.
  const std::vector<Case> cases = {
      {{"IN", "OUT"}, usage},
      {{"X*2", "IN", "OUT", "/?"}, usage},
      {{"-?", "IN", "OUT"}, usage},
      {{"IN", "?", "OUT"}, usage},
      {{"X*0", "IN", "OUT"}, "Error: Illegal integer value!\r\n"},
      {{"X*256", "IN", "OUT"}, "Error: Illegal integer value!\r\n"},
      {{"X*", "IN", "OUT"}, "Error: Illegal integer value!\r\n"},
      {{"x*2a", "IN", "OUT"}, "Error: Illegal integer value!\r\n"},
      {{"Y/-1", "IN", "OUT"}, "Error: Illegal integer value!\r\n"},
      {{"X*2", "x*3", "IN", "OUT"}, "Error: X*n specified more than once!\r\n"},
      {{"Y*2", "IN", "Y*2", "OUT"}, "Error: Y*n specified more than once!\r\n"},
      {{"X/2", "IN", "OUT", "X/2"}, "Error: X/n specified more than once!\r\n"},
      {{"y/2", "Y/3", "IN", "OUT"}, "Error: Y/n specified more than once!\r\n"},
      {{"z*2", "IN", "OUT"}, "Error: Can't process \"Z*2\"!\r\n"},
      {{"IN", "a/b", "OUT"}, "Error: Can't process \"A/B\"!\r\n"},
      {{"IN", "OUT", "THIRD"}, "Error: More than 2 file names specified!\r\n"},
      {{"X*2", "/Q", "IN"}, "RASZOOM: Error: Input and output files must be specified!\r\n"},
      {{"X*2", "Y*2", "IN"}, "Error: Input and output files must be specified!\r\n"},
      {{"in.tga", "X/2", "In"}, "Error: Input and output files must be different!\r\n"},
      {{"MISSING", "OUT", "X/2"}, "Error: Input file \"{MISSING.TGA}\" does not exist!\r\n"},
      {{"/q", "MISSING", "OUT"},
       "RASZOOM: Error: Input file \"{MISSING.TGA}\" does not exist!\r\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", targaFile(kSmall));
    std::string expected = c.output;
    // The full DOS path depends on the temporary directory, which exists only inside this loop, so
    // the placeholder is filled in here. close - open + 1 covers the name with both braces, close
    // - open - 1 the name alone.
    if (const auto open = expected.find('{'); open != std::string::npos) {
      const auto close = expected.find('}');
      expected.replace(open, close - open + 1,
                       dosName(dir, expected.substr(open + 1, close - open - 1)));
    }
    // rfind with position 0 can match only at the start, so this is a prefix test. Output that
    // begins with "RASZOOM: " belongs to a quiet run and gets no banner.
    if (expected.rfind("RASZOOM: ", 0) != 0) expected = kBanner + expected;
    const RunResult run = zoom(dir, c.words);
    EXPECT_EQ(run.exitCode, 20) << c.words[0];
    EXPECT_EQ(run.output, expected);
    // A refused command line must not leave even an empty destination behind.
    EXPECT_EQ(fileNames(run), "IN.TGA ") << c.output;
  }
}

TEST(RaszoomCommandLine, ReportsTheReducedRatiosAndTheCompletedNames) {
  struct Case {
    std::vector<std::string> words;
    std::string width, height, dest;  // the ratios as reported, the destination's name
    std::uint16_t outWidth, outHeight;
  };
  // Sizes follow (length * mul - 1) / div + 1 from the 5 x 2 source: X*3 X/2 gives (15 - 1) / 2 +
  // 1 = 8 columns, and Y/3 gives (2 - 1) / 3 + 1 = 1 row. $10 is hexadecimal, so X*$10 with X/8 is
  // 16/8 = 2. The ratio 2/32 = 0.0625 is reported rounded up as 0.063. The trailing dot in "out."
  // keeps .TGA from being added.
  const std::vector<Case> cases = {
      {{"X*3", "x/2", "in", "out"}, "1.500", "1.000", "OUT.TGA", 8, 2},
      {{"in", "X*4", "X/2", "stamp.tgs"}, "2.000", "1.000", "STAMP.TGS", 10, 2},
      {{"Y/3", "in", "out."}, "1.000", "0.333", "OUT.", 5, 1},
      {{"in.tga", "out", "X*$10", "Y*2", "Y/4", "X/8"}, "2.000", "0.500", "OUT.TGA", 10, 1},
      {{"Y*2", "X/16", "Y/32", "in", "out"}, "0.063", "0.063", "OUT.TGA", 1, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", targaFile(kSmall));
    const RunResult run = zoom(dir, c.words);
    const std::string source = dosName(dir, "IN.TGA");
    const std::string dest = dosName(dir, c.dest);
    // The source is grey, so a destination row takes one byte per pixel.
    const std::uint32_t rowBytes = c.outWidth;
    // These images are so small that one line buffer per destination row is expected. The 8 x 2
    // result must be reported as 2 line buffers, 16 bytes.
    const std::uint32_t buffers = c.outHeight;
    EXPECT_EQ(run.exitCode, 0) << c.dest;
    EXPECT_EQ(run.output, kBanner + " scaling width by " + c.width + "\r\n" + "scaling height by " +
                              c.height + "\r\n" + "   input filename " + source + "\r\n" +
                              "  output filename " + dest + "\r\n" + "Using " +
                              std::to_string(buffers) + " line buffers, " +
                              std::to_string(buffers * rowBytes) + " bytes.\r\n" + "Scaling " +
                              source + " => " + dest + "\r\nOk. \r\n");
    // This has to be an ASSERT: the at() below would throw if the destination were missing.
    ASSERT_EQ(fileNames(run), "IN.TGA " + c.dest + " ");
    const Image out = imageOf(run.files.at(c.dest));
    EXPECT_EQ(out.width, c.outWidth);
    EXPECT_EQ(out.height, c.outHeight);
  }
}

TEST(RaszoomCommandLine, QuietModeShowsTheShortNamesAndThePercentageOnly) {
  TempDir dir;
  dir.write("IN.TGA", targaFile(kSmall));
  // X*1 and Y*1 change no size but must be accepted beside X/2 and Y/2, since X*n and X/n are
  // separate operations.
  const RunResult run = zoom(dir, {"/Q", "IN", "OUT.TGS", "X*1", "Y*1", "X/2", "Y/2"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "Scaling IN.TGA => OUT.TGS\r\n");
  // Each destination pixel is the truncated mean of the source pixels it covers: 285 / 4 = 71, 325
  // / 4 = 81 and 59 / 2 = 29. The fifth source column has no partner, so the last pixel divides by
  // 2 and not by 4; dividing by 4 would darken the right edge.
  EXPECT_EQ(imageOf(run.files.at("OUT.TGS")).raster,
            (Bytes{(10 + 20 + 0 + 255) / 4, (30 + 40 + 0 + 255) / 4, (50 + 9) / 2}));
}

TEST(RaszoomCommandLine, TheProgressLineCountsRowsInTensUpToTheLastRowOnATerminalOnly) {
  // 101 rows end at 100, 100 rows at 91, a single row shows 100 at once. In a
  // file or a pipe the "Scaling" line stands alone (the runs above).
  for (const std::uint16_t height : {101, 100, 1}) {
    TempDir dir;
    dir.write("IN.TGA", targaFile(Image{1, height, 1, Bytes(height, 7)}));
    // The program must see a terminal here, because with its output in a pipe it leaves the
    // percentages out.
    testing_support::TerminalRun terminal("raszoom", {"/Q", "IN", "OUT", "Y*1"}, dir.path());
    EXPECT_EQ(terminal.finish(), 0);
    EXPECT_NE(terminal.output().find("Scaling IN.TGA => OUT.TGA"), std::string::npos);
    EXPECT_TRUE(terminal.output().ends_with(progress(height) + kProgressEnd)) << height;
  }
  // Checks the model itself, so that a mistake in progress() cannot go unnoticed by matching the
  // same mistake in the program. The last field is 7 characters long: the carriage return, four
  // for the number, the percent sign and a blank.
  EXPECT_EQ(progress(101).substr(progress(101).size() - 7), "\r 100% ");
  EXPECT_EQ(progress(100).substr(progress(100).size() - 7), "\r  91% ");
}

// ---------------------------------------------------------------- source checks

namespace {

// A valid file of the given size and depth with one header byte changed.
std::string sourceFile(std::uint16_t width, std::uint16_t height, bool grey, int at = -1,
                       std::uint8_t value = 0) {
  const int bpp = grey ? 1 : 3;
  std::string file =
      targaFile(Image{width, height, bpp, Bytes(std::size_t{width} * height * bpp, 99)});
  // The header stands at the start of the file, so a header offset is also a file offset. The
  // default of -1 leaves the file valid.
  if (at >= 0) file[at] = static_cast<char>(value);
  return file;
}

}  // namespace

TEST(RaszoomSourceChecks, RefusesDamagedAndUnsuitableSourcesAndLeavesNoOutput) {
  struct Case {
    std::string note;
    std::string file;
    std::vector<std::string> operations;
    // Starts with "Error" itself because the text after that word varies: some messages go on with
    // a colon, others directly, as in "Error reading targa header!".
    std::string message;
  };
  const std::string colour = sourceFile(4, 3, false);
  // The header promises 4000 * 65535 * 3 bytes, about 786 million, so only the header is encoded
  // and no such raster is ever built.
  const TargaBytes huge = encodeTargaHeader(newTargaHeader(4000, 65535, false));
  const std::string hugeHeader(huge.begin(), huge.end());
  // Apart from the cases that are about size, each file differs from a valid one in a single
  // header byte: 0 is the ID length, 1 the colour map type, 2 the image type, 16 the depth and 17
  // the descriptor with the row order. The output limits are passed by 32768 * 2 = 65536 columns
  // and 258 * 255 = 65790 rows. The huge header is shrunk by 255 both ways, which keeps its output
  // within the limits and leaves the file size as the fault. Extra bytes after the raster are
  // refused like missing ones.
  const std::vector<Case> cases = {
      {"17 bytes", colour.substr(0, 17), {}, "Error reading targa header!"},
      {"image ID",
       sourceFile(4, 3, false, 0, 1),
       {},
       "Error: Input file is no uncompressed type 2/3 targa image!"},
      {"colour map",
       sourceFile(4, 3, false, 1, 1),
       {},
       "Error: Input file is no uncompressed type 2/3 targa image!"},
      {"run-length",
       sourceFile(4, 3, false, 2, 10),
       {},
       "Error: Input file is no uncompressed type 2/3 targa image!"},
      {"depth 16",
       sourceFile(4, 3, false, 16, 16),
       {},
       "Error: Input file is not greyscale (8 bit) or true color (24 bit)!"},
      {"bottom up",
       sourceFile(4, 3, false, 17, 0),
       {},
       "Error: Input file has no top down raster!"},
      {"width 0", sourceFile(0, 3, true), {}, "Error: Input file has a width or height of 0!"},
      {"height 0",
       sourceFile(4, 0, true),
       {"Y*255"},
       "Error: Input file has a width or height of 0!"},
      {"32768 doubled",
       sourceFile(32768, 1, true),
       {"X*2"},
       "Error: Output file width too large, use RASGROW!"},
      {"too tall",
       sourceFile(1, 258, true),
       {"Y*255"},
       "Error: Output file height too large (more than 65535 rows)!"},
      {"huge header",
       hugeHeader + "abc",
       {"X/255", "Y/255"},
       "Error: Input file has wrong file size (premature EOF?)!"},
      {"one byte short",
       colour.substr(0, colour.size() - 1),
       {},
       "Error: Input file has wrong file size (premature EOF?)!"},
      {"footer",
       colour + "TRUEVISION-XFILE.",
       {},
       "Error: Input file has wrong file size (premature EOF?)!"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", c.file);
    std::vector<std::string> words = {"/Q", "IN", "OUT"};
    words.insert(words.end(), c.operations.begin(), c.operations.end());
    const RunResult run = zoom(dir, words);
    EXPECT_EQ(run.exitCode, 20) << c.note;
    EXPECT_EQ(run.output, "RASZOOM: " + c.message + "\r\n") << c.note;
    EXPECT_EQ(fileNames(run), "IN.TGA ") << c.note;
  }
}

TEST(RaszoomSourceChecks, TheLimitsThemselvesAreAccepted) {
  // The counterparts of the refusals above: 65535 columns unchanged, 32767 * 2 = 65534 columns,
  // and 257 * 255 = 65535 rows, the largest height allowed. One more source column or row in the
  // doubled and the 255-fold case would be refused.
  for (const auto& [width, height, operations] :
       std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::string>>>{
           {65535, 1, {"X*1"}}, {32767, 2, {"X*2"}}, {6000, 4, {"X/8"}}, {1, 257, {"Y*255"}}}) {
    TempDir dir;
    dir.write("IN.TGA", sourceFile(width, height, true));
    std::vector<std::string> words = {"/Q", "IN", "OUT"};
    words.insert(words.end(), operations.begin(), operations.end());
    const RunResult run = zoom(dir, words);
    EXPECT_EQ(run.exitCode, 0) << width << " " << run.output.substr(0, 200);
  }
}

TEST(RaszoomSourceChecks, ADestinationThatCannotBeMadeIsAnError) {
  {
    TempDir dir;
    dir.write("IN.TGA", sourceFile(4, 3, true));
    // The backslash is the DOS path separator, so this names a file in a directory that does not
    // exist. The working file cannot be created there, and the run ends before the "Scaling" line.
    const RunResult run = zoom(dir, {"/Q", "IN", "NODIR\\OUT"});
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, "RASZOOM: Error opening output file (path not found)!\r\n");
    EXPECT_EQ(fileNames(run), "IN.TGA ");
  }
  {
    // A directory in the destination's place stays what it was.
    TempDir dir;
    dir.write("IN.TGA", sourceFile(4, 3, true));
    fs::create_directory(dir.path() / "OUT.TGA");
    // The directory counts as an existing destination, so the question comes first and needs its
    // "y". The image is built in a file of its own, so the failure shows only at the final
    // renaming, after the "Scaling" line.
    const RunResult run = zoom(dir, {"/Q", "IN", "OUT"}, "y");
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, "Output file \"" + dosName(dir, "OUT.TGA") +
                              "\" already exists.\r\nOverwrite (y/n)? Y\r\n\r\n" +
                              "Scaling IN.TGA => OUT.TGA\r\n" +
                              "RASZOOM: Error renaming output file (access denied)!\r\n");
    EXPECT_TRUE(fs::is_directory(dir.path() / "OUT.TGA"));
    EXPECT_EQ(fileNames(run), "IN.TGA ");
  }
}

// ---------------------------------------------------------------- overwrite

TEST(RaszoomOverwrite, AsksFirstAndReplacesTheOldFileOnlyByACompleteImage) {
  struct Case {
    std::string input;
    std::string source;  // contents of IN.TGA
    std::string afterQuestion;
    bool replaced;
  };
  const std::string good = targaFile(kSmall);
  const std::string scaling = "Scaling IN.TGA => OUT.TGA\r\n";
  // The third and fourth cases end right after the echoed N, with no error message but still with
  // exit code 20. In the last case the user agrees, but the source is one byte short: consent
  // alone must not cost the old file.
  const std::vector<Case> cases = {
      {"y", good, "Y\r\n\r\n" + scaling, true},
      {"x\x1b[AY", good, "Y\r\n\r\n" + scaling, true},  // other keys are ignored
      {"n", good, "N\r\n", false},
      {"", good, "N\r\n", false},  // the end of the input answers no
      {"y", good.substr(0, good.size() - 1),
       "Y\r\n\r\nRASZOOM: Error: Input file has wrong file size (premature EOF?)!\r\n", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", c.source);
    dir.write("OUT.TGA", "the old stamp");
    const RunResult run = zoom(dir, {"/Q", "IN", "OUT"}, c.input);
    EXPECT_EQ(run.exitCode, c.replaced ? 0 : 20) << c.afterQuestion;
    EXPECT_EQ(run.output, "Output file \"" + dosName(dir, "OUT.TGA") +
                              "\" already exists.\r\nOverwrite (y/n)? " + c.afterQuestion);
    ASSERT_EQ(fileNames(run), "IN.TGA OUT.TGA ");
    if (c.replaced) {
      // Without operations the scale is 1/1 on both axes, so the result must equal the source byte
      // for byte, header included.
      EXPECT_EQ(run.files.at("OUT.TGA"), good);
    } else {
      EXPECT_EQ(run.files.at("OUT.TGA"), "the old stamp") << c.afterQuestion;
    }
  }
}

// ---------------------------------------------------------------- break

TEST(RaszoomBreak, CtrlCOnTheKeyboardStopsTheRunAndOtherKeysDoNot) {
  const Image image{2000, 300, 1, Bytes(2000 * 300, 50)};
  {
    TempDir dir;
    dir.write("IN.TGA", targaFile(image));
    // Character 3 is what Ctrl-C delivers as a key. It is waiting before the run starts, yet the
    // break is expected only after the "Scaling" line.
    const RunResult run = zoom(dir, {"/Q", "IN", "OUT", "X/2"}, "\x03");
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, "Scaling IN.TGA => OUT.TGA\r\nRASZOOM: Error: user break!\r\n");
    EXPECT_EQ(fileNames(run), "IN.TGA ");
  }
  {
    TempDir dir;
    dir.write("IN.TGA", targaFile(image));
    // Two letters and the escape sequence of a cursor key: they must be dropped without ending the
    // run or showing up in the output.
    const RunResult run = zoom(dir, {"/Q", "IN", "OUT", "X/2"}, "ab\x1b[A");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Scaling IN.TGA => OUT.TGA\r\n");
    EXPECT_EQ(fileNames(run), "IN.TGA OUT.TGA ");
  }
}

TEST(RaszoomBreak, SignalsDuringALargeRunLeaveNoDestinationAndKeepAnOldOne) {
  // 257 rows enlarged 255 times: 65535 rows of 4095 bytes, far more than the
  // run can write before the signal lands.
  const Image image{4095, 257, 1, Bytes(4095 * 257, 200)};
  struct Case {
    int signal;
    bool oldDestination;
    std::string ending;  // of the output
  };
  const std::vector<Case> cases = {
      {SIGINT, false, "OUT.TGA\r\nRASZOOM: Error: user break!\r\n"},
      {SIGINT, true, "OUT.TGA\r\nRASZOOM: Error: user break!\r\n"},
      {SIGTERM, false, ""},  // ended by the platform, without a message
      {SIGHUP, true, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", targaFile(image));
    if (c.oldDestination) dir.write("OUT.TGA", "the old stamp");
    testing_support::RunOptions options;
    options.directory = dir.path();
    // The question is asked only when a destination exists, so only then is an answer supplied.
    options.input = c.oldDestination ? "y" : "";
    // Once the destination is being built, the run is under way.
    bool building = false;
    options.whileRunning = [&](int pid) {
      // The deadline keeps the test from hanging if the working file never appears. The signal is
      // sent even then, and the check of building after the run reports the failure.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!building && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
          const std::string name = entry.path().filename().string();
          // Any name besides source and destination must be the working file. Once seen it stays
          // seen, because the flag is only ever turned on.
          building = building || (name != "IN.TGA" && name != "OUT.TGA");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ::kill(pid, c.signal);
    };
    const RunResult run =
        testing_support::runProgram("raszoom", {"/Q", "IN", "OUT", "Y*255"}, options);
    EXPECT_TRUE(building) << c.signal << run.output.substr(0, 300);
    EXPECT_EQ(run.exitCode, 20) << c.signal;
    // Only the end is compared, as the runs with an old destination print the overwrite question
    // first. An empty ending matches any output, so for SIGTERM and SIGHUP the exit code and the
    // files are what is tested.
    EXPECT_TRUE(run.output.ends_with(c.ending)) << c.signal << run.output.substr(0, 300);
    if (c.oldDestination) {
      ASSERT_EQ(fileNames(run), "IN.TGA OUT.TGA ") << c.signal;
      EXPECT_EQ(run.files.at("OUT.TGA"), "the old stamp");
    } else {
      EXPECT_EQ(fileNames(run), "IN.TGA ") << c.signal;
    }
  }
}

// ---------------------------------------------------------------- faults

TEST(RaszoomFaults, ADiskFullWhileTheRowCacheIsWrittenKeepsTheOldDestination) {
  // 40 rows of 4095 grey pixels scaled to 60: the cache holds 16 rows (one
  // write block), so the header is write 1 and the rows leave in writes 2 to 5,
  // the first after source row 11, the third after source row 32.
  const Image image{4095, 40, 1, Bytes(4095 * 40, 77)};
  struct Case {
    // Names the operation, which one of its calls fails, the error it fails with, and the file
    // concerned, here the working file and not OUT.TGA.
    const char* fault;
  };
  // The 60 rows leave as three blocks of 16 and a last one of 12. Write 2 fails on the first
  // block, with no row stored yet; write 4 fails on the third, when 32 rows are already in the
  // working file.
  const Case cases[] = {
      {"write:2:ENOSPC:OUT.TA$"},
      {"write:4:ENOSPC:OUT.TA$"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IN.TGA", targaFile(image));
    dir.write("OUT.TGA", "the old stamp");
    testing_support::RunOptions options;
    options.directory = dir.path();
    options.input = "y";
    options.environment["RAS_FAULT"] = c.fault;
    const RunResult run =
        testing_support::runProgram("raszoom", {"/Q", "IN", "OUT", "Y*3", "Y/2"}, options);
    EXPECT_EQ(run.exitCode, 20) << c.fault;
    // No percentage or wipe appears between the "Scaling" line and the error, because the output
    // is not a terminal.
    EXPECT_EQ(run.output, "Output file \"" + dosName(dir, "OUT.TGA") +
                              "\" already exists.\r\nOverwrite (y/n)? Y\r\n\r\n"
                              "Scaling IN.TGA => OUT.TGA\r\n" +
                              "RASZOOM: Error writing output file (disk full)!\r\n")
        << c.fault;
    // The list also proves that the partly written working file was removed, whichever write
    // failed.
    ASSERT_EQ(fileNames(run), "IN.TGA OUT.TGA ") << c.fault;
    EXPECT_EQ(run.files.at("OUT.TGA"), "the old stamp") << c.fault;
  }
}
