// The JPEG front ends as processes: DJPEG's Targa images against libjpeg-turbo's
// own djpeg, CJPEG's JPEG files against its cjpeg, and what each does with
// input it cannot use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/tests/photo.h"
#include "tests/support/exif_segment.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::crlf;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// The reference tools go by absolute path, while the programs under test are passed to run by bare
// name, so a trace shows at once which side ran.
const char* const kDjpeg = "/usr/bin/djpeg";
const char* const kCjpeg = "/usr/bin/cjpeg";

// Runs a program inside the test's own directory, so that the words and the expected messages can
// name files without a path. It sets no RAS_FAULT; the tests that need a fault fill in RunOptions
// and call runProgram themselves.
RunResult run(const TempDir& dir, const std::string& program,
              const std::vector<std::string>& words) {
  RunOptions options;
  options.directory = dir.path();
  return runProgram(program, words, options);
}

// The expected text with each "@" turned into the host path of the test's
// directory and a "/": rasdjpeg names a photograph by its host path.
std::string inDir(const TempDir& dir, std::string text) {
  const std::string path = dir.path().string() + "/";
  for (std::size_t at = 0; (at = text.find('@', at)) != std::string::npos; at += path.size()) {
    text.replace(at, 1, path);
  }
  return text;
}

// A failed ASSERT leaves only the function it stands in: if the photograph cannot be written, the
// test is marked as failed but its body goes on after this call. ASSERT also needs a function
// returning void, which is why the helper hands nothing back.
void makePhoto(const TempDir& dir, const std::string& name, const photos::PhotoRecipe& recipe) {
  std::string error;
  ASSERT_TRUE(photos::writePhoto(dir.path() / name, recipe, &error)) << error;
}

// A macro and not a function because GTEST_SKIP returns from the function it is expanded in:
// inside a helper it would leave the helper and the test would run on without the tools. It
// belongs at the top of a test, before anything is made or run.
#define REQUIRE_LIBJPEG_TOOLS()                                                            \
  if (!fs::exists(kDjpeg) || !fs::exists(kCjpeg)) {                                        \
    GTEST_SKIP() << "libjpeg-turbo-progs is not installed (scripts/setup.sh installs it)"; \
  }

struct DecodeCase {
  const char* note;
  photos::PhotoRecipe recipe;
};

// Each case is the same base recipe with a few fields changed, so a failure points at the one
// property that its note names.
std::vector<DecodeCase> decodeCases() {
  using photos::Coding;
  using photos::Colour;
  std::vector<DecodeCase> cases;
  // The seed is taken before the case is appended, so the first case gets 1, the second 2 and so
  // on. A case put in the middle therefore changes the pictures of all cases after it.
  auto add = [&](const char* note, auto change) {
    photos::PhotoRecipe recipe;
    // 333 is 41 blocks of 8 and 5 pixels over, 217 is 27 blocks and 1 row over. With 4:2:0 the
    // units are 16 wide and high, leaving 13 columns and 9 rows, so partial blocks occur at both
    // edges either way.
    recipe.width = 333;  // not a multiple of the block size
    recipe.height = 217;
    recipe.seed = static_cast<unsigned>(cases.size() + 1);
    // Runs after the defaults are set, so a case can replace the size as well; the portrait and
    // one pixel cases rely on this.
    change(recipe);
    cases.push_back({note, recipe});
  };
  add("baseline 4:2:0", [](auto&) {});
  add("baseline 4:4:4 with restart markers", [](auto& s) {
    s.lumaSampling = 1;
    s.restartRows = 1;
  });
  add("extended (16-bit tables)", [](auto& s) { s.coding = Coding::extended; });
  add("progressive", [](auto& s) { s.coding = Coding::progressive; });
  add("arithmetic", [](auto& s) { s.coding = Coding::arithmetic; });
  add("grey", [](auto& s) { s.colour = Colour::grey; });
  add("grey progressive", [](auto& s) {
    s.colour = Colour::grey;
    s.coding = Coding::progressive;
  });
  // The reference djpeg does not turn a picture by its Exif tag, so this comparison holds only for
  // a photograph that needs no turning. The case leaves the recipe's orientation alone; turned
  // photographs have tests of their own below.
  add("Exif and comment segments, portrait", [](auto& s) {
    s.exif = true;
    s.comment = "a comment segment";
    s.width = 217;
    s.height = 333;
  });
  // The smallest picture there is: all but one pixel of the coded block is padding and must not
  // reach the image.
  add("one pixel", [](auto& s) {
    s.width = 1;
    s.height = 1;
  });
  return cases;
}

// Both programs decode the same photograph and the two files must agree byte for byte, header
// included, so a difference in a header field fails here as much as a wrong pixel.
TEST(Djpeg, WritesTheTargaImageLibjpegTurbosDjpegWrites) {
  REQUIRE_LIBJPEG_TOOLS();
  for (const DecodeCase& c : decodeCases()) {
    for (const bool grey : {false, true}) {
      SCOPED_TRACE(std::string(c.note) + (grey ? ", -gr" : ""));
      // A fresh directory for each round, so that a PHOTO.TGA of the round before cannot pass for
      // the result of this one.
      TempDir dir;
      makePhoto(dir, "PHOTO.JPG", c.recipe);
      std::vector<std::string> ours{"-t", "PHOTO.JPG"}, theirs{"-targa", "-outfile", "REF.TGA"};
      if (grey) {
        // Inserted after the first word, which gives -t -gr PHOTO.JPG with the file name still
        // last.
        ours.insert(ours.begin() + 1, "-gr");
        theirs.push_back("-grayscale");
      }
      // Appended after the optional switch because djpeg expects its switches before the input
      // file.
      theirs.push_back("PHOTO.JPG");
      const RunResult result = run(dir, "rasdjpeg", ours);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.output, "");
      ASSERT_EQ(run(dir, kDjpeg, theirs).exitCode, 0);
      ASSERT_TRUE(dir.exists("PHOTO.TGA"));
      // EXPECT_TRUE around the comparison reports a mismatch without printing two whole binary
      // images, as EXPECT_EQ would.
      EXPECT_TRUE(dir.read("PHOTO.TGA") == dir.read("REF.TGA"));
      // libjpeg-turbo's encoder takes what we write.
      EXPECT_EQ(run(dir, kCjpeg, {"-targa", "-outfile", "/dev/null", "PHOTO.TGA"}).exitCode, 0);
    }
  }
}

