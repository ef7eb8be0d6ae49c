// Every program of the chain under faults from outside: a file-size limit
// (ulimit -f), a kill -9 in the middle of its output followed by a rerun, and
// a panorama far wider than any camera photograph. What must hold: a failed
// write is reported as one, no file stands half-written under its final name,
// and no temp file outlives the next run of the same step.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
    std::string outputEnd;          // the last line(s) of the console output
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
       "RASZOOM: Error writing output file (file too large)!\r\n",
       {"IN.TGA"}},
      {"raspaste",
       {"OUT", "200", "200", "C", "MERGE.RSP"},
       {{"IN.TGA", image}, {"MERGE.RSP", "0 0 IN.TGA\r\n"}},
       50000,
       20,
       "Error writing to destination file (file too large)!\r\n",
       {"IN.TGA", "MERGE.RSP"}},
      {"raslabel",
       {"IN", "0", "190", "R", "HELLO"},
       {{"IN.TGA", image}},
       50000,
       20,
       "Error writing to file (file too large)!\r\n",
       {"IN.TGA"}},
      {"rasplan",
       {"/D-", "A", "B"},
       {{"A.JPG", photo}, {"B.JPG", photo}},
       1000,
       20,
       "Error #39 writing batch file (file too large)\r\n",
       {"A.JPG", "B.JPG", "INDEX.LCK"}},
      {"rasdjpeg",
       {"-t", "A.JPG"},
       {{"A.JPG", photo}},
       100000,
       20,
       "DJPEG: cannot write A.TGA (file too large)\r\n",
       {"A.JPG"}},
      {"rascjpeg",
       {"-q", "75", "-o", "-sm", "10", "INDEX.TGA"},
       {{"INDEX.TGA", image}},
       2000,
       20,
       "CJPEG: INDEX.JPG: Output file write error --- out of disk space? (file too large)\r\n",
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

// ---------------------------------------------------------------- kill -9 and a rerun

// Kills the program with SIGKILL once its temp file has appeared in the
// directory; true when it was killed so.
std::function<void(int)> killWhenTempAppears(const fs::path& directory, bool& killed) {
  return [&directory, &killed](int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (isTempName(entry.path().filename().string()) && entry.file_size(error) > 0) {
          killed = ::kill(pid, SIGKILL) == 0;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
}

std::vector<std::string> tempFiles(const RunResult& run) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : run.files) {
    if (isTempName(name)) names.push_back(name);
  }
  return names;
}

// A step killed outright leaves its temp file (no program can remove it
// then); running the same step again removes it before it starts, and the
// rerun leaves only its complete destination.
TEST(KilledRuns, TheRerunOfTheStepLeavesNoTempFile) {
  struct Case {
    std::string program;
    std::vector<std::string> words;
    std::string destination;
    std::size_t destinationSize;  // 0: any
  };
  TempDir dir;
  dir.write("SRC.TGA", colourTarga(6000, 3000));
  dir.write("MERGE.RSP", "0 0 SRC.TGA\r\n");
  jpegPhoto(dir, "BIG.JPG", 6000, 4000);
  const std::vector<Case> cases = {
      {"raszoom",
       {"/Q", "SRC.TGA", "OUT.TGS", "X*3", "X/4", "Y*3", "Y/4"},
       "OUT.TGS",
       18 + 4500 * 2250 * 3},
      {"raspaste",
       {"MERGED", "6000", "4000", "C", "MERGE.RSP"},
       "MERGED.TGA",
       18 + 6000 * 4000 * 3},
      {"rasdjpeg", {"-t", "BIG.JPG"}, "BIG.TGA", 18 + 6000 * 4000 * 3},
      {"rascjpeg", {"-q", "75", "-o", "-sm", "10", "SRC.TGA"}, "SRC.JPG", 0},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.directory = dir.path();
    options.timeoutSeconds = 120;
    bool killed = false;
    options.whileRunning = killWhenTempAppears(dir.path(), killed);
    const RunResult first = testing_support::runProgram(c.program, c.words, options);
    ASSERT_TRUE(killed) << c.program << " ended before its temp file was seen";
    EXPECT_EQ(first.exitCode, 128 + SIGKILL) << c.program;
    EXPECT_EQ(tempFiles(first).size(), 1u) << c.program;
    EXPECT_FALSE(first.files.count(c.destination)) << c.program;

    options.whileRunning = nullptr;
    const RunResult rerun = testing_support::runProgram(c.program, c.words, options);
    EXPECT_EQ(rerun.exitCode, 0) << c.program << "\n" << rerun.output;
    EXPECT_EQ(tempFiles(rerun), std::vector<std::string>()) << c.program;
    ASSERT_TRUE(rerun.files.count(c.destination)) << c.program;
    if (c.destinationSize != 0) {  // a JPEG file's size is the encoder's
      EXPECT_EQ(rerun.files.at(c.destination).size(), c.destinationSize) << c.program;
    }
  }
}

// What killed runs left and no rerun took away (the run was given up, say),
// CLEANUP.BAT removes with the rest of the work files: every temp file of the
// plan's own names, whichever step left it. Files of the user's beside them,
// even of names like a temp file's, stay byte for byte.
TEST(KilledRuns, CleanupRemovesEveryTempFileOfThePlan) {
  TempDir dir;
  jpegPhoto(dir, "A.JPG", 64, 48);
  jpegPhoto(dir, "B.JPG", 48, 64);
  RunOptions options;
  options.directory = dir.path();
  ASSERT_EQ(testing_support::runProgram("rasplan", {"/D-", "A", "B"}, options).exitCode, 0);
  for (const char* name : {"A.TS$", "A.TA$", "INDEX.TA$", "INDEX.JG$", "INDEX.BT$"}) {
    dir.write(name, "left by a killed run");
  }
  const std::map<std::string, std::string> users = {{"OUT.$$$", "the user's"},
                                                    {"budget.TG$", "the user's budget"},
                                                    {"scan of negative.tga", "the user's scan"},
                                                    {"C.TGS", "the user's"}};
  for (const auto& [name, bytes] : users) dir.write(name, bytes);
  const RunResult cleanup = testing_support::runProgram("rasbat", {"CLEANUP"}, options);
  EXPECT_EQ(cleanup.exitCode, 0) << cleanup.output;
  std::map<std::string, std::string> left = cleanup.files;
  EXPECT_EQ(left.size(), 2 + users.size()) << cleanup.output;
  for (const auto& [name, bytes] : users) EXPECT_EQ(left[name], bytes) << name;
  EXPECT_TRUE(left.contains("A.JPG") && left.contains("B.JPG"));
}

// ---------------------------------------------------------------- a panorama

// The number after `prefix` in the text ("X*" in a RASZOOM line, say).
int numberAfter(const std::string& text, const std::string& prefix) {
  const std::size_t at = text.find(prefix);
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + prefix.size()));
}

