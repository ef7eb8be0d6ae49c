// Outputs that are no regular file: a device (a null device of the test's
// own) is written directly and stays a device; a symbolic link stays a link,
// and the file it points to gets the output. No temp file is left beside
// either. Each program that writes a file, and raslabel, which writes into
// an existing image in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/targa_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// Every name below the directory (links and devices too), "SUB/REAL.TGA".
std::set<std::string> entriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    names.insert(fs::relative(entry.path(), directory).string());
  }
  return names;
}

std::string image() {
  std::vector<std::uint8_t> raster(8 * 8 * 3);
  for (std::size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<std::uint8_t>(i * 7);
  return testing_support::targaFile(8, 8, false, raster);
}

// A JPEG file of the image, as rascjpeg makes it.
std::string jpeg() {
  TempDir dir;
  dir.write("IN.TGA", image());
  RunOptions options;
  options.directory = dir.path();
  const RunResult made = runProgram("rascjpeg", {"IN.TGA"}, options);
  EXPECT_EQ(made.exitCode, 0) << made.output;
  return dir.read("IN.JPG");
}

struct Program {
  const char* program;
  std::vector<std::string> words;
  const char* output;  // the name the program writes
  std::map<std::string, std::string> inputs;
  const char* begins;  // how the output begins
  bool inPlace;        // writes into an existing image (the link's file)
};

std::vector<Program> programs() {
  const std::string tga = image();
  return {
      {"rasdjpeg",
       {"-t", "-outfile", "OUT.TGA", "IN.JPG"},
       "OUT.TGA",
       {{"IN.JPG", jpeg()}},
       "",
       false},
      {"rascjpeg", {"IN.TGA"}, "IN.JPG", {{"IN.TGA", tga}}, "\xFF\xD8", false},
      {"raszoom", {"/Q", "X/2", "IN", "OUT"}, "OUT.TGA", {{"IN.TGA", tga}}, "", false},
      {"raspaste",
       {"OUT", "8", "8", "C", "PASTE.TXT"},
       "OUT.TGA",
       {{"IN.TGA", tga}, {"PASTE.TXT", "0 0 IN\r\n"}},
       "",
       false},
      {"rasbat",
       {"T"},
       "OUT.TGA",
       {{"IN.TGA", tga}, {"T.BAT", "COPY IN.TGA OUT.TGA\r\n"}},
       "",
       false},
      {"raslabel", {"OUT", "0", "0", "R", "A"}, "OUT.TGA", {}, "", true},
  };
}

RunResult run(const Program& p, const TempDir& dir) {
  RunOptions options;
  options.directory = dir.path();
  options.input = "y";  // raszoom and raspaste ask before they replace a name
  return runProgram(p.program, p.words, options);
}

void writeInputs(const Program& p, const TempDir& dir) {
  for (const auto& [name, bytes] : p.inputs) dir.write(name, bytes);
}

}  // namespace

TEST(Outputs, ASymbolicLinkStaysAndItsFileGetsTheOutput) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.program);
    TempDir dir;
    writeInputs(p, dir);
    const std::string old = p.inPlace ? image() : std::string("old");
    dir.write(std::string("SUB/REAL") + fs::path(p.output).extension().string(), old);
    const std::string target = "SUB/REAL" + fs::path(p.output).extension().string();
    fs::create_symlink(target, dir.path() / p.output);
    std::set<std::string> before = entriesOf(dir.path());

    const RunResult result = run(p, dir);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    ASSERT_TRUE(fs::is_symlink(dir.path() / p.output));
    EXPECT_EQ(fs::read_symlink(dir.path() / p.output), target);
    const std::string written = dir.read(target);
    EXPECT_NE(written, old);
    EXPECT_TRUE(written.starts_with(p.begins));
    if (p.inPlace) {
      EXPECT_EQ(written.size(), old.size());
    }
    EXPECT_EQ(entriesOf(dir.path()), before) << "no temp file left, nothing else made";
  }
}

TEST(Outputs, ADeviceIsWrittenDirectlyAndStaysADevice) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.program);
    TempDir dir;
    writeInputs(p, dir);
    const fs::path device = dir.path() / p.output;
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "mknod needs root: no device of the test's own to write to";
    }
    const std::set<std::string> before = entriesOf(dir.path());

    const RunResult result = run(p, dir);
    // raslabel finds no image in the device (it reads as empty) and says so.
    EXPECT_EQ(result.exitCode == 0, !p.inPlace) << result.output;
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(entriesOf(dir.path()), before) << "no temp file left, nothing else made";
  }
}