// With -scale M/8 the image is libjpeg-turbo's own at that scale, for every
// kind of photograph, the partial blocks at the edges included.
TEST(Djpeg, DecodesAtTheScaleAskedAsLibjpegTurbosDjpegDoes) {
  REQUIRE_LIBJPEG_TOOLS();
  // The progressive ones at 1/8, where only the scans that complete the image
  // are read.
  const int scales[] = {1, 2, 3, 1, 7, 5, 1, 4, 1};
  const std::vector<DecodeCase> cases = decodeCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string scale = std::to_string(scales[i % std::size(scales)]) + "/8";
    SCOPED_TRACE(std::string(cases[i].note) + " at " + scale);
    TempDir dir;
    makePhoto(dir, "PHOTO.JPG", cases[i].recipe);
    const RunResult result = run(dir, "rasdjpeg", {"-t", "-scale", scale, "PHOTO.JPG"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ASSERT_EQ(
        run(dir, kDjpeg, {"-targa", "-scale", scale, "-outfile", "REF.TGA", "PHOTO.JPG"}).exitCode,
        0);
    ASSERT_TRUE(dir.exists("PHOTO.TGA"));
    EXPECT_TRUE(dir.read("PHOTO.TGA") == dir.read("REF.TGA"));
  }
}

// An asymmetric grey picture of flat 8 x 8 blocks, which JPEG at quality 100
// keeps exactly: stored as each orientation asks (with the tag in either byte
// order), it must come out as the upright picture, pixel for pixel.
TEST(Djpeg, TurnsEveryOrientationUpright) {
  photos::Image upright;
  upright.width = 32;
  upright.height = 16;
  upright.channels = 1;
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      upright.pixels.push_back(static_cast<std::uint8_t>(20 + 28 * (x / 8) + 100 * (y / 8)));
    }
  }
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
      TempDir dir;
      const photos::Image stored = photos::orient(upright, photos::inverseOrientation(orientation));
      std::string error;
      ASSERT_TRUE(photos::writeJpeg(dir.path() / "TURNED.JPG", stored, 100,
                                    testing_support::exifSegment(orientation, bigEndian), &error))
          << error;
      ASSERT_EQ(photos::decodeJpeg(dir.path() / "TURNED.JPG").pixels, stored.pixels)
          << "the blocks survive the compression";
      const RunResult result = run(dir, "rasdjpeg", {"-t", "TURNED.JPG"});
      EXPECT_EQ(result.exitCode, 0) << result.output;
      const photos::Image decoded = photos::readTarga(dir.path() / "TURNED.TGA");
      EXPECT_EQ(decoded.width, upright.width);
      EXPECT_EQ(decoded.height, upright.height);
      EXPECT_TRUE(decoded.pixels == upright.pixels);
      // At 1/8 each block is one pixel, and the decoder turns the small image.
      ASSERT_EQ(run(dir, "rasdjpeg", {"-t", "-scale", "1/8", "TURNED.JPG"}).exitCode, 0);
      const photos::Image small = photos::readTarga(dir.path() / "TURNED.TGA");
      EXPECT_EQ(small.width, upright.width / 8);
      EXPECT_EQ(small.height, upright.height / 8);
      EXPECT_TRUE(small.pixels == photos::boxFilter(upright, 1, 8).pixels);
    }
  }
}

