// raslabel as a process: the shapes of command line, the messages of every
// failure, the script format and its line numbers, each with the exact console
// output, the exit code and what the image holds afterwards.
#include <gtest/gtest.h>

#include <random>

#include "writer/tests/label_files.h"

namespace {

using namespace writer_test;
using testing_support::crlf;
using testing_support::RunResult;
using testing_support::TempDir;

// Compared with the console output character for character, so the wording, the column padding and
// the line ends here have to match the program's own usage text. Changing either side alone makes
// the command-line shape test fail.
const std::string kUsage = crlf(
    "Usage   RASLABEL <targafile> <x> <y> <direction> <text>\n"
    "   or   RASLABEL <targafile> @<scriptfile>\n"
    "<targafile>: name of the file that the text is be written to, the extension\n"
    "             .TGA may be omitted\n"
    "<x> and <y>: upper left coordinates of the text\n"
    "<dir>      : either R (left to right) or U (bottom up)\n"
    "             then a size 1 to 32 and K for black on white, e.g. R3 or R3K\n"
    "             and last W for UTF-8 text in the 16-pixel font, e.g. RW or R3KW\n"
    "<text>     : multiple spaces are treated as a single space, DOS' special\n"
    "             characters (e.g. <, >, |) are not allowed\n"
    "<scriptfile>: a text file containing lines of the following form:\n"
    "   <x> <y> <direction> <text>\n"
    "Empty lines are ignored. <text> may conatain ANY characters (ASCII codes 32\n"
    "to 255), multiple spaces are kept.\n");

// The default filler is 64 bytes because an 8 x 8 image at one byte per pixel has 8 * 8 = 64 of
// them. The file is then as long as its unchanged header promises, and only the altered header
// byte can be the reason for a rejection.
std::string withHeader(std::string header, const std::string& rest = std::string(64, '\x11')) {
  return header + rest;
}

// The 18 header bytes of a 8 x 8 grey image, with one byte changed.
std::string headerWith(std::size_t at, std::uint8_t value) {
  // Starting from a header the program's own encoder made leaves one difference from a valid file.
  // The index counts from 0, so 17 is the last of the 18 bytes.
  TargaBytes bytes = encodeTargaHeader(newTargaHeader(8, 8, true));
  bytes[at] = value;
  return std::string(bytes.begin(), bytes.end());
}

// A script command as drawn by the model.
struct Drawn {
  // The upper left corner of the whole text in both directions. For an upward text this is the
  // corner of the last character's cell, as the first character stands lowest.
  int x, y;
  bool upward;
  std::string text;
};

// The image is taken by value, so a caller can go on comparing with its unchanged original. Texts
// are drawn in list order and a later one covers an earlier one. Scale and ink stay at the
// defaults of drawModel, so commands with a size or K can't be modelled this way.
Image expected(Image image, const std::vector<Drawn>& texts) {
  for (const Drawn& d : texts) drawModel(image, d.x, d.y, d.upward, d.text);
  return image;
}

}  // namespace

// ---------------------------------------------------------------- command line

TEST(RaslabelCommandLine, PrintsTheUsageTextForEveryOtherShape) {
  // Four words ending in the direction give the usage text, although the same command in a script,
  // "10 20 R", is accepted as an empty text.
  const std::vector<std::vector<std::string>> shapes = {
      {},
      {"IMG"},
      {"IMG", "LABELS"},  // two words without "@"
      {"IMG", "10", "20"},
      {"IMG", "10", "20", "R"},
      {"IMG", "@LABELS", "X"},  // a script reference takes exactly two words
  };
  for (const auto& words : shapes) {
    TempDir dir;
    const std::string image = targaFile(patterned(16, 8, 1));
    dir.write("IMG.TGA", image);
    // The script exists and is valid, so the refusal can come only from the shape of the words. If
    // the extra "X" were ignored, an A would be drawn and the image comparison would fail.
    dir.write("LABELS.RSP", "0 0 R A\r\n");
    const RunResult run = label(dir, words);
    EXPECT_EQ(run.exitCode, 5) << words.size();
    EXPECT_EQ(run.output, kBanner + kUsage) << words.size();
    EXPECT_EQ(dir.read("IMG.TGA"), image);
  }
}

