// The per-entry blocks of INDEX.BAT run as jobs: the whole chain on generated
// photographs, run with one job and with several, must leave the same files
// and write the same console text; failures, breaks and termination requests
// must leave nothing half made.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codec/tests/photo.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::TerminalRun;
using testing_support::writeFile;

// The photographs in PHOTOS, the run in RUN, below a directory of 8.3 names
// (see ShortNameDir).
class WorkDir {
 public:
  WorkDir() {
    fs::create_directories(photos());
    fs::create_directories(run());
  }
  fs::path photos() const { return dir_.path() / "PHOTOS"; }
  fs::path run() const { return dir_.path() / "RUN"; }

 private:
  testing_support::ShortNameDir dir_{"RASJOBS", 'J'};
};

RunResult runIn(const fs::path& directory, const std::string& program,
                const std::vector<std::string>& words,
                std::function<void(int)> whileRunning = nullptr) {
  RunOptions options;
  options.directory = directory;
  options.timeoutSeconds = 600;
  options.whileRunning = std::move(whileRunning);
  return runProgram(program, words, options);
}

// A dozen photographs of mixed sizes, every third one grey.
void makePhotos(const WorkDir& work, int count = 12, int scale = 1, bool progressive = false) {
  for (int i = 1; i <= count; ++i) {
    photos::PhotoRecipe recipe;
    recipe.width = scale * (400 + 53 * i);
    recipe.height = scale * (300 + 31 * ((i * 7) % 12));
    recipe.seed = static_cast<unsigned>(i);
    if (i % 3 == 0) recipe.colour = photos::Colour::grey;
    if (progressive) recipe.coding = photos::Coding::progressive;
    char name[16];
    std::snprintf(name, sizeof name, "P%02d.JPG", i);
    std::string error;
    ASSERT_TRUE(photos::writePhoto(work.photos() / name, recipe, &error)) << error;
  }
}

void plan(const WorkDir& work) {
  const RunResult planned = runIn(work.run(), "rasplan", {"/D-", "..\\PHOTOS"});
  ASSERT_EQ(planned.exitCode, 0) << planned.output;
}

// The files of the run directory by name, the batch files and scripts aside.
std::map<std::string, std::string> workFiles(const WorkDir& work, const std::string& extension) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(work.run())) {
    if (entry.path().extension() == extension) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
  }
  return files;
}

void removeWorkFiles(const WorkDir& work) {
  for (const auto& entry : fs::directory_iterator(work.run())) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".TGS" || extension == ".TGA" || extension == ".JPG" || extension == ".$$$") {
      fs::remove(entry.path());
    }
  }
}

// The lines of INDEX.BAT up to the merge: a batch that only makes the stamps.
void writeStampsOnlyBatch(const WorkDir& work) {
  const std::string text = readFile(work.run() / "INDEX.BAT");
  const std::size_t merge = text.find("ECHO *** Merging");
  ASSERT_NE(merge, std::string::npos);
  writeFile(work.run() / "STAMPS.BAT", text.substr(0, merge));
}

// Every Targa file left is complete: its size is what its header says, and no
// temporary file is left beside it.
void expectNothingPartial(const WorkDir& work) {
  for (const auto& entry : fs::directory_iterator(work.run())) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    EXPECT_NE(extension, ".$$$") << name << " is a temporary file left behind";
    if (extension != ".TGS" && extension != ".TGA") continue;
    const std::string bytes = readFile(entry.path());
    ASSERT_GE(bytes.size(), 18u) << name;
    auto word = [&](std::size_t at) {
      return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    const std::size_t pixelBytes = static_cast<unsigned char>(bytes[16]) / 8;
    EXPECT_EQ(bytes.size(), 18 + static_cast<std::size_t>(bytes[0]) +
                                static_cast<std::size_t>(word(12)) * word(14) * pixelBytes)
        << name << " is incomplete";
  }
}

