// The header probe on real JPEG files and on headers put together byte by
// byte, and its file errors.
#include "planner/jpeg_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "planner/image_list.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

// The fields not named here keep the initial values of JpegRecipe; withSegments fills in the ones
// for extra segments.
JpegRecipe recipe(int width, int height, int components, JpegKind kind) {
  JpegRecipe r;
  r.width = width;
  r.height = height;
  r.components = components;
  r.kind = kind;
  return r;
}

// The recipe comes in by value, so a case can wrap the result of recipe() in place and get back a
// changed copy.
JpegRecipe withSegments(JpegRecipe r, bool jfifMarker, std::size_t exifBytes,
                        const std::string& comment) {
  r.jfifMarker = jfifMarker;
  r.exifBytes = exifBytes;
  r.comment = comment;
  return r;
}

// The largest sizes are the probe's only effect outside its results.
void resetMaxima() {
  // Every table case checks the maxima against the size of one file, so they must go back to zero
  // before each probe. Otherwise the 640 x 480 of the first case would still stand as the maximum
  // when the 33 x 17 file is checked.
  maxWidth = 0;
  maxHeight = 0;
}

// The zeros are also what the tests expect after a failed probe, so a refused header must leave no
// part of its size behind.
struct Probed {
  std::uint16_t width = 0, height = 0;
  std::uint8_t components = 0;
  std::string console;
};

// Probes the bytes as the file NAME.JPG of a fresh directory.
Probed probeBytes(const std::string& bytes, std::string* dosFile = nullptr) {
  // The directory object ends with this call. The name passed out through dosFile is there for
  // comparing messages, not for opening the file again.
  testing_support::TempDir directory;
  const std::string name = dosName(directory.write("NAME.JPG", bytes));
  if (dosFile != nullptr) *dosFile = name;
  Probed result;
  // Capturing starts after the file is written and stops right after the probe, so console holds
  // nothing but the probe's own output.
  testing::internal::CaptureStdout();
  probeJpegHeader(name, result.width, result.height, result.components);
  result.console = testing::internal::GetCapturedStdout();
  return result;
}

}  // namespace

TEST(ProbeJpegHeader, ReadsTheFrameHeaderOfRealJpegFiles) {
  const std::string exifOnly = "\xFF\xE1";
  struct Case {
    const char* note;
    JpegRecipe recipe;
    std::string frameMarker;  // expected in the file, to be sure of the coding
  };
  // Several sizes need both bytes of their field, which shows up a wrong byte order: 1025 is
  // 0x0401 and would read as 260 with the bytes swapped. The 20000 bytes of APP1 do the same for
  // the length of a skipped segment.
  const std::vector<Case> cases = {
      {"baseline colour", recipe(640, 480, 3, JpegKind::baseline), "\xFF\xC0"},
      {"greyscale", recipe(33, 17, 1, JpegKind::baseline), "\xFF\xC0"},
      {"CMYK", recipe(20, 30, 4, JpegKind::baseline), "\xFF\xC0"},
      {"extended sequential", recipe(24, 16, 3, JpegKind::extendedSequential), "\xFF\xC1"},
      {"progressive", recipe(1025, 3, 3, JpegKind::progressive), "\xFF\xC2"},
      {"progressive greyscale", recipe(9, 300, 1, JpegKind::progressive), "\xFF\xC2"},
      {"arithmetic", recipe(40, 41, 3, JpegKind::arithmetic), "\xFF\xC9"},
      {"progressive arithmetic", recipe(41, 40, 3, JpegKind::progressiveArithmetic), "\xFF\xCA"},
      {"APP0, a large APP1 and a comment",
       withSegments(recipe(50, 60, 3, JpegKind::baseline), true, 20000, "made for the probe"),
       "\xFF\xC0"},
      {"APP1 alone", withSegments(recipe(70, 10, 3, JpegKind::progressive), false, 300, ""),
       "\xFF\xC2"},
  };
  for (const Case& c : cases) {
    resetMaxima();
    const std::string file = makeJpeg(c.recipe);
    // The recipe is only a request to the encoder. Without the marker in the file, the case would
    // pass or fail on some other coding than its note says.
    ASSERT_NE(file.find(c.frameMarker), std::string::npos) << c.note;
    const Probed probed = probeBytes(file);
    EXPECT_EQ(probed.width, c.recipe.width) << c.note;
    EXPECT_EQ(probed.height, c.recipe.height) << c.note;
    EXPECT_EQ(probed.components, c.recipe.components) << c.note;
    EXPECT_EQ(probed.console, "") << c.note;
    EXPECT_EQ(maxWidth, c.recipe.width) << c.note;
    EXPECT_EQ(maxHeight, c.recipe.height) << c.note;
  }
}

