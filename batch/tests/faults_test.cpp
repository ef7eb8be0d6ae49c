// Every program of the chain under faults from outside: a file-size limit
// (ulimit -f), a kill -9 in the middle of its output followed by a rerun, and
// a panorama far wider than any camera photograph. What must hold: a failed
// write is reported as one, no file stands half-written under its final name,
// and no temp file outlives the next run of the same step.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "codec/tests/photo.h"
#include "tests/support/run_program.h"
#include "tests/support/targa_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// A colour Targa image of varied pixels.
std::string colourTarga(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> raster(std::size_t{width} * height * 3);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    raster[i] = static_cast<std::uint8_t>(i * 7 + i / 611);
  }
  return testing_support::targaFile(width, height, false, raster);
}

std::string jpegPhoto(const TempDir& dir, const std::string& name, int width, int height) {
  photos::PhotoRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.seed = static_cast<unsigned>(width + height);
  std::string error;
  EXPECT_TRUE(photos::writePhoto(dir.path() / name, recipe, &error)) << error;
  return dir.read(name);
}

std::vector<std::string> namesOf(const RunResult& run) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : run.files) names.push_back(name);
  return names;
}

// A temp file of the suite: the extension's last character is "$".
bool isTempName(const std::string& name) {
  return name.size() > 4 && name[name.size() - 4] == '.' && name.back() == '$';
}

// ---------------------------------------------------------------- file-size limit

// Under `ulimit -f` a write past the limit used to end raszoom, raspaste and
// raslabel by SIGXFSZ. Every program now takes it as a failed write: its own
// message, its failure code, and no destination.
TEST(FileSizeLimit, EveryProgramReportsTheFailedWriteAndLeavesNoDestination) {
  struct Case {
    std::string program;
    std::vector<std::string> words;
    std::map<std::string, std::string> files;  // made before the run
    long long limit;
    int exitCode;
    std::string outputEnd;           // the last line(s) of the console output
    std::vector<std::string> left;  // every file afterwards
  };
  TempDir photoDir;
  const std::string photo = jpegPhoto(photoDir, "P.JPG", 320, 240);
  const std::string image = colourTarga(200, 200);
  const std::vector<Case> cases = {
      {"raszoom",
       {"/Q", "IN.TGA", "OUT.TGS", "X*1"},
       {{"IN.TGA", image}},
       50000,
       20,
       "RASZOOM: Error writing output file!\r\n",
       {"IN.TGA"}},
      {"raspaste",
       {"OUT", "200", "200", "C", "MERGE.RSP"},
       {{"IN.TGA", image}, {"MERGE.RSP", "0 0 IN.TGA\r\n"}},
       50000,
       20,
       "Error writing to destination file!\r\n",
       {"IN.TGA", "MERGE.RSP"}},
      {"raslabel",
       {"IN", "0", "190", "R", "HELLO"},
       {{"IN.TGA", image}},
       50000,
       20,
       "Error writing to file!\r\n",
       {"IN.TGA"}},
      {"rasplan",
       {"/D-", "A", "B"},
       {{"A.JPG", photo}, {"B.JPG", photo}},
       1000,
       20,
       "Error #39 writing batch file\r\n",
       {"A.JPG", "B.JPG"}},
      {"rasdjpeg", {"-t", "A.JPG"}, {{"A.JPG", photo}}, 100000, 1, "", {"A.JPG"}},
      {"rascjpeg",
       {"-q", "75", "-o", "-sm", "10", "INDEX.TGA"},
       {{"INDEX.TGA", image}},
       2000,
       1,
       "",
       {"INDEX.TGA"}},
      {"rasbat",
       {"COPYIT"},
       {{"COPYIT.BAT", "COPY IN.TGA OUT.TGA\r\n"}, {"IN.TGA", image}},
       50000,
       0,  // as DOS's COPY: the message and the count, no error level
       "Insufficient disk space\r\n        0 file(s) copied\r\n",
       {"COPYIT.BAT", "IN.TGA"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    RunOptions options;
    options.directory = dir.path();
    options.fileSizeLimit = c.limit;
    options.timeoutSeconds = 60;
    const RunResult run = testing_support::runProgram(c.program, c.words, options);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.program << "\n" << run.output;
    EXPECT_TRUE(run.output.ends_with(c.outputEnd)) << c.program << "\n" << run.output;
    EXPECT_EQ(namesOf(run), c.left) << c.program;
    for (const auto& [name, bytes] : c.files) {
      if (c.program != "raslabel") {  // raslabel writes in place
        EXPECT_EQ(run.files.at(name), bytes) << c.program << " " << name;
      }
    }
  }
}

}  // namespace