// With one job and with eight: the same stamps, the same merged image, the same
// index image and the same console text.
TEST(Jobs, MakeTheSameFilesAndConsoleTextAsASerialRun) {
  WorkDir work;
  makePhotos(work);
  plan(work);
  writeStampsOnlyBatch(work);

  std::map<std::string, std::string> stamps[2];
  std::string consoles[2];
  std::map<std::string, std::string> images[2];
  const char* jobs[2] = {"/J1", "/J8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(jobs[i]);
    removeWorkFiles(work);
    const RunResult made = runIn(work.run(), "rasbat", {jobs[i], "STAMPS"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    stamps[i] = workFiles(work, ".TGS");
    EXPECT_EQ(stamps[i].size(), 12u);
    expectNothingPartial(work);

    removeWorkFiles(work);
    const RunResult whole = runIn(work.run(), "rasbat", {jobs[i], "INDEX"});
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    consoles[i] = whole.output;
    images[i] = workFiles(work, ".TGA");
    images[i]["INDEX.JPG"] = readFile(work.run() / "INDEX.JPG");
  }
  EXPECT_TRUE(stamps[0] == stamps[1]) << "the stamps differ";
  EXPECT_TRUE(images[0] == images[1]) << "INDEX.TGA or INDEX.JPG differ";
  EXPECT_EQ(consoles[0], consoles[1]);
}

// A photograph broken after planning stops the batch in its error block as a
// serial run does; the stamps of the blocks that ran beside it stay, and once
// the photograph is mended the next run finishes the same index image.
TEST(Jobs, StopAtABrokenPhotographLikeASerialRunAndFinishOnceItIsMended) {
  WorkDir work;
  makePhotos(work);
  plan(work);
  const fs::path broken = work.photos() / "P04.JPG";
  const std::string good = readFile(broken);
  const fs::file_time_type time = fs::last_write_time(broken);
  auto setPhoto = [&](const std::string& bytes) {
    writeFile(broken, bytes);
    fs::last_write_time(broken, time);
  };

  const RunResult clean = runIn(work.run(), "rasbat", {"/J1", "INDEX"});
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  const std::string cleanIndex = readFile(work.run() / "INDEX.JPG");

  std::string damaged = good;
  damaged[0] = damaged[1] = 0;  // no start-of-image marker: nothing can be decoded
  std::string consoles[2];
  std::size_t kept[2];
  const char* jobs[2] = {"/J1", "/J8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(jobs[i]);
    removeWorkFiles(work);
    setPhoto(damaged);
    const RunResult failed = runIn(work.run(), "rasbat", {jobs[i], "INDEX"});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_NE(failed.output.find("An error occured during processing, keeping intact stamps."),
              std::string::npos)
        << failed.output;
    consoles[i] = failed.output;
    kept[i] = workFiles(work, ".TGS").size();
    expectNothingPartial(work);
  }
  EXPECT_EQ(consoles[0], consoles[1]);
  EXPECT_EQ(kept[0], 3u) << "a serial run stops at the fourth photograph";
  EXPECT_GT(kept[1], kept[0]) << "the blocks that ran beside the broken one keep their stamps";

  setPhoto(good);
  const RunResult mended = runIn(work.run(), "rasbat", {"/J8", "INDEX"});
  EXPECT_EQ(mended.exitCode, 0) << mended.output;
  EXPECT_TRUE(readFile(work.run() / "INDEX.JPG") == cleanIndex) << "INDEX.JPG differs";
}

// A block whose lines were edited by hand runs serially in its place; the
// blocks around it still run as jobs, and the console reads as a serial run.
TEST(Jobs, RunAHandEditedBlockSeriallyInItsPlace) {
  WorkDir work;
  makePhotos(work);
  plan(work);
  writeStampsOnlyBatch(work);
  std::string text = readFile(work.run() / "STAMPS.BAT");
  const std::string line = "ECHO P05.TGS already exists";
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, line.size(), "ECHO P05.TGS is there already");
  writeFile(work.run() / "STAMPS.BAT", text);

  // A whole stamp of the planned size, which the edited block takes.
  ASSERT_EQ(runIn(work.run(), "rasbat", {"/J1", "STAMPS"}).exitCode, 0);
  const std::string stamp = readFile(work.run() / "P05.TGS");
  ASSERT_FALSE(stamp.empty());

  std::string consoles[2];
  const char* jobs[2] = {"/J1", "/J8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(jobs[i]);
    removeWorkFiles(work);
    writeFile(work.run() / "P05.TGS", stamp);  // the edited block takes its other way
    const RunResult result = runIn(work.run(), "rasbat", {jobs[i], "STAMPS"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    consoles[i] = result.output;
  }
  EXPECT_EQ(consoles[0], consoles[1]);
  const std::size_t edited = consoles[1].find("P05.TGS is there already\r\n");
  EXPECT_NE(edited, std::string::npos);
  EXPECT_LT(consoles[1].find("P04.TGS"), edited);
  EXPECT_GT(consoles[1].find("P06.TGS"), edited);
}

// A file system too small for eight decoded photographs at once, but not for
// one: the blocks that fail for want of space while others run are run again
// alone, and the batch completes with the index image of a serial run.
TEST(Jobs, RunABlockAgainAloneWhenItFailedOnlyBesideOthers) {
  WorkDir work;
  makePhotos(work, 12, 2);
  plan(work);
  const fs::path small = work.run().parent_path() / "SMALL";
  fs::create_directories(small);
  const RunResult mounted =
      runIn(small, "/bin/mount", {"-t", "tmpfs", "-o", "size=12m", "tmpfs", small.string()});
  if (mounted.exitCode != 0) GTEST_SKIP() << "no small file system can be mounted here (not root)";
  for (const char* name : {"INDEX.BAT", "INDEX.MRG", "INDEX.WRT", "CLEANUP.BAT"}) {
    fs::copy_file(work.run() / name, small / name);
  }
  const RunResult serial = runIn(small, "rasbat", {"/J1", "INDEX"});
  EXPECT_EQ(serial.exitCode, 0) << serial.output;
  const std::string serialIndex = readFile(small / "INDEX.JPG");
  fs::remove(small / "INDEX.JPG");
  fs::remove(small / "INDEX.TGA");

  const RunResult result = runIn(small, "rasbat", {"/J8", "INDEX"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(result.output, serial.output);
  EXPECT_TRUE(readFile(small / "INDEX.JPG") == serialIndex) << "INDEX.JPG differs";
  runIn(work.run(), "/bin/umount", {small.string()});
}

// Photographs that take a while to decode, for breaking in while jobs run.
void makeSlowPhotos(const WorkDir& work) {
  makePhotos(work, 24, 3, true);
}

// Ctrl-C at the terminal while jobs run: one question for all of them. Y ends
// every job, leaving nothing half made; N lets them go on and the batch
// completes. Either way a later run gives the index image of an undisturbed run.
TEST(Jobs, AskOnceOnCtrlCAndEndEveryJobOnYes) {
  WorkDir work;
  makeSlowPhotos(work);
  plan(work);
  const RunResult clean = runIn(work.run(), "rasbat", {"/J8", "INDEX"});
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  const std::string cleanIndex = readFile(work.run() / "INDEX.JPG");

  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(std::string("answer ") + answer);
    removeWorkFiles(work);
    TerminalRun terminal("rasbat", {"/J8", "INDEX"}, work.run());
    ASSERT_TRUE(terminal.waitFor("Decoding and scaling: 0 of 24 photographs")) << terminal.output();
    terminal.type("\x03");
    ASSERT_TRUE(terminal.waitFor("Terminate batch job (Y/N)? ")) << terminal.output();
    terminal.type(answer);
    const int exitCode = terminal.finish(120000);
    const std::string& output = terminal.output();
    const std::size_t asked = output.find("Terminate batch job (Y/N)? ");
    EXPECT_EQ(output.find("Terminate batch job (Y/N)? ", asked + 1), std::string::npos)
        << "asked once";
    if (answer[0] == 'y') {
      EXPECT_EQ(exitCode, 20) << "as a serial run ends after the stopped program";
      EXPECT_EQ(output.find("*** Merging scaled images ***"), std::string::npos) << output;
      expectNothingPartial(work);
      const RunResult rerun = runIn(work.run(), "rasbat", {"INDEX"});
      EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
    } else {
      EXPECT_EQ(exitCode, 0) << output;
      EXPECT_NE(output.find("*** Ready, index image successfully built ***"), std::string::npos)
          << output;
    }
    EXPECT_TRUE(readFile(work.run() / "INDEX.JPG") == cleanIndex) << "INDEX.JPG differs";
  }
}

// A termination request ends every job the same way, and rasbat with 20.
TEST(Jobs, EndEveryJobOnATerminationRequest) {
  WorkDir work;
  makeSlowPhotos(work);
  plan(work);
  const RunResult clean = runIn(work.run(), "rasbat", {"/J8", "INDEX"});
  ASSERT_EQ(clean.exitCode, 0) << clean.output;
  const std::string cleanIndex = readFile(work.run() / "INDEX.JPG");
  removeWorkFiles(work);

  const RunResult ended = runIn(work.run(), "rasbat", {"/J8", "INDEX"}, [&](int pid) {
    for (int i = 0; i < 2000 && workFiles(work, ".TGA").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGTERM);
  });
  EXPECT_EQ(ended.exitCode, 20) << ended.output;
  expectNothingPartial(work);
  const RunResult rerun = runIn(work.run(), "rasbat", {"INDEX"});
  EXPECT_EQ(rerun.exitCode, 0) << rerun.output;
  EXPECT_TRUE(readFile(work.run() / "INDEX.JPG") == cleanIndex) << "INDEX.JPG differs";
}

}  // namespace