TEST(ProbeJpegHeader, WalksCraftedHeadersToTheirEnd) {
  const std::string soi = startOfImage();
  const std::string app0 = segment(0xE0, std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14));
  struct Case {
    const char* note;
    std::string bytes;
    int width, height, components;
    std::string warning;  // after "Warning: ", before the file name; empty for none
  };
  const std::vector<Case> cases = {
      {"APP0 and tables before the frame",
       soi + app0 + segment(0xDB, std::string(65, '\1')) + segment(0xC4, std::string(30, '\2')) +
           frameHeader(0xC0, 1024, 768, 3) + scanData(),
       1024, 768, 3, ""},
      {"fill bytes before the markers",
       soi + "\xFF\xFF\xFF" + app0 + "\xFF\xFF" + frameHeader(0xC0, 300, 200, 1), 300, 200, 1, ""},
      {"markers without a length", soi + "\xFF\xD0\xFF\xD7\xFF\x01" + frameHeader(0xC2, 5, 6, 3), 5,
       6, 3, ""},
      {"the largest size", soi + frameHeader(0xC1, 65535, 65535, 4), 65535, 65535, 4, ""},
      {"no component", soi + frameHeader(0xC0, 10, 10, 0), 10, 10, 0, ""},
      {"scan before any frame header", soi + app0 + scanData() + frameHeader(0xC0, 8, 8, 3), 0, 0,
       0, "missing frame header in "},
      {"end of image before any frame header", soi + app0 + "\xFF\xD9", 0, 0, 0,
       "missing frame header in "},
      {"garbage after the start of image", soi + "GIF89a and more", 0, 0, 0,
       "missing segment marker in "},
      {"a segment length of 0", soi + std::string("\xFF\xE0\x00\x00", 4) + app0, 0, 0, 0,
       "missing segment marker in "},
      {"a segment length of 1", soi + std::string("\xFF\xE0\x00\x01", 4) + app0, 0, 0, 0,
       "missing segment marker in "},
      {"zero width", soi + frameHeader(0xC0, 0, 480, 3), 0, 0, 0, "zero width or height in "},
      {"zero height", soi + frameHeader(0xC2, 640, 0, 3), 0, 0, 0, "zero width or height in "},
  };
  for (const Case& c : cases) {
    resetMaxima();
    std::string file;
    const Probed probed = probeBytes(c.bytes, &file);
    EXPECT_EQ(probed.width, c.width) << c.note;
    EXPECT_EQ(probed.height, c.height) << c.note;
    EXPECT_EQ(probed.components, c.components) << c.note;
    EXPECT_EQ(probed.console, c.warning.empty() ? "" : "Warning: " + c.warning + file + "\r\n")
        << c.note;
    EXPECT_EQ(maxWidth, c.width) << c.note;
    EXPECT_EQ(maxHeight, c.height) << c.note;
  }
}