// A colour photograph whose size is no multiple of its 16 x 16 blocks: every
// orientation moves exactly the pixels of the upright decode, the partial
// blocks at the edges included; a damaged Exif segment means upright.
TEST(Djpeg, MovesEveryPixelOfAnOddSizedPhotograph) {
  // One directory serves all the cases: PLAIN.JPG stays as the common source, while TURNED.JPG and
  // TURNED.TGA are written anew in each round.
  TempDir dir;
  photos::PhotoRecipe recipe;
  // 45 is two 16-pixel blocks and 13 columns over, 29 is one block and 13 rows over. Both are odd
  // as well, so an even-size assumption in a turn would show.
  recipe.width = 45;
  recipe.height = 29;
  makePhoto(dir, "PLAIN.JPG", recipe);
  const photos::Image plain = photos::decodeJpeg(dir.path() / "PLAIN.JPG");
  ASSERT_EQ(run(dir, "rasdjpeg", {"-t", "PLAIN.JPG"}).exitCode, 0);
  const photos::Image reference = photos::readTarga(dir.path() / "PLAIN.TGA");
  // The upright decode is tied to an independent decoder first. The expected turned images are
  // then derived from it, so a later mismatch lies in the turning and not in the decoding.
  ASSERT_EQ(reference.pixels, plain.pixels);

  struct Case {
    std::string note;
    std::vector<std::uint8_t> segment;
    int orientation;  // the one that must be applied
  };
  std::vector<Case> cases;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Even orientations get a big-endian segment and odd ones a little-endian one, so both byte
    // orders occur without doubling the cases.
    cases.push_back({"orientation " + std::to_string(orientation),
                     testing_support::exifSegment(orientation, orientation % 2 == 0), orientation});
  }
  std::vector<std::uint8_t> damaged = testing_support::exifSegment(6, false);
  // The 37 bytes kept are the Exif identifier (6), the TIFF header (8), the entry count (2), one
  // whole entry (12) and 9 of the next entry's 12. Tag, type and count can still be read but the
  // value is incomplete, and the 6 must not be applied.
  damaged.resize(6 + 8 + 2 + 12 + 9);  // cut inside the orientation entry
  cases.push_back({"cut Exif segment", damaged, 1});
  std::vector<std::uint8_t> wild = testing_support::exifSegment(6, true);
  // Byte 4 of the TIFF header begins the four-byte offset of the first directory. The segment is
  // big-endian, so this is the highest byte and the offset becomes at least 0x7F000000; in a
  // little-endian segment the same change would touch only the lowest byte.
  wild[6 + 4] = 0x7F;  // the first directory far beyond the segment
  cases.push_back({"directory outside the segment", wild, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The same compressed data with the segment put in after the start.
    const std::string bytes = dir.read("PLAIN.JPG");
    // An APP1 marker and its length, high byte first. The length counts its own two bytes but not
    // the marker: the cut segment of 37 bytes gives 39, written as 00 27.
    std::string marker = {'\xFF', '\xE1', static_cast<char>((c.segment.size() + 2) >> 8),
                          static_cast<char>((c.segment.size() + 2) & 0xFF)};
    marker.append(c.segment.begin(), c.segment.end());
    // The first two bytes are the start-of-image marker, which has to stay in front; the new
    // segment follows it and the rest of the file is unchanged.
    dir.write("TURNED.JPG", bytes.substr(0, 2) + marker + bytes.substr(2));
    // The inserted segment must not disturb the compressed data, even when its contents are
    // damaged, or the expected image would no longer apply.
    ASSERT_EQ(photos::decodeJpeg(dir.path() / "TURNED.JPG").pixels, plain.pixels);
    const RunResult result = run(dir, "rasdjpeg", {"-t", "TURNED.JPG"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");
    const photos::Image decoded = photos::readTarga(dir.path() / "TURNED.TGA");
    // For the damaged segments the orientation is 1, so the expected image is the reference
    // itself: a bad tag costs the turning, not the decode.
    const photos::Image expected = photos::orient(reference, c.orientation);
    EXPECT_EQ(decoded.width, expected.width);
    EXPECT_EQ(decoded.height, expected.height);
    EXPECT_TRUE(decoded.pixels == expected.pixels);
  }
}

// A turned photograph goes through a spill file beside the image: a full disk
// or a read fault there ends the decode with the usual message and leaves
// neither the image nor the spill behind.
TEST(Djpeg, LeavesNothingWhenTheSpillOfATurnedPhotographFails) {
  struct Case {
    const char* fault;
    const char* cause;
  };
  const Case cases[] = {
      {"write:2+:ENOSPC", "disk full"},  // the first strip into the spill
      {"write:3+:ENOSPC", "disk full"},  // a later strip, or the upright rows
      {"read:1+:EIO:.T1$",
       "read fault"},  // reading the strips back (the spill, the second file beside it)
  };
  for (const auto& [fault, cause] : cases) {
    SCOPED_TRACE(fault);
    TempDir dir;
    photos::PhotoRecipe recipe;
    recipe.width = 300;
    recipe.height = 200;
    recipe.exif = true;
    recipe.orientation = 6;
    makePhoto(dir, "TURNED.JPG", recipe);
    RunOptions options;
    options.directory = dir.path();
    options.environment["RAS_FAULT"] = fault;
    const RunResult result = runProgram("rasdjpeg", {"-t", "TURNED.JPG"}, options);
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, "DJPEG: cannot write TURNED.TGA (" + std::string(cause) + ")\r\n");
    EXPECT_EQ(dir.files().size(), 1u) << "only the photograph is left";
  }
}

// Switches are matched in any case, but the file name keeps its own: only the extension is
// replaced, and the blank in the name stays part of a single word.
TEST(Djpeg, TakesTheLongSwitchesAndAnyLetterCase) {
  TempDir dir;
  makePhoto(dir, "Mixed Case.jpg", {});
  const RunResult result = run(dir, "rasdjpeg", {"-TARGA", "-grayscale", "Mixed Case.jpg"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  const photos::Image image = photos::readTarga(dir.path() / "Mixed Case.TGA");
  // One channel shows that -grayscale took effect as well as -TARGA. The width of 640 is the
  // recipe's default.
  EXPECT_EQ(image.channels, 1);
  EXPECT_EQ(image.width, 640);
}

// libjpeg-turbo's djpeg turns CMYK into colour only for its PPM output; ours
// must give the same pixels in a Targa image, and their grey with -gr.
TEST(Djpeg, TurnsCmykAndYcckIntoTheColourOfLibjpegTurbosPpmOutput) {
  REQUIRE_LIBJPEG_TOOLS();
  for (const photos::Colour colour : {photos::Colour::cmyk, photos::Colour::ycck}) {
    SCOPED_TRACE(colour == photos::Colour::cmyk ? "CMYK" : "YCCK");
    TempDir dir;
    photos::PhotoRecipe recipe;
    recipe.width = 301;
    recipe.height = 199;
    recipe.colour = colour;
    makePhoto(dir, "INK.JPG", recipe);
    ASSERT_EQ(run(dir, kDjpeg, {"-pnm", "-outfile", "REF.PPM", "INK.JPG"}).exitCode, 0);
    const std::string ppm = dir.read("REF.PPM");
    // The raster is the last part of a PPM file, so counting back 301 * 199 * 3 = 179697 bytes
    // from the end skips the text header without parsing it.
    const std::string reference = ppm.substr(ppm.size() - 301 * 199 * 3);

    ASSERT_EQ(run(dir, "rasdjpeg", {"-t", "INK.JPG"}).exitCode, 0);
    const photos::Image colourImage = photos::readTarga(dir.path() / "INK.TGA");
    ASSERT_EQ(colourImage.channels, 3);
    // PPM stores red, green, blue and a Targa file blue, green, red; the comparison needs
    // readTarga to hand the pixels back in PPM order.
    EXPECT_TRUE(std::string(colourImage.pixels.begin(), colourImage.pixels.end()) == reference);

    // Writes INK.TGA a second time; the colour image has already been read into memory.
    ASSERT_EQ(run(dir, "rasdjpeg", {"-t", "-gr", "INK.JPG"}).exitCode, 0);
    const photos::Image greyImage = photos::readTarga(dir.path() / "INK.TGA");
    ASSERT_EQ(greyImage.channels, 1);
    // Differences are counted and reported once, since a check on each pixel could print tens of
    // thousands of failures.
    int wrong = 0;
    for (std::size_t i = 0; i < greyImage.pixels.size(); ++i) {
      const int r = static_cast<unsigned char>(reference[3 * i]);
      const int g = static_cast<unsigned char>(reference[3 * i + 1]);
      const int b = static_cast<unsigned char>(reference[3 * i + 2]);
      // The usual luma weights 0.299, 0.587 and 0.114 in 16-bit fixed point; 32768 rounds to
      // nearest. They add up to exactly 65536, so white stays 255, and pure red gives (19595 * 255
      // + 32768) >> 16 = 76.
      if (greyImage.pixels[i] != ((19595 * r + 38470 * g + 7471 * b + 32768) >> 16)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The file's bytes are handed back so that a test can cut or damage them before writing them under
// a name of its own. The photograph is small, 160 x 120, and the same seed is meant for the same
// picture.
std::string photoBytes(unsigned seed) {
  TempDir dir;
  photos::PhotoRecipe recipe;
  recipe.width = 160;
  recipe.height = 120;
  recipe.seed = seed;
  photos::writePhoto(dir.path() / "P.JPG", recipe);
  return dir.read("P.JPG");
}

namespace {

// A JPEG file of one 64 x 48 grey frame of the marker code and precision,
// its scan header and a few bytes of data; `hierarchy` puts a DHP segment
// before the frame.
std::string frameFile(std::uint8_t code, char precision, bool hierarchy = false) {
  auto segment = [](std::uint8_t marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
  };
  const std::string frame = std::string{precision, 0, 48, 0, 64, 1, 1, 0x11, 0};
  return "\xFF\xD8" + (hierarchy ? segment(0xDE, frame) : std::string()) + segment(code, frame) +
         segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34\xFF\xD9";
}

}  // namespace

TEST(Djpeg, RefusesWhatItCannotDecodeAndLeavesNoTargaImage) {
  const std::string good = photoBytes(5);
  struct Case {
    const char* note;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"not a JPEG file", "no JPEG at all",
       "DJPEG: @BROKEN.JPG: Not a JPEG file: starts with 0x6e 0x6f"},
      {"empty file", "", "DJPEG: @BROKEN.JPG: Empty input file"},
      {"ends inside the headers", good.substr(0, 200),
       "DJPEG: warning, @BROKEN.JPG: Premature end of JPEG file\r\n"
       "DJPEG: @BROKEN.JPG: Invalid JPEG file structure: missing SOS marker"},
      // Processes libjpeg does not read, named as the planner names them.
      {"lossless", frameFile(0xC3, 8), "DJPEG: @BROKEN.JPG is a lossless JPEG (not supported)"},
      {"differential", frameFile(0xC5, 8),
       "DJPEG: @BROKEN.JPG is a hierarchical JPEG (not supported)"},
      {"hierarchical", frameFile(0xC0, 8, true),
       "DJPEG: @BROKEN.JPG is a hierarchical JPEG (not supported)"},
      {"12 bits a sample", frameFile(0xC1, 12),
       "DJPEG: @BROKEN.JPG is a 12-bit JPEG (not supported)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    dir.write("BROKEN.JPG", c.bytes);
    const RunResult result = run(dir, "rasdjpeg", {"-t", "BROKEN.JPG"});
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, inDir(dir, c.message) + "\r\n");
    EXPECT_EQ(result.files.size(), 1u) << "only the source is left";
  }
  TempDir dir;
  const RunResult missing = run(dir, "rasdjpeg", {"-t", "NONE.JPG"});
  EXPECT_EQ(missing.exitCode, 20);
  EXPECT_EQ(missing.output, inDir(dir, "DJPEG: cannot open @NONE.JPG (file not found)\r\n"));
  EXPECT_TRUE(missing.files.empty());
}

// Damaged scan data still gives a picture (grey where the data is missing),
// as libjpeg-turbo's djpeg gives it, with a warning and exit code 2.
TEST(Djpeg, DecodesDamagedScanDataWithAWarning) {
  REQUIRE_LIBJPEG_TOOLS();
  TempDir dir;
  const std::string good = photoBytes(6);
  dir.write("CUT.JPG", good.substr(0, good.size() * 2 / 3));
  const RunResult result = run(dir, "rasdjpeg", {"-t", "CUT.JPG"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.output, inDir(dir, "DJPEG: warning, @CUT.JPG: Premature end of JPEG file\r\n"));
  run(dir, kDjpeg, {"-targa", "-outfile", "REF.TGA", "CUT.JPG"});
  EXPECT_TRUE(dir.read("CUT.TGA") == dir.read("REF.TGA"));
}

// The batch file names the decoded image and the photograph it planned:
// another photograph under that name (replaced, or a neighbour that took over
// its DOS name when it was removed) would give a stamp of the wrong picture.
TEST(Djpeg, DecodesOnlyThePlannedPhotographIntoTheNamedFile) {
  struct Case {
    const char* note;
    long sizeChange, timeChange;
    bool remove;
    int exitCode;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"the planned photograph", 0, 0, false, 0, ""},
      {"another size", 1, 0, false, 20,
       "DJPEG: @SUB/PHOTO.JPG has changed since it was planned; run RASPLAN again\r\n"},
      {"another time", 0, -1, false, 20,
       "DJPEG: @SUB/PHOTO.JPG has changed since it was planned; run RASPLAN again\r\n"},
      {"removed", 0, 0, true, 20, "DJPEG: @SUB/PHOTO.JPG no longer exists; run RASPLAN again\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    fs::create_directory(dir.path() / "SUB");
    makePhoto(dir, "SUB/PHOTO.JPG", {});
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "SUB/PHOTO.JPG").c_str(), &st), 0);
    if (c.remove) fs::remove(dir.path() / "SUB/PHOTO.JPG");
    const RunResult result =
        run(dir, "rasdjpeg",
            {"-t", "-outfile", "OUT.TGA", "-identity", std::to_string(st.st_size + c.sizeChange),
             std::to_string(st.st_mtime + c.timeChange), "SUB\\PHOTO.JPG"});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.output, inDir(dir, c.output));
    EXPECT_EQ(dir.exists("OUT.TGA"), c.exitCode == 0);
    EXPECT_FALSE(dir.exists("SUB/PHOTO.TGA"));
    EXPECT_EQ(result.files.size(), (c.remove ? 0u : 1u) + (c.exitCode == 0 ? 1u : 0u))
        << "nothing else is left";
    if (c.exitCode == 0) {
      EXPECT_EQ(photos::readTarga(dir.path() / "OUT.TGA").width, 640);
    }
  }
}

// The batch file's test before it trusts a stamp made earlier: the same
// verdicts and messages as a decode with -identity, but nothing is read past
// the file's size and time and nothing is written (the contents are not even
// a JPEG file here).
TEST(Djpeg, CheckTellsOnlyWhetherThePhotographIsThePlannedOne) {
  struct Case {
    const char* note;
    long sizeChange, timeChange;
    const char* change;  // "", "remove", "directory"
    int exitCode;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"the planned photograph", 0, 0, "", 0, ""},
      {"another size", -1, 0, "", 20,
       "DJPEG: @SUB/P.JPG has changed since it was planned; run RASPLAN again\r\n"},
      {"another time", 0, 1, "", 20,
       "DJPEG: @SUB/P.JPG has changed since it was planned; run RASPLAN again\r\n"},
      {"removed", 0, 0, "remove", 20, "DJPEG: @SUB/P.JPG no longer exists; run RASPLAN again\r\n"},
      {"a folder in its place", 0, 0, "directory", 20,
       "DJPEG: cannot open @SUB/P.JPG (a folder)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    fs::create_directory(dir.path() / "SUB");
    dir.write("SUB/P.JPG", "not decoded");
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "SUB/P.JPG").c_str(), &st), 0);
    if (std::string(c.change) != "") fs::remove(dir.path() / "SUB/P.JPG");
    if (std::string(c.change) == "directory") fs::create_directory(dir.path() / "SUB/P.JPG");
    const RunResult result = run(dir, "rasdjpeg",
                                 {"-check", "-identity", std::to_string(st.st_size + c.sizeChange),
                                  std::to_string(st.st_mtime + c.timeChange), "SUB\\P.JPG"});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.output, inDir(dir, c.output));
    EXPECT_FALSE(dir.exists("SUB/P.TGA"));
    EXPECT_EQ(result.files.size(), std::string(c.change) == "" ? 1u : 0u) << "nothing is written";
  }
}