// A photograph 30000 pixels wide, far beyond the old limit of the scaler,
// goes through the whole chain: planned, decoded at full size (/F-), scaled
// to its stamp (which is exactly the box filter of the photograph), merged,
// labelled, compressed.
TEST(WidePhotographs, APanoramaOf30000By200GoesThroughTheWholeChain) {
  TempDir dir;
  jpegPhoto(dir, "PANORAMA.JPG", 30000, 200);
  jpegPhoto(dir, "SMALL.JPG", 640, 480);
  RunOptions options;
  options.directory = dir.path();
  options.timeoutSeconds = 300;
  const RunResult plan =
      testing_support::runProgram("rasplan", {"/D-", "/F-", "PANORAMA", "SMALL"}, options);
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  const RunResult index = testing_support::runProgram("rasbat", {"INDEX"}, options);
  ASSERT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with("*** Ready, index image successfully built ***\r\n"))
      << index.output;
  EXPECT_TRUE(index.files.count("INDEX.JPG"));
  for (const auto& [name, bytes] : index.files) {
    EXPECT_FALSE(name.ends_with(".TGS") || isTempName(name)) << name << " is left";
  }

  const std::string batch = dir.read("INDEX.BAT");
  const int m = numberAfter(batch, " X*"), n = numberAfter(batch, " X/");
  ASSERT_GT(m, 0);
  ASSERT_GT(n, 0);
  const std::string merge = dir.read("INDEX.MRG");  // the panorama's line comes first
  const int x = std::stoi(merge), y = std::stoi(merge.substr(merge.find(' ') + 1));
  const photos::Image stamp =
      photos::boxFilter(photos::decodeJpeg(dir.path() / "PANORAMA.JPG"), m, n);
  ASSERT_EQ(stamp.width, (30000 * m - 1) / n + 1);
  const photos::Image merged = photos::readTarga(dir.path() / "INDEX.TGA");
  ASSERT_GE(merged.width, x + stamp.width);
  ASSERT_GE(merged.height, y + stamp.height);
  int wrong = 0;
  for (int row = 0; row < stamp.height; ++row) {
    for (int column = 0; column < stamp.width; ++column) {
      for (int c = 0; c < 3; ++c) {
        wrong += merged.at(x + column, y + row, c) != stamp.at(column, row, c);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "stamp values that differ from the box filter";
}

}  // namespace
