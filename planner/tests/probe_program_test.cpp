// rasplan's header probe and summary as the user sees them: damaged headers
// never crash it, the summary lines and the colour decision, the stop with
// fewer than two JPEG files, names that are no regular files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "planner/tests/planner_fixtures.h"
#include "tests/support/exif_segment.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

// Cuts the output after the line that starts with "------ ", line end included, so tests whose
// runs go on to plan compare only the probe's part. Without such a line the whole output comes
// back, and a failed comparison then shows everything the program said.
std::string throughSummary(const std::string& output) {
  const std::size_t total = output.find("------ ");
  if (total == std::string::npos) return output;
  return output.substr(0, output.find("\r\n", total) + 2);
}

}  // namespace

TEST(ProbeImages, SurvivesDamagedHeaders) {
  const std::string soi = startOfImage();
  const std::string good = soi + segment(0xFE, "ab") + frameHeader(0xC0, 640, 480, 3) + scanData();
  // substr() past the end quietly returns the whole string, so without 41 bytes the longest cuts
  // below would not be cuts at all.
  ASSERT_GE(good.size(), 41u);

  // What the run should say: the file ended while being read, one usable photograph was found, or
  // the file was rejected and the run went on to the summary.
  enum Outcome { shortRead, oneImage, notJpeg };
  struct Case {
    std::string note;
    std::string bytes;
    Outcome outcome;
  };
  std::vector<Case> cases;
  // The frame header's six bytes end at byte 18: any shorter file runs out
  // while being read.
  for (std::size_t length = 0; length <= 40; ++length) {
    // The 18 is 2 bytes for the start of image, 6 for the comment segment (marker, length, "ab"),
    // 4 for the frame's marker and length, and 6 for precision, height, width and component count.
    // A cut after that still counts as an image, since the probe needs nothing further.
    cases.push_back({"cut to " + std::to_string(length) + " bytes", good.substr(0, length),
                     length < 18 ? shortRead : oneImage});
  }
  // The segment claims 0xFFF0 = 65520 bytes but only 30 follow, so skipping it meets the end of
  // the file.
  cases.push_back(
      {"segment past the end", soi + "\xFF\xE1\xFF\xF0" + std::string(30, 'x'), shortRead});
  cases.push_back({"garbage after FF D8", soi + "\x12\x34\x56\x78\x9A", notJpeg});
  // A segment's length counts its own two bytes, so 0 and 1 are impossible while 2 means an empty
  // segment. The explicit sizes keep the zero bytes, at which a plain literal would end.
  cases.push_back({"length 0", soi + std::string("\xFF\xE0\x00\x00\x00\x00", 6), notJpeg});
  cases.push_back({"length 1", soi + std::string("\xFF\xE0\x00\x01\x00\x00", 6), notJpeg});
  cases.push_back({"length 2",
                   soi + std::string("\xFF\xE0\x00\x02", 4) + frameHeader(0xC0, 640, 480, 3),
                   oneImage});
  // Any number of FF bytes may precede a marker code. substr(1) drops the header's own FF, so the
  // last of the thousand takes its place before C0.
  cases.push_back({"many fill bytes",
                   soi + std::string(1000, '\xFF') + frameHeader(0xC0, 640, 480, 3).substr(1),
                   oneImage});
  // Like every oneImage case this must be 640 x 480 in colour, because the expected summary line
  // below is fixed to that.
  cases.push_back({"progressive photograph", makeJpeg([] {
                     JpegRecipe r;
                     r.width = 640;
                     r.height = 480;
                     r.kind = JpegKind::progressive;
                     r.exifBytes = 5000;
                     r.comment = "x";
                     return r;
                   }()),
                   oneImage});

  for (const Case& c : cases) {
    // A new folder for each case, so nothing a run leaves behind can reach the next one.
    testing_support::TempDir directory;
    const std::string name = dosName(directory.write("PHOTO.JPG", c.bytes));
    const auto result = runPlanner(directory, {"/D-", "PHOTO"});
    std::string expected = kBanner;
    switch (c.outcome) {
      // An unexpected end stops the run at once: no summary line and no count of files follow.
      case shortRead:
        expected += "Error #100 reading from file " + name + " (unexpected end of file)\r\n";
        break;
      case oneImage:
        expected += summaryLine(name, 640, 480, false) +
                    "------ 1 files, index image will be true colour\r\n";
        expected += "Error: at least two files needed\r\n";
        break;
      // A rejected file is named twice, in the warning and in the list. With no photograph left
      // the index image counts as greyscale.
      case notJpeg:
        expected += "Warning: missing segment marker in " + name + "\r\n" + name +
                    "    is not a JPEG file\r\n" +
                    "------ 0 files, index image will be greyscale\r\n" +
                    "Error: at least two files needed\r\n";
        break;
    }
    // Even the good photograph ends in 20, being only one file, so it is the output that tells the
    // outcomes apart.
    EXPECT_EQ(result.exitCode, 20) << c.note;
    EXPECT_EQ(result.output, expected) << c.note;
  }
}