// The frames that the batch's decoder cannot read (lossless, hierarchical,
// more than 8 bits a sample) are named for what they are; the entry is left
// out with the same words.
TEST(ProbeJpegHeader, NamesTheJpegFilesThatTheDecoderCannotRead) {
  const std::string soi = startOfImage();
  auto withPrecision = [](std::string frame, char bits) {
    frame[4] = bits;  // FF, code, two length bytes, then the precision
    return frame;
  };
  struct Case {
    std::string bytes;
    std::string kind;  // empty: a photograph the decoder reads
  };
  const std::vector<Case> cases = {
      {soi + frameHeader(0xC3, 64, 48, 3) + scanData(), "a lossless JPEG"},
      {soi + frameHeader(0xCB, 64, 48, 1), "a lossless JPEG"},
      {soi + withPrecision(frameHeader(0xC3, 64, 48, 1), 16), "a lossless JPEG"},
      {soi + frameHeader(0xC5, 64, 48, 3), "a hierarchical JPEG"},
      {soi + frameHeader(0xC7, 64, 48, 3), "a hierarchical JPEG"},
      {soi + frameHeader(0xCE, 64, 48, 3), "a hierarchical JPEG"},
      // A hierarchical file says so before its first frame, which may be baseline.
      {soi + segment(0xDE, std::string("\x08\x00\x30\x00\x40\x01\x01\x11\x00", 9)) +
           frameHeader(0xC0, 64, 48, 1),
       "a hierarchical JPEG"},
      {soi + withPrecision(frameHeader(0xC1, 64, 48, 3), 12), "a 12-bit JPEG"},
      {soi + withPrecision(frameHeader(0xC2, 64, 48, 1), 12), "a 12-bit JPEG"},
      {soi + withPrecision(frameHeader(0xCA, 64, 48, 3), 12), "a 12-bit JPEG"},
      {soi + frameHeader(0xC9, 64, 48, 3), ""},
      {soi + frameHeader(0xCA, 64, 48, 3), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + std::to_string(static_cast<unsigned char>(c.bytes[3])));
    resetMaxima();
    std::string file;
    const Probed probed = probeBytes(c.bytes, &file);
    if (c.kind.empty()) {
      EXPECT_EQ(probed.components, 3);
      EXPECT_EQ(probed.console, "");
      continue;
    }
    EXPECT_EQ(probed.components, 0);
    EXPECT_EQ(probed.width, 0);
    EXPECT_EQ(maxWidth, 0);
    EXPECT_EQ(probeRefusal, " is " + c.kind + " (not supported)");
    EXPECT_EQ(probed.console, "Warning: " + file + probeRefusal + "\r\n");
  }
}

TEST(ProbeJpegHeader, TellsAFileThatIsNoJpegFile) {
  resetMaxima();
  std::string file;
  // Here even the start of image is missing, which gives a message of its own, unlike the garbage
  // case above that begins with a proper one.
  const Probed probed = probeBytes("Just a text file\r\n", &file);
  EXPECT_EQ(probed.components, 0);
  EXPECT_EQ(probed.console, "Warning: " + file + " is not a JPEG file\r\n");
}

namespace {

// For death tests: the program's messages go where the test reads them.
void probeInChild(const std::string& name) {
  ::dup2(2, 1);
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t components = 0;
  probeJpegHeader(name, width, height, components);
  // The parent cannot see the child's variables, so the exit status carries the verdict: 0 stands
  // for exactly the 64 x 48, three-component picture that ReadsReadOnlyFiles writes.
  std::_Exit(width == 64 && height == 48 && components == 3 ? 0 : 1);
}

void probeAsUnprivilegedUser(const std::string& name) {
  // The group has to change first, since a process that has given up root may no longer change it.
  // Status 2 keeps a failure here apart from a wrong probe result, which is 1.
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
  probeInChild(name);
}

}  // namespace

// Photographs on a card or an archive are often read-only; the probe must
// not ask for more than reading. As root, write access is never refused,
// so the probe runs in a child that has given up root.
TEST(ProbeJpegHeader, ReadsReadOnlyFiles) {
  testing_support::TempDir directory;
  const auto host = directory.write("RO.JPG", makeJpeg(recipe(64, 48, 3, JpegKind::baseline)));
  ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
  // The child may run as another user, who needs search permission on the directory to reach the
  // file at all.
  ASSERT_EQ(::chmod(directory.path().c_str(), 0755), 0);
  const std::string name = dosName(host);
  EXPECT_EXIT(probeAsUnprivilegedUser(name), testing::ExitedWithCode(0), "");
}

TEST(ProbeJpegHeader, StopsOnAFileThatCannotBeOpened) {
  testing_support::TempDir directory;
  const std::string name = dosName(directory.path()) + "\\MISSING.JPG";
  // The child's own code ends with 0 or 1, so status 20 shows that the probe itself stopped the
  // program.
  EXPECT_EXIT(probeInChild(name), testing::ExitedWithCode(20),
              "^Error #2 opening file .*MISSING\\.JPG");
}