// The batch names a photograph by its DOS name; rasdjpeg's messages name it
// by its host path, made safe for the console, with the DOS name after it,
// and say apart a photograph that changed, one that is gone and one that
// cannot be read.
TEST(Djpeg, NamesThePhotographByItsHostPathAndSaysWhatIsWrongWithIt) {
  struct Case {
    const char* note;
    std::vector<std::string> words;  // before the identity
    long sizeChange;
    bool remove;
    const char* fault;  // RAS_FAULT
    std::string output;
  };
  const std::string shown = "@SUB/Caf\xC3\xA9 at night?.jpg (SUB\\CAF__A~1.JPG)";
  const std::vector<Case> cases = {
      {"changed",
       {"-check"},
       1,
       false,
       "",
       "DJPEG: " + shown + " has changed since it was planned; run RASPLAN again\r\n"},
      {"gone",
       {"-check"},
       0,
       true,
       "",
       "DJPEG: @SUB/CAF__A~1.JPG no longer exists; run RASPLAN again\r\n"},
      {"its folder unreadable",
       {"-check"},
       0,
       false,
       "list:1+:EACCES:/SUB",
       "DJPEG: @SUB/CAF__A~1.JPG cannot be read (permission denied)\r\n"},
      {"unreadable itself",
       {"-t", "-outfile", "OUT.TGA"},
       0,
       false,
       "open:1+:EACCES:/SUB/",
       "DJPEG: " + shown + " cannot be read (permission denied)\r\n"},
      {"no JPEG file",
       {"-t", "-outfile", "OUT.TGA"},
       0,
       false,
       "",
       "DJPEG: " + shown + ": Not a JPEG file: starts with 0x6e 0x6f\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    const fs::path photograph = dir.write("SUB/Caf\xC3\xA9 at night\x1B.jpg", "not a photograph");
    struct stat st {};
    ASSERT_EQ(::stat(photograph.c_str(), &st), 0);
    if (c.remove) fs::remove(photograph);
    std::vector<std::string> words = c.words;
    for (const std::string& word :
         {std::string("-identity"), std::to_string(st.st_size + c.sizeChange),
          std::to_string(st.st_mtime), std::string("SUB\\CAF__A~1.JPG")}) {
      words.push_back(word);
    }
    RunOptions options;
    options.directory = dir.path();
    if (*c.fault != 0) options.environment["RAS_FAULT"] = c.fault;
    const RunResult result = runProgram("rasdjpeg", words, options);
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, inDir(dir, c.output));
    EXPECT_FALSE(dir.exists("OUT.TGA"));
  }
}