TEST(ProbeImages, PrintsOneLinePerImageAndTheTotal) {
  testing_support::TempDir directory;
  directory.write("A.JPG", startOfImage() + frameHeader(0xC0, 640, 480, 3));
  // 65535 is the largest size a frame header's 16 bits can hold.
  directory.write("ABCDEFGH.JPG", startOfImage() + frameHeader(0xC2, 65535, 1, 1));
  directory.write("B.JPG", startOfImage() + frameHeader(0xC1, 1024, 65535, 4));
  directory.write("C.JPG", "text\r\n");
  directory.write("D.JPG", startOfImage() + frameHeader(0xC3, 640, 480, 3));
  const std::string dir = dosName(directory.path()) + "\\";
  const auto result = runPlanner(directory, {"/D-", "*"});
  // Warnings come first, then the rejected files, then the images, each group in name order. A
  // height of five digits fills its column, so "true colour" follows 65535 without a blank. Only
  // the three images are counted, not the five files.
  EXPECT_EQ(throughSummary(result.output),
            kBanner + "Warning: " + dir + "C.JPG is not a JPEG file\r\n" +            //
                "Warning: " + dir + "D.JPG is a lossless JPEG (not supported)\r\n" +  //
                dir + "C.JPG        is not a JPEG file\r\n" +                         //
                dir + "D.JPG        is a lossless JPEG (not supported)\r\n" +         //
                dir + "A.JPG           640*480  true colour\r\n" +                    //
                dir + "ABCDEFGH.JPG  65535*1    greyscale\r\n" +                      //
                dir + "B.JPG          1024*65535true colour\r\n" +                    //
                "------ 3 files, index image will be true colour\r\n");
}

// Orientations 5 to 8 turn the picture by a quarter, so width and height change places: 640 x 480
// is listed as 480*640. Orientations 1 to 4 leave the size as it is.
TEST(ProbeImages, SeesPhotographsUprightAndGivesHostNamesThatDifferFromTheDosName) {
  auto exif = [](int orientation, bool bigEndian) {
    const std::vector<std::uint8_t> bytes = testing_support::exifSegment(orientation, bigEndian);
    return segment(0xE1, std::string(bytes.begin(), bytes.end()));
  };
  const std::string frame = frameHeader(0xC0, 640, 480, 3);
  std::string damaged = exif(6, false);
  // Past the 4 bytes of marker and length come "Exif" with two zeros (6) and the byte order and
  // magic number (4), then the offset. In little-endian order its low byte is first, so F0 makes
  // it at least 240. The photograph is still listed, with its size unturned.
  damaged[4 + 10] = '\xF0';  // the first directory's offset points past the segment
  // The size 33 carries the payload past the zero byte inside it: 28 characters, the zero and 4
  // more.
  const std::string xmp = segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
  testing_support::TempDir directory;
  directory.write("A.JPG", startOfImage() + exif(6, false) + frame);
  directory.write("B.JPG", startOfImage() + exif(8, true) + segment(0xFE, "c") + frame);
  directory.write("C.JPG", startOfImage() + exif(3, true) + frame);
  directory.write("D.JPG", startOfImage() + damaged + frame);
  directory.write("E.JPG", startOfImage() + xmp + exif(5, false) + frame);  // XMP is no Exif
  // The first Exif segment decides: orientation 1 holds and the later 7 is ignored, so the size
  // stays 640*480.
  directory.write("F.JPG", startOfImage() + exif(1, false) + exif(7, false) + frame);
  directory.write("IMG_20240101_120000.jpg",
                  startOfImage() + exif(6, true) + frameHeader(0xC0, 4000, 3000, 1));
  directory.write("b.jpg", startOfImage() + frame);  // B.JPG is taken: an alias
  directory.write("Caf\xC3\xA9 au lait.jpg", startOfImage() + frame);
  const std::string dir = dosName(directory.path()) + "\\";
  const auto result = runPlanner(directory, {"/D-", "*"});
  // Lines are sorted by DOS name, so the alias B~1.JPG stands between B.JPG and C.JPG. The host
  // name is added only where it differs, with its bytes unchanged.
  EXPECT_EQ(throughSummary(result.output),
            kBanner +                                                      //
                dir + "A.JPG           480*640  true colour\r\n" +         //
                dir + "B.JPG           480*640  true colour\r\n" +         //
                dir + "B~1.JPG         640*480  true colour  b.jpg\r\n" +  //
                dir + "C.JPG           640*480  true colour\r\n" +         //
                dir + "CAF__A~1.JPG    640*480  true colour  Caf\xC3\xA9 au lait.jpg\r\n" + dir +
                "D.JPG           640*480  true colour\r\n" +        //
                dir + "E.JPG           480*640  true colour\r\n" +  //
                dir + "F.JPG           640*480  true colour\r\n" +  //
                dir + "IMG_20~1.JPG   3000*4000 greyscale    IMG_20240101_120000.jpg\r\n" +
                "------ 9 files, index image will be true colour\r\n");
}