TEST(RaslabelCommandLine, JoinsTheTextWordsWithSingleBlanks) {
  TempDir dir;
  // Eleven characters from x = 10 end at 10 + 88 = 98, inside the width of 100. The margins
  // therefore play no part here.
  const Image image = patterned(100, 30, 1);
  dir.write("IMG.TGA", targaFile(image));
  const RunResult run = label(dir, {"IMG", "10", "20", "r", "Hello", "World"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, kBanner + kOk);
  EXPECT_EQ(dir.read("IMG.TGA"), targaFile(expected(image, {{10, 20, false, "Hello World"}})));
}

TEST(RaslabelCommandLine, ReadsTheScriptWithItsDefaultExtension) {
  TempDir dir;
  const Image image = patterned(16, 16, 3);
  dir.write("IMG.TGA", targaFile(image));
  dir.write("LABELS.RSP", "0 0 R A\r\n8 0 u B\r\n");
  // A decoy: if the extension were not added, this file would be read and a Z would appear in
  // place of the A.
  dir.write("LABELS", "0 0 R Z\r\n");  // not the script
  // The words are in lower case while the files are in upper case, so this run also depends on
  // names being found whatever their case.
  const RunResult run = label(dir, {"img", "@labels"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, kBanner + kOk);
  EXPECT_EQ(dir.read("IMG.TGA"),
            targaFile(expected(image, {{0, 0, false, "A"}, {8, 0, true, "B"}})));
}

// The image is changed in place, so its name is never cut: at 255 characters
// this one would be the other image beside it, ABCDEFGH, which must stay as
// it is while ABCDEFGH.TGA gets the text.
TEST(RaslabelCommandLine, DrawsIntoTheImageItIsNamedHoweverLongTheName) {
  TempDir dir;
  // Folders that bring the directory's DOS name to 247 characters.
  const std::size_t base = dosName(dir, "").size();
  // Both are unsigned, so a base above 247 would wrap around in the subtraction below and ask for
  // an enormous folder name. The limit also leaves at least 48 characters to fill.
  ASSERT_LT(base, 200u);
  const std::size_t room = 247 - base;  // the folders' names, each with its "\\"
  // Rounds room / 9 up, so that no part is longer than 9 characters: a name of at most 8 and its
  // separator. With room = 100, count is 108 / 9 = 12.
  const std::size_t count = (room + 8) / 9;
  std::string folder;
  for (std::size_t i = 0; i < count; ++i) {
    // Spreads the remainder over the first folders so that the parts add up to room exactly. For
    // 100 in 12 parts, four get 9 and eight get 8: 36 + 64 = 100.
    const std::size_t part = room / count + (i < room % count ? 1 : 0);
    folder += std::string(part - 1, 'D') + "/";
  }
  std::filesystem::create_directories(dir.path() / folder);
  const std::string deep = dosName(dir, folder);
  // 247 and the 8 letters of ABCDEFGH make 255, so a cut at that length would remove exactly
  // ".TGA" and hit the neighbour. At another length the test could pass without trying this.
  ASSERT_EQ(deep.size(), 247u) << deep;

  const Image image = patterned(24, 8, 1);
  dir.write(folder + "ABCDEFGH.TGA", targaFile(image));
  dir.write(folder + "ABCDEFGH", targaFile(image));
  const RunResult run = label(dir, {deep + "ABCDEFGH.TGA", "0", "0", "R", "Hi"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, kBanner + kOk);
  EXPECT_EQ(dir.read(folder + "ABCDEFGH.TGA"), targaFile(expected(image, {{0, 0, false, "Hi"}})));
  EXPECT_EQ(dir.read(folder + "ABCDEFGH"), targaFile(image)) << "the other image is untouched";
}

TEST(RaslabelCommandLine, ReportsEveryFileAndHeaderFailureExactly) {
  struct Case {
    std::vector<std::string> words;
    // Empty bytes also tell the loop below not to read the file back.
    std::string file, bytes;  // a file made for the case ("" for none)
    std::string message;      // after "Error"; "{NAME}" stands for the DOS path of NAME
  };
  const std::string good = targaFile(patterned(8, 8, 1));
  // Writing DIR.TGA/X makes DIR.TGA a folder: the name exists, so the failure expected is the one
  // of opening, not of a missing file. SHORT has 17 of the 18 header bytes. The last case sets
  // byte 17 to 40, which is 32 + 8: the top-down bit is set, yet the file is still refused, so a
  // test of that bit alone in the program would not do.
  const std::vector<Case> cases = {
      {{"NOPE", "1", "2", "R", "A"}, "", "", ": file \"{NOPE.TGA}\" does not exist"},
      {{"IMG", "@NOPE"}, "", "", ": scriptfile \"{NOPE.RSP}\" does not exist"},
      {{"DIR.TGA", "0", "0", "R", "A"}, "DIR.TGA/X", "", " opening file {DIR.TGA}"},
      {{"IMG", "@DIR"}, "DIR.RSP/X", "", " opening scriptfile {DIR.RSP}"},
      {{"SHORT", "0", "0", "R", "A"}, "SHORT.TGA", good.substr(0, 17), " reading targa header"},
      {{"T", "0", "0", "R", "A"},
       "T.TGA",
       withHeader(headerWith(2, 10)),
       ": file is no uncompressed type 2/3 targa image"},
      {{"T", "0", "0", "R", "A"},
       "T.TGA",
       withHeader(headerWith(0, 1)),
       ": file is no uncompressed type 2/3 targa image"},
      {{"T", "0", "0", "R", "A"},
       "T.TGA",
       withHeader(headerWith(16, 16)),
       ": file is not greyscale (8 bit) or true color (24 bit)"},
      {{"T", "0", "0", "R", "A"},
       "T.TGA",
       withHeader(headerWith(17, 0)),
       ": file has no top-down raster"},
      {{"T", "@S"}, "T.TGA", withHeader(headerWith(17, 40)), ": file has no top-down raster"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("IMG.TGA", good);
    if (!c.file.empty()) dir.write(c.file, c.bytes);
    // Present in each case, so that the run with "@S" gets as far as the image header. Its error
    // is expected without a script line number, because no command has been read yet.
    dir.write("S.RSP", "0 0 R A\r\n");
    std::string message = c.message;
    // The temporary directory differs from run to run, so the full path can be filled in only
    // here. One pair of braces per message is replaced.
    if (const auto open = message.find('{'); open != std::string::npos) {
      const auto close = message.find('}');
      message.replace(open, close - open + 1,
                      dosName(dir, message.substr(open + 1, close - open - 1)));
    }
    const RunResult run = label(dir, c.words);
    EXPECT_EQ(run.exitCode, 20) << c.message;
    EXPECT_EQ(run.output, kBanner + "Error" + message + "!\r\n");
    if (!c.file.empty() && !c.bytes.empty()) {
      EXPECT_EQ(dir.read(c.file), c.bytes) << c.message;
    }
    EXPECT_EQ(dir.read("IMG.TGA"), good);
  }
}

TEST(RaslabelCommandLine, ReportsACommandErrorWithoutALineNumber) {
  TempDir dir;
  const std::string image = targaFile(patterned(16, 8, 1));
  dir.write("IMG.TGA", image);
  const RunResult run = label(dir, {"IMG", "0", "0", "X", "A"});
  EXPECT_EQ(run.exitCode, 20);
  EXPECT_EQ(run.output, kBanner + "Error: illegal direction!\r\n");
  EXPECT_EQ(dir.read("IMG.TGA"), image);
}

TEST(RaslabelCommandLine, DrawsEveryByteOfATextWord) {
  std::string text;
  // The counter is an int because an 8-bit one could not exceed 255 and the loop would not end. It
  // starts at 33 to keep the blank, which separates words, out of this single word. The 223
  // characters fill the image width of 1784 exactly.
  for (int c = 33; c <= 255; ++c) text += static_cast<char>(c);
  TempDir dir;
  const Image image = patterned(static_cast<std::uint16_t>(8 * text.size()), 8, 1);
  dir.write("IMG.TGA", targaFile(image));
  const RunResult run = label(dir, {"IMG", "0", "0", "R", text});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.read("IMG.TGA"), targaFile(expected(image, {{0, 0, false, text}})));
}

// ---------------------------------------------------------------- the script

TEST(RaslabelScript, HandlesEachKindOfLine) {
  struct Case {
    std::string script;
    std::string result;  // "Ok" or the command error after "Error in scriptfile line "
    // What the image must hold even when the script fails: commands before the faulty line stay
    // drawn, nothing is taken back.
    std::vector<Drawn> drawn;
  };
  const std::vector<Case> cases = {
      {"10 20 R\r\n", "Ok", {}},
      {"10 20\r\n", "1: illegal direction", {}},
      {"10\r\n", "1: illegal y coordinate", {}},
      {"-5 20 R A\r\n", "1: illegal x coordinate", {}},
      {"10 20 RU A\r\n", "1: illegal direction", {}},
      {"10 20 R0 A\r\n", "1: illegal direction", {}},
      {"10 20 R03 A\r\n", "1: illegal direction", {}},
      {"10 20 R33 A\r\n", "1: illegal direction", {}},
      {"10 20 RK3 A\r\n", "1: illegal direction", {}},
      {"10 20 R3KK A\r\n", "1: illegal direction", {}},
      {"10 20 R-3 A\r\n", "1: illegal direction", {}},
      {"10 x R A\r\n", "1: illegal y coordinate", {}},
      {"1.5 2 R A\r\n", "1: illegal x coordinate", {}},
      {"10\t20 R A\r\n", "1: illegal x coordinate", {}},  // a tab does not separate
      {"  5  5  R  two  blanks  \r\n", "Ok", {{5, 5, false, "two  blanks"}}},
      {"$10 +$8 u AB\r\n", "Ok", {{16, 8, true, "AB"}}},
      {"   \r\n\r\n  \r\n10 20 X A\r\n", "4: illegal direction", {}},
      {"0 0 R A\r\n0 8 r B\r\n0 16 U C\r\n0 24 Q D\r\n",
       "4: illegal direction",
       {{0, 0, false, "A"}, {0, 8, false, "B"}, {0, 16, true, "C"}}},
      {"0 0 R A\n\n0 8 R B\n1 2\n",
       "4: illegal direction",
       {{0, 0, false, "A"}, {0, 8, false, "B"}}},
      {"0 0 R A\r\r0 8 R B\r1 2\r",
       "4: illegal direction",
       {{0, 0, false, "A"}, {0, 8, false, "B"}}},
      {"0 0 R A\r\n\x1a"
       "0 8 X B\r\n",
       "Ok",
       {{0, 0, false, "A"}}},                   // Ctrl-Z ends the script
      {"0 0 R A", "Ok", {{0, 0, false, "A"}}},  // no line end after the last line
      {"32767 0 R\r\n", "1: text exceeds right margin", {}},
      {"32768 0 R\r\n", "1: illegal x coordinate", {}},
      {"65536 0 R A\r\n", "1: illegal x coordinate", {}},  // not taken as 0
      {"0 $8000 R A\r\n", "1: illegal y coordinate", {}},
      {"0 99999999999 R A\r\n", "1: illegal y coordinate", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Image image = patterned(100, 40, 1);
    dir.write("IMG.TGA", targaFile(image));
    dir.write("S.RSP", c.script);
    const RunResult run = label(dir, {"IMG", "@S"});
    const bool ok = c.result == "Ok";
    EXPECT_EQ(run.exitCode, ok ? 0 : 20) << c.script;
    EXPECT_EQ(run.output, kBanner + (ok ? kOk : "Error in scriptfile line " + c.result + "!\r\n"))
        << c.script;
    EXPECT_EQ(dir.read("IMG.TGA"), targaFile(expected(image, c.drawn))) << c.script;
  }
}

TEST(RaslabelScript, KeepsTheFirst255CharactersOfALongLineAndSkipsTheRest) {
  // "0 0 R " and 249 characters of text make the 255 that are kept; the rest
  // of the line is skipped, not read as a line of its own.
  TempDir dir;
  // Exactly wide enough for the 249 kept characters; one more would exceed the right margin and
  // fail the run.
  const Image image = patterned(8 * 249, 8, 1);
  dir.write("IMG.TGA", targaFile(image));
  std::string longLine = "0 0 R ";
  for (int i = 0; i < 10000; ++i) longLine += static_cast<char>('A' + i % 26);
  // The second command overwrites the second cell of the first text, which shows that reading
  // resumes at the next line. Had the remainder been taken as a line, its letters would give an
  // illegal x coordinate.
  dir.write("S.RSP", longLine + "\r\n8 0 R #\r\n");
  const RunResult run = label(dir, {"IMG", "@S"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, kBanner + kOk);
  EXPECT_EQ(
      dir.read("IMG.TGA"),
      targaFile(expected(image, {{0, 0, false, longLine.substr(6, 249)}, {8, 0, false, "#"}})));
}

TEST(RaslabelScript, DrawsEveryByteValueInAScriptLine) {
  // Blanks between the direction and the text are skipped, so without this leading "<" the
  // character 32 that comes next would be lost.
  std::string text = "<";
  for (int c = 32; c <= 255; ++c) text += static_cast<char>(c);
  text += "  end";  // the inner blanks stay
  TempDir dir;
  const Image image = patterned(static_cast<std::uint16_t>(8 * text.size()), 8, 3);
  dir.write("IMG.TGA", targaFile(image));
  // The three blanks at the end must be dropped: the image is only as wide as the text before
  // them. The whole line has 6 + 230 + 3 = 239 characters and stays below the 255 that are kept.
  dir.write("S.RSP", "0 0 R " + text + "   \r\n");
  const RunResult run = label(dir, {"IMG", "@S"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(dir.read("IMG.TGA"), targaFile(expected(image, {{0, 0, false, text}})));
}

// "Ok. " or one of the errors a script of any bytes can give, with its line
// number handed back.
static bool isVerdict(const std::string& output, std::string& lineNumber) {
  // Stays empty for "Ok. ", which the caller takes as having no line number to check.
  lineNumber.clear();
  if (output == "Ok. \r\n") return true;
  const std::string lead = "Error in scriptfile line ";
  if (output.compare(0, lead.size(), lead) != 0) return false;
  std::size_t at = lead.size();
  while (at < output.size() && output[at] >= '0' && output[at] <= '9') lineNumber += output[at++];
  if (lineNumber.empty()) return false;
  const std::string message = output.substr(at);
  // The remainder has to match one message to its very end, so extra output is refused as well. A
  // new kind of command error must be added to this list, or the garbage test may fail on it.
  for (const char* known : {"illegal x coordinate", "illegal y coordinate", "illegal direction",
                            "text exceeds right margin", "text exceeds bottom margin"}) {
    if (message == ": " + std::string(known) + "!\r\n") return true;
  }
  return false;
}

TEST(RaslabelScript, ReadsBinaryGarbageWithoutCrashing) {
  // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
  std::mt19937 random(8);
  for (int round = 0; round < 20; ++round) {
    std::string garbage;
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>(random() % 256);
    // This line is valid and fits the 64 x 64 image, so in odd rounds something is drawn before
    // the garbage is met.
    if (round % 2 == 1) garbage = "1 1 R ok\r\n" + garbage;  // some start with a good line
    TempDir dir;
    const Image image = patterned(64, 64, 1);
    const std::string before = targaFile(image);
    dir.write("IMG.TGA", before);
    dir.write("S.RSP", garbage);
    const RunResult run = label(dir, {"IMG", "@S"});
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 20) << round;
    ASSERT_EQ(run.output.substr(0, kBanner.size()), kBanner);
    const std::string rest = run.output.substr(kBanner.size());
    std::string lineNumber;
    ASSERT_TRUE(isVerdict(rest, lineNumber)) << rest;
    EXPECT_EQ(run.exitCode == 0, rest == kOk);
    if (!lineNumber.empty()) {
      // The line number counts CR LF, CR and LF endings up to the Ctrl-Z.
      const std::string read = garbage.substr(0, garbage.find('\x1a'));
      std::size_t lines = 0;
      for (std::size_t i = 0; i < read.size(); ++i) {
        // A CR followed by LF is passed over and the pair counted at its LF: "a\r\nb\rc\n" gives
        // 3.
        if (read[i] == '\n' || (read[i] == '\r' && (i + 1 >= read.size() || read[i + 1] != '\n'))) {
          ++lines;
        }
      }
      // One more than the endings, since the last line may have none. It is only an upper bound,
      // as the test doesn't work out which line fails first.
      EXPECT_LE(std::stoul(lineNumber), lines + 1) << round;
    }
    // Only the size is compared: a line of the script may have drawn validly, but writing in place
    // must not lengthen or shorten the file.
    EXPECT_EQ(dir.read("IMG.TGA").size(), before.size());
  }
}