TEST(Djpeg, ShowsItsUsageForWrongWords) {
  const std::string usage = crlf(
      "Usage: DJPEG -t [-gr] [-scale M/8] [-outfile out.TGA]\n"
      "             [-identity size time [dev:inode]] name.JPG\n"
      "       DJPEG -check [-gr] [-stamp S.TGS width height C|G] -identity ... name.JPG\n"
      "       DJPEG -check -mark digest sheet.JPG\n"
      "Decodes the JPEG file into the Targa image name.TGA beside it (-gr: in grey).\n"
      "  -scale     decode at M/8 of the size, M from 1 to 16 (scaled in the DCT)\n"
      "  -outfile   the Targa image to write instead\n"
      "  -identity  refuse the JPEG file unless it has this size in bytes and this\n"
      "             time of last change (seconds since 1970) and is that file\n"
      "  -check     test only that identity: decode nothing, write nothing;\n"
      "             with -stamp, delete that stamp unless it is whole, of that\n"
      "             size and colour (C) or grey (G)\n"
      "  -mark      with -check: delete the JPEG file unless it is the index\n"
      "             image of the plan of that digest\n");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{},
        {"-t"},
        {"-x", "A.JPG"},
        {"-t", "A.JPG", "B.JPG"},
        {"-t", "A.JPG", "-outfile"},
        {"-t", "-identity", "12", "A.JPG"},
        {"-t", "-identity", "12x", "3", "A.JPG"},
        {"-t", "-identity", "-12", "3", "A.JPG"},
        {"-t", "-identity", "12", "$3", "A.JPG"},
        {"-check", "A.JPG"},
        {"-check", "-identity", "12", "3"},
        {"-check", "-outfile", "B.TGA", "-identity", "12", "3", "A.JPG"},
        {"-t", "-stamp", "S.TGS", "4", "3", "C", "A.JPG"},
        {"-check", "-stamp", "S.TGS", "0", "3", "C", "-identity", "12", "3", "A.JPG"},
        {"-check", "-stamp", "S.TGS", "4", "3", "X", "-identity", "12", "3", "A.JPG"},
        {"-check", "-stamp", "S.TGS", "4", "-identity", "12", "3", "A.JPG"},
        {"-t", "-mark", "0123ABCD", "A.JPG"},
        {"-check", "-mark", "not hex", "A.JPG"},
        {"-check", "-mark", "0123ABCD", "-identity", "12", "3", "A.JPG"},
        {"-check", "-mark", "0123ABCD", "-stamp", "S.TGS", "4", "3", "C", "A.JPG"},
        {"-t", "-scale", "0/8", "A.JPG"},
        {"-t", "-scale", "17/8", "A.JPG"},
        {"-t", "-scale", "1/4", "A.JPG"},
        {"-t", "-scale", "1", "A.JPG"},
        {"-t", "A.JPG", "-scale"}}) {
    TempDir dir;
    const RunResult result = run(dir, "rasdjpeg", words);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, usage);
  }
}