TEST(ProbeImages, MakesTheIndexImageGreyOnlyWhenEveryPhotographIsGrey) {
  struct Case {
    std::vector<int> components;
    std::string option;
    const char* mode;
  };
  // One photograph with 3 or 4 components is enough for true colour, as in {1, 3, 1}. /G and /C
  // override what the photographs say, in either direction.
  const std::vector<Case> cases = {
      {{1, 1}, "/D-", "greyscale"},   {{1, 3, 1}, "/D-", "true colour"},
      {{4, 1}, "/D-", "true colour"}, {{3, 3}, "/G", "greyscale"},
      {{1, 1}, "/C", "true colour"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    for (std::size_t i = 0; i < c.components.size(); ++i) {
      // Files are named A.JPG, B.JPG and so on by their place in the list.
      directory.write(std::string(1, static_cast<char>('A' + i)) + ".JPG",
                      startOfImage() + frameHeader(0xC0, 64, 48, c.components[i]));
    }
    const auto result = runPlanner(directory, {c.option, "/D-", "*"});
    EXPECT_NE(result.output.find("------ " + std::to_string(c.components.size()) +
                                 " files, index image will be " + c.mode + "\r\n"),
              std::string::npos)
        << c.option << " " << c.components.size();
  }
}

// Everything a photo folder may hold under a photograph's name besides a
// photograph: a FIFO (whose open used to wait for ever), a device, a socket,
// a folder, a link to nowhere. Each that is something is named in a warning
// and left out; a dangling link is no file at all to the DOS view. The plan is
// made of the two photographs.
TEST(ProbeImages, WarnsOfNamesThatAreNoRegularFilesAndLeavesThemOut) {
  testing_support::TempDir directory;
  const std::filesystem::path& path = directory.path();
  directory.write("A.JPG", startOfImage() + frameHeader(0xC0, 640, 480, 3));
  directory.write("B.JPG", startOfImage() + frameHeader(0xC0, 480, 640, 3));
  // Nothing ever opens the other end, so a plain blocking open for reading would not return.
  ASSERT_EQ(::mkfifo((path / "FIFO.JPG").c_str(), 0644), 0);
  // A link to a device stands in for a device node, which normally takes privileges to create.
  std::filesystem::create_symlink("/dev/null", path / "DEVICE.JPG");
  std::filesystem::create_symlink(path / "GONE.JPG", path / "DANGLING.JPG");
  std::filesystem::create_directory(path / "ALBUM.JPG");
  // A folder without the .JPG ending does not match as a photograph, so no warning is expected for
  // it.
  std::filesystem::create_directory(path / "SUB");
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (path / "SOCKET.JPG").string();
  // Strictly less, because the copy below also takes the terminating zero. A very long temporary
  // path fails here instead of overrunning the address.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // bind() alone creates the socket's name in the folder; no listen() is needed.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  testing_support::RunOptions options;
  options.directory = path;
  // The time limit makes a run that hangs on one of these names fail the test instead of blocking
  // it.
  options.timeoutSeconds = 20;
  options.unset = {"TEMP", "TMP"};
  const auto result = testing_support::runProgram("rasplan", {"/D-", "*"}, options);
  ::close(listening);

  const std::string dir = dosName(path) + "\\";
  std::string expected = kBanner;
  // Neither DANGLING.JPG nor SUB may appear; the comparison of the whole text would show them.
  for (const char* name : {"ALBUM.JPG", "DEVICE.JPG", "FIFO.JPG", "SOCKET.JPG"}) {
    expected += "Warning: " + dir + name + " is not a regular file\r\n";
  }
  expected += dir + "ALBUM.JPG    is not a JPEG file\r\n" +  //
              dir + "DEVICE.JPG   is not a JPEG file\r\n" +  //
              dir + "FIFO.JPG     is not a JPEG file\r\n" +  //
              dir + "SOCKET.JPG   is not a JPEG file\r\n" +  //
              summaryLine(dir + "A.JPG", 640, 480, false) +  //
              summaryLine(dir + "B.JPG", 480, 640, false) +  //
              "------ 2 files, index image will be true colour\r\n";
  // The two real photographs are enough for a plan, so the warnings do not change the exit code
  // and the batch file is written.
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(throughSummary(result.output), expected);
  EXPECT_TRUE(result.files.count("INDEX.BAT"));
}