// A Targa image made by our DJPEG from a generated photograph.
void makeTarga(const TempDir& dir, const std::string& name, bool grey) {
  // 257 x 131 is one column and three rows over whole 8-pixel blocks, so the compressor has edges
  // to pad.
  photos::PhotoRecipe recipe;
  recipe.width = 257;
  recipe.height = 131;
  makePhoto(dir, "SRC.JPG", recipe);
  std::vector<std::string> words{"-t", "SRC.JPG"};
  if (grey) words.insert(words.begin() + 1, "-gr");
  ASSERT_EQ(run(dir, "rasdjpeg", words).exitCode, 0);
  fs::rename(dir.path() / "SRC.TGA", dir.path() / name);
  // The photograph is removed so that the Targa image is the one file in the directory; the tests
  // that count files afterwards depend on it.
  fs::remove(dir.path() / "SRC.JPG");
}

// The same photograph in every way but which file it is (a neighbour that
// took over its DOS name): refused by its device and inode.
TEST(Djpeg, CheckRefusesAnotherFileOfTheSameSizeAndTime) {
  TempDir dir;
  dir.write("P.JPG", "not decoded");
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "P.JPG").c_str(), &st), 0);
  const std::string size = std::to_string(st.st_size), time = std::to_string(st.st_mtime);
  const std::string key = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  const std::string otherKey = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1);
  EXPECT_EQ(run(dir, "rasdjpeg", {"-check", "-identity", size, time, key, "P.JPG"}).exitCode, 0);
  const RunResult other =
      run(dir, "rasdjpeg", {"-check", "-identity", size, time, otherKey, "P.JPG"});
  EXPECT_EQ(other.exitCode, 20);
  EXPECT_EQ(other.output,
            inDir(dir, "DJPEG: @P.JPG is not the file that was planned; run RASPLAN again\r\n"));
}

// A stamp left by an earlier run is taken only when whole and of the planned
// size and kind: any other is deleted (and the batch makes it again); the
// photograph's identity is tested all the same.
TEST(Djpeg, CheckDeletesAStampThatIsNotThePlannedOne) {
  TempDir source;
  makeTarga(source, "GOOD.TGS", false);  // 257 x 131, colour
  makeTarga(source, "GREY.TGS", true);
  const std::string good = source.read("GOOD.TGS"), grey = source.read("GREY.TGS");
  const std::string deleted =
      "DJPEG: L.TGS is not a whole stamp of the planned size; it is made again\r\n";
  struct Case {
    const char* note;
    std::string stamp;  // the bytes of L.TGS; empty: none there
    std::vector<std::string> planned;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"the planned stamp", good, {"257", "131", "C"}, true},
      {"a grey stamp planned grey", grey, {"257", "131", "G"}, true},
      {"no stamp", "", {"257", "131", "C"}, false},
      {"cut short by a killed run", good.substr(0, good.size() - 1), {"257", "131", "C"}, false},
      {"one byte too long", good + "x", {"257", "131", "C"}, false},
      {"another width", good, {"256", "131", "C"}, false},
      {"another height", good, {"257", "132", "C"}, false},
      {"grey where colour is planned", grey, {"257", "131", "C"}, false},
      {"colour where grey is planned", good, {"257", "131", "G"}, false},
      {"a decoded image of full size", std::string(40, 'x'), {"257", "131", "C"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    dir.write("P.JPG", "not decoded");
    if (!c.stamp.empty()) dir.write("L.TGS", c.stamp);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "P.JPG").c_str(), &st), 0);
    std::vector<std::string> words = {"-check", "-stamp", "L.TGS"};
    words.insert(words.end(), c.planned.begin(), c.planned.end());
    for (const std::string& word : {std::string("-identity"), std::to_string(st.st_size),
                                    std::to_string(st.st_mtime), std::string("P.JPG")}) {
      words.push_back(word);
    }
    const RunResult result = run(dir, "rasdjpeg", words);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.exists("L.TGS"), c.kept);
    EXPECT_EQ(result.output, c.kept || c.stamp.empty() ? "" : deleted);
    if (c.kept) {
      EXPECT_EQ(dir.read("L.TGS"), c.stamp);
    }
  }
  // A photograph that changed is refused before the stamp is looked at.
  TempDir dir;
  dir.write("P.JPG", "not decoded");
  dir.write("L.TGS", "not a stamp");
  const RunResult changed =
      run(dir, "rasdjpeg",
          {"-check", "-stamp", "L.TGS", "257", "131", "C", "-identity", "1", "2", "P.JPG"});
  EXPECT_EQ(changed.exitCode, 20);
  EXPECT_TRUE(dir.exists("L.TGS"));
}

// A sheet made by an earlier run is taken only when it carries the mark it is
// checked for: any other JPEG under its name is deleted, so that the batch
// makes the sheet again.
TEST(Djpeg, CheckMarkKeepsOnlyTheSheetOfThePlan) {
  TempDir source;
  makeTarga(source, "SHEET.TGA", false);
  ASSERT_EQ(run(source, "rascjpeg", {"-mark", "0123ABCD", "SHEET.TGA"}).exitCode, 0);
  const std::string marked = source.read("SHEET.JPG");
  ASSERT_EQ(run(source, "rascjpeg", {"SHEET.TGA"}).exitCode, 0);
  const std::string unmarked = source.read("SHEET.JPG");
  struct Case {
    const char* note;
    std::string sheet;  // the bytes of INDEX01.JPG; empty: none there
    const char* digest;
    bool kept;
  };
  const Case cases[] = {
      {"the sheet of the plan", marked, "0123ABCD", true},
      {"the sheet of another plan", marked, "0123ABCE", false},
      {"a digest that is only the mark's beginning", marked, "0123ABC", false},
      {"a JPEG without a mark", unmarked, "0123ABCD", false},
      {"no JPEG at all", "not a JPEG file", "0123ABCD", false},
      {"no sheet", "", "0123ABCD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    if (!c.sheet.empty()) dir.write("INDEX01.JPG", c.sheet);
    const RunResult result = run(dir, "rasdjpeg", {"-check", "-mark", c.digest, "INDEX01.JPG"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(dir.exists("INDEX01.JPG"), c.kept);
    EXPECT_EQ(result.output,
              c.kept || c.sheet.empty()
                  ? ""
                  : "DJPEG: INDEX01.JPG is not an index image of this plan; it is made again\r\n");
    if (c.kept) {
      EXPECT_EQ(dir.read("INDEX01.JPG"), c.sheet);
    }
    EXPECT_EQ(result.files.size(), c.kept ? 1u : 0u) << "nothing is written";
  }
}

// Each case pairs our short switches with the long ones of cjpeg, and the files must agree byte
// for byte. The grey image with -gr asks for what it already is, and the case without switches
// holds both programs to the same defaults.
TEST(Cjpeg, WritesTheJpegFileLibjpegTurbosCjpegWrites) {
  REQUIRE_LIBJPEG_TOOLS();
  struct Case {
    bool greyTarga;
    std::vector<std::string> ours, theirs;
  };
  const Case cases[] = {
      {false, {"-q", "75", "-o", "-sm", "10"}, {"-quality", "75", "-optimize", "-smooth", "10"}},
      {false,
       {"-q", "75", "-o", "-sm", "10", "-gr"},
       {"-quality", "75", "-optimize", "-smooth", "10", "-grayscale"}},
      {true,
       {"-q", "75", "-o", "-sm", "10", "-gr"},
       {"-quality", "75", "-optimize", "-smooth", "10", "-grayscale"}},
      {true, {"-q", "90"}, {"-quality", "90"}},
      {false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ours));
    TempDir dir;
    makeTarga(dir, "INDEX.TGA", c.greyTarga);
    // Copied because the table is const and the file names are appended in each round.
    std::vector<std::string> ours = c.ours, theirs = c.theirs;
    ours.push_back("INDEX.TGA");
    theirs.insert(theirs.end(), {"-targa", "-outfile", "REF.JPG", "INDEX.TGA"});
    const RunResult result = run(dir, "rascjpeg", ours);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
    ASSERT_EQ(run(dir, kCjpeg, theirs).exitCode, 0);
    ASSERT_TRUE(dir.exists("INDEX.JPG"));
    EXPECT_TRUE(dir.read("INDEX.JPG") == dir.read("REF.JPG"));
  }
}

// With -dpi the JFIF header gives the resolution and nothing else changes: the
// same pixels, read back by libjpeg; without it the density stays libjpeg's.
TEST(Cjpeg, WritesTheResolutionIntoTheJfifHeader) {
  struct Case {
    std::vector<std::string> words;
    photos::JpegDensity expected;
  };
  const Case cases[] = {
      {{}, {true, 0, 1, 1, 0, 0}},
      {{"-dpi", "300"}, {true, 1, 300, 300, 0, 0}},
      {{"-DPI", "1200", "-gr"}, {true, 1, 1200, 1200, 0, 0}},
      {{"-dpi", "65535"}, {true, 1, 65535, 65535, 0, 0}},
  };
  TempDir dir;
  makeTarga(dir, "INDEX.TGA", false);
  ASSERT_EQ(run(dir, "rascjpeg", {"-gr", "INDEX.TGA"}).exitCode, 0);
  const photos::Image greyPixels = photos::decodeJpeg(dir.path() / "INDEX.JPG");
  ASSERT_EQ(run(dir, "rascjpeg", {"INDEX.TGA"}).exitCode, 0);
  const photos::Image plainPixels = photos::decodeJpeg(dir.path() / "INDEX.JPG");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    std::vector<std::string> words = c.words;
    words.push_back("INDEX.TGA");
    const RunResult result = run(dir, "rascjpeg", words);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const photos::JpegDensity density = photos::jpegDensity(dir.path() / "INDEX.JPG");
    EXPECT_EQ(density.jfif, c.expected.jfif);
    EXPECT_EQ(density.unit, c.expected.unit);
    EXPECT_EQ(density.x, c.expected.x);
    EXPECT_EQ(density.y, c.expected.y);
    const photos::Image pixels = photos::decodeJpeg(dir.path() / "INDEX.JPG");
    const bool grey = std::find(words.begin(), words.end(), "-gr") != words.end();
    EXPECT_TRUE(pixels.pixels == (grey ? greyPixels : plainPixels).pixels);
  }
}

// Each case spoils one property of an image that is otherwise good, so the message can be traced
// to that property alone.
TEST(Cjpeg, RefusesATargaImageOutsideTheSubsetAndKeepsTheOldJpegFile) {
  TempDir source;
  makeTarga(source, "GOOD.TGA", false);
  const std::string good = source.read("GOOD.TGA");
  // Returns a copy with one byte replaced, leaving the good image for the next case. The places
  // used lie in the 18-byte Targa header: 0 is the length of the ID field, 2 the image type, 16
  // the bits per pixel, and 17 the descriptor, whose bit for a top-down raster is cleared by 0.
  auto changed = [&](std::size_t at, char value) {
    std::string bytes = good;
    bytes[at] = value;
    return bytes;
  };
  struct Case {
    const char* note;
    std::string bytes;
    std::string message;
  };
  // The first case has 10 of the header's 18 bytes. The last lacks 100 bytes, less than one row of
  // 257 * 3 = 771, so the header is valid and the lack shows only at the end of the raster.
  const Case cases[] = {
      {"header cut short", good.substr(0, 10), "CJPEG: INDEX.TGA: cannot read the Targa header"},
      {"run-length encoded", changed(2, 10),
       "CJPEG: INDEX.TGA: not an uncompressed type 2/3 Targa image"},
      {"image ID field", changed(0, 1),
       "CJPEG: INDEX.TGA: not an uncompressed type 2/3 Targa image"},
      {"16 bits per pixel", changed(16, 16),
       "CJPEG: INDEX.TGA: not greyscale (8 bit) or true colour (24 bit)"},
      {"bottom-up raster", changed(17, 0), "CJPEG: INDEX.TGA: no top-down raster"},
      {"rows missing", good.substr(0, good.size() - 100),
       "CJPEG: INDEX.TGA: the image data ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    dir.write("INDEX.TGA", c.bytes);
    // Stands for an earlier result: a refused image must leave it untouched, even when the fault
    // is found after many rows have been read.
    dir.write("INDEX.JPG", "the index image of an earlier run");
    const RunResult result = run(dir, "rascjpeg", {"-q", "75", "-o", "-sm", "10", "INDEX.TGA"});
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, c.message + "\r\n");
    EXPECT_EQ(result.files.size(), 2u) << "no temporary file is left";
    EXPECT_EQ(dir.read("INDEX.JPG"), "the index image of an earlier run");
  }
  TempDir dir;
  const RunResult missing = run(dir, "rascjpeg", {"INDEX.TGA"});
  EXPECT_EQ(missing.exitCode, 20);
  EXPECT_EQ(missing.output, crlf("CJPEG: cannot open INDEX.TGA\n"));
}

// A full disk while compressing: the batch needs a failure it can test and no
// INDEX.JPG that looks finished.
TEST(Cjpeg, FailsOnAFullDiskAndLeavesNoJpegFile) {
  struct Case {
    const char* note;
    const char* fault;
    const char* message;
  };
  const Case cases[] = {
      {"writing", "write:1+:ENOSPC:INDEX.JG$",
       "CJPEG: INDEX.JPG: Output file write error --- out of disk space? (disk full)\r\n"},
      {"putting it in place", "rename:1+:ENOSPC:INDEX.JPG",
       "CJPEG: cannot create INDEX.JPG (disk full)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    makeTarga(dir, "INDEX.TGA", false);
    RunOptions options;
    options.directory = dir.path();
    options.environment = {{"RAS_FAULT", c.fault}};
    const RunResult result = runProgram("rascjpeg", {"INDEX.TGA"}, options);
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, c.message);
    EXPECT_EQ(result.files.size(), 1u) << "only INDEX.TGA is left";
  }
}

// The mark by which the planner knows a sheet as the suite's: a comment
// segment with the plan's digest and nothing of the run (no time, no path),
// so one plan gives one file, byte for byte.
TEST(Cjpeg, MarksTheIndexImageWithThePlansDigestOnly) {
  std::string marked[2];
  for (std::string& bytes : marked) {
    TempDir dir;
    makeTarga(dir, "INDEX.TGA", false);
    ASSERT_EQ(run(dir, "rascjpeg", {"-q", "75", "-mark", "0123456789ABCDEF", "INDEX.TGA"}).exitCode,
              0);
    bytes = dir.read("INDEX.JPG");
  }
  EXPECT_EQ(marked[0], marked[1]);
  const std::string comment = "rasindex index image, plan 0123456789ABCDEF";
  const std::size_t at = marked[0].find(comment);
  ASSERT_NE(at, std::string::npos);
  // FF FE, the length (its own two bytes and the text), then the text.
  EXPECT_EQ(marked[0].substr(at - 4, 4),
            std::string("\xFF\xFE\x00", 3) + static_cast<char>(comment.size() + 2));
  TempDir plain;
  makeTarga(plain, "INDEX.TGA", false);
  ASSERT_EQ(run(plain, "rascjpeg", {"-q", "75", "INDEX.TGA"}).exitCode, 0);
  EXPECT_EQ(plain.read("INDEX.JPG").find("rasindex"), std::string::npos);
}

TEST(Cjpeg, ShowsItsUsageForWrongWords) {
  const std::string usage = crlf(
      "Usage: CJPEG [-q N] [-o] [-sm N] [-gr] [-dpi N] [-mark DIGEST] name.TGA\n"
      "Compresses the Targa image into the JPEG file name.JPG beside it.\n"
      "  -q N   quality 0 to 100 (75)   -o  optimised Huffman tables\n"
      "  -sm N  smoothing 0 to 100 (0)  -gr a grey JPEG file\n"
      "  -dpi N the resolution the JPEG file gives, dots per inch (none)\n"
      "  -mark DIGEST  mark it as the index image of the plan of that digest\n"
      "                (1 to 16 hexadecimal digits, as INDEX.BAT passes it)\n");
  for (const std::vector<std::string>& words : {std::vector<std::string>{},
                                                {"-q", "101", "A.TGA"},
                                                {"-q"},
                                                {"-sm", "x", "A.TGA"},
                                                {"-dpi", "0", "A.TGA"},
                                                {"-dpi", "65536", "A.TGA"},
                                                {"-dpi", "A.TGA"},
                                                {"-z", "A.TGA"},
                                                {"-mark", "A.TGA"},
                                                {"-mark", "12G4", "A.TGA"},
                                                {"-mark", "0123456789ABCDEF0", "A.TGA"},
                                                {"A.TGA", "B.TGA"}}) {
    TempDir dir;
    const RunResult result = run(dir, "rascjpeg", words);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, usage);
  }
}

}  // namespace
