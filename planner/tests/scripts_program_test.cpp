// A whole rasplan run on real JPEG files, checked against the four files
// worked out by hand, runs whose scripts cannot all be created or written,
// and what a plan does with the work files of an earlier one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/plan_files.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;
using testing_support::crlf;

namespace {

JpegRecipe photo(int width, int height, int components) {
  JpegRecipe r;
  r.width = width;
  r.height = height;
  r.components = components;
  return r;
}

// The size, the time of last change and the device and inode of a file, as
// the decoder is told them.
std::string identity(const std::filesystem::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtime) + " " +
         std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string block(const std::string& label, const std::string& photograph,
                  const std::string& identity, const std::string& stamp, const std::string& scale) {
  return crlf("IF EXIST " + label + ".TGS DJPEG -check -stamp " + label + ".TGS " + stamp +
              " -identity " + identity + " " + photograph + "\n" +                 //
              "IF ERRORLEVEL 20 GOTO SCRPTERR\n" +                                 //
              "IF EXIST " + label + ".TGS GOTO " + label + "S\n" +                 //
              "IF EXIST " + label + ".TGA DEL " + label + ".TGA >NUL\n" +          //
              "DJPEG -t -outfile " + label + ".TGA -identity " + identity + " " +  //
              photograph + "\n" +                                                  //
              "IF ERRORLEVEL 20 GOTO SCRPTERR\n" +                                 //
              "RASZOOM /Q " + label + ".TGA " + label + ".TGS " + scale + "\n" +   //
              "IF ERRORLEVEL 20 GOTO SCRPTERR\n" +                                 //
              "GOTO " + label + "A\n" +                                            //
              ":" + label + "S\n" +                                                //
              "ECHO " + label + ".TGS already exists\n" + ":" + label + "A\n" +    //
              "IF EXIST " + label + ".TGA DEL " + label + ".TGA >NUL\n");
}

// The scripts as an earlier version of the planner wrote them: the batch
// files are known by their first two lines, the scripts by the batch files.
std::string earlierScript(const std::string& name) {
  if (name == "INDEX.BAT") {
    return crlf("@ECHO OFF\nECHO *** Decompressing and scaling JPEG images ***\nREM earlier\n");
  }
  if (name == "CLEANUP.BAT") {
    return crlf("@ECHO OFF\nECHO *** Deleting unnecessary files ***\nREM earlier\n");
  }
  return "earlier " + name;
}

}  // namespace

// Three photographs that fit side by side at any ratio below 2: the search
// ends on 2/1. Stamps of 40 x 60, 60 x 80 and 48 x 48 in one row 164 wide,
// centred in a row 90 high (y 10, 0 and 16), cropped to 164 x 90. Each name is
// 64 pixels wide: the first would start left of 0, the last would end past
// 164.
TEST(WholeRun, WritesTheFourFilesOfThePlan) {
  const testing_support::OneProcessor oneProcessor;  // the estimate counts one decoded image
  testing_support::TempDir directory;
  directory.write("SUNSET12.JPG", makeJpeg(photo(30, 40, 1)));
  directory.write("AAAAAAAA.JPG", makeJpeg(photo(20, 30, 3)));
  directory.write("ZZZZZZZZ.JPG", makeJpeg(photo(24, 24, 3)));
  std::filesystem::create_directory(directory.path() / "WORK");
  const std::string here = dosName(directory.path()) + "\\";
  const std::string work = here + "WORK\\";

  const auto result =
      runPlanner(directory, {"/D-", "*"}, {{"TEMP", work.substr(0, work.size() - 1)}});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(
      result.output.ends_with("Ok, chose scaling factor 2.000\r\n"
                              "Using max. 80 Kb of temporary disk space (81920 bytes).\r\n"
                              "Ok.\r\n"))
      << result.output;

  const std::string scale = "X*2 Y*2 X/1 Y/1";
  const std::string a = here + "AAAAAAAA.JPG", s = here + "SUNSET12.JPG", z = here + "ZZZZZZZZ.JPG";
  const std::filesystem::path hostDirectory = directory.path();
  const std::string blocks =
      block("AAAAAAA", a, identity(hostDirectory / "AAAAAAAA.JPG"), "40 60 C", scale) +
      block("UNSET12", s, identity(hostDirectory / "SUNSET12.JPG"), "60 80 G", scale) +
      block("ZZZZZZZ", z, identity(hostDirectory / "ZZZZZZZZ.JPG"), "48 48 C", scale);
  const std::string digest = planDigest(blocks);
  // The merged image's name in TEMP is the plan's own: I and 7 digits.
  const std::string batch = directory.read("INDEX.BAT");
  const std::size_t paste = batch.find("RASPASTE " + work + "I");
  ASSERT_NE(paste, std::string::npos) << batch;
  const std::string merged = batch.substr(paste + 9, work.size() + 8);
  EXPECT_EQ(batch, crlf("@ECHO OFF\n"
                        "REM Written by RASPLAN of rasindex, plan " +
                        digest +
                        "\n"
                        "ECHO *** Decompressing and scaling JPEG images ***\n") +
                       blocks +
                       crlf("ECHO *** Merging scaled images ***\n"
                            "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL\n"
                            "IF EXIST " +
                            merged + ".TGA DEL " + merged + ".TGA >NUL\n" + "RASPASTE " + merged +
                            " 164 90 C INDEX.MRG\n" +
                            "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                            "ECHO *** Writing image names ***\n"
                            "RASLABEL " +
                            merged + " @INDEX.WRT\n" +
                            "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                            "COPY " +
                            merged + ".TGA INDEX.TGA >NUL\n" + "DEL " + merged + ".TGA >NUL\n" +
                            "ECHO *** Compressing index image ***\n"
                            "IF EXIST INDEX.JPG DEL INDEX.JPG >NUL\n"
                            "CJPEG -q 75 -o -sm 10 -mark " +
                            digest +
                            " INDEX.TGA\n"
                            "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                            "IF NOT EXIST INDEX.JPG GOTO SCRPTERR\n"
                            "ECHO *** Cleaning up ***\n"
                            "IF EXIST AAAAAAA.TGS DEL AAAAAAA.TGS >NUL\n"
                            "IF EXIST UNSET12.TGS DEL UNSET12.TGS >NUL\n"
                            "IF EXIST ZZZZZZZ.TGS DEL ZZZZZZZ.TGS >NUL\n"
                            "ECHO *** Ready, index image successfully built ***\n"
                            "GOTO SCRPTEND\n"
                            ":SCRPTERR\n"
                            "ECHO **********************************************************\n"
                            "ECHO An error occured during processing, keeping intact stamps.\n"
                            "ECHO Please fix the problem, then run INDEX again to build the\n"
                            "ECHO remaining stamps and the index image.\n"
                            "ECHO If you want to start from the beginning, run CLEANUP\n"
                            "ECHO and plan again.\n"
                            ":SCRPTEND\n"));
  std::string cleanup = "@ECHO OFF\nREM Written by RASPLAN of rasindex, plan " + digest +
                        "\nECHO *** Deleting unnecessary files ***\n";
  for (const std::string& name : std::vector<std::string>{
           "AAAAAAA.TGS",   "AAAAAAA.TS$", "AAAAAAA.TGA", "AAAAAAA.TA$", "UNSET12.TGS",
           "UNSET12.TS$",   "UNSET12.TGA", "UNSET12.TA$", "ZZZZZZZ.TGS", "ZZZZZZZ.TS$",
           "ZZZZZZZ.TGA",   "ZZZZZZZ.TA$", "INDEX.TGA",   "INDEX.TA$",   merged + ".TGA",
           merged + ".TA$", "INDEX.JG$",   "INDEX.BT$",   "CLEANUP.BT$", "INDEX.MG$",
           "INDEX.WT$",     "INDEX.LCK",   "INDEX.BAT",   "INDEX.MRG",   "INDEX.WRT"}) {
    cleanup += "IF EXIST " + name + " DEL " + name + " >NUL\n";
  }
  EXPECT_EQ(directory.read("CLEANUP.BAT"), crlf(cleanup) + "DEL CLEANUP.BAT");
  EXPECT_EQ(directory.read("INDEX.MRG"), crlf("0 10 AAAAAAA.TGS\n"
                                              "48 0 UNSET12.TGS\n"
                                              "116 16 ZZZZZZZ.TGS\n"));
  // SUNSET12's stamp (48 to 107, rows 0 to 79) reaches down beside the other
  // two names' rows: they keep clear of it and are shortened.
  EXPECT_EQ(directory.read("INDEX.WRT"), crlf("0 72 R A\xAF"
                                              "AAAA\n"
                                              "46 82 R SUNSET12\n"
                                              "108 66 R ZZ\xAFZZZZ\n"));
}

// The four files go into place together or not at all: a name that cannot be
// replaced (a directory, a read-only file) stops the run before any file of
// the earlier plan changes, and no temp file is left.
TEST(WholeRun, AScriptThatCannotBeReplacedLeavesTheEarlierPlanAsItWas) {
  const std::vector<std::string> scripts = {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"};
  for (const bool readOnly : {false, true}) {
    for (const std::string& blocked : scripts) {
      SCOPED_TRACE((readOnly ? "read-only " : "a directory ") + blocked);
      testing_support::TempDir directory;
      directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
      directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
      std::map<std::string, std::string> earlier;
      for (const std::string& name : scripts) {
        if (name == blocked && !readOnly) continue;
        earlier[name] = earlierScript(name);
        const auto file = directory.write(name, earlier[name]);
        if (name == blocked) {
          ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        }
      }
      if (!readOnly) std::filesystem::create_directory(directory.path() / blocked);
      const auto result = runPlanner(directory, {"/D-", "A", "B"});
      EXPECT_EQ(result.exitCode, 20);
      // A directory under a batch file's name is no batch file of the plan's.
      const bool refused = !readOnly && blocked.ends_with(".BAT");
      EXPECT_TRUE(result.output.ends_with(
          refused ? "\r\nError: " + blocked +
                        " in this folder was not written by RASPLAN; move it or plan in another "
                        "folder\r\n"
                  : "\r\nError #5 opening " + blocked + " for writing (access denied)\r\n"))
          << result.output;
      std::map<std::string, std::string> left = result.files;
      left.erase("A.JPG");
      left.erase("B.JPG");
      left.erase("INDEX.LCK");
      EXPECT_EQ(left, earlier);
    }
  }
}

// A full disk while any of the four files is written, or a rename that fails
// while they are put in place: never a batch file beside scripts of another
// plan. Until the renames begin the earlier plan stays as it was; the earlier
// INDEX.BAT goes before the first rename, and a plan that cannot delete it
// stops there. No temp file is left either way.
TEST(WholeRun, AFaultWhileThePlanIsWrittenNeverLeavesAMixOfPlans) {
  const std::vector<std::string> scripts = {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"};
  struct Case {
    std::string fault;                  // RAS_FAULT
    std::string message;                // the last line
    bool renamesBegun;                  // the earlier INDEX.BAT is gone
    std::vector<std::string> replaced;  // scripts of the new plan in place
  };
  const std::vector<Case> cases = {
      {"write:1+:ENOSPC:INDEX.BT$", "Error #39 writing batch file (disk full)", false, {}},
      {"write:1+:ENOSPC:CLEANUP.BT$", "Error #39 writing batch file (disk full)", false, {}},
      {"write:1+:ENOSPC:INDEX.MG$", "Error #39 writing merge script file (disk full)", false, {}},
      {"write:1+:ENOSPC:INDEX.WT$", "Error #39 writing text script file (disk full)", false, {}},
      {"close:1:EIO:INDEX.WT$", "Error #29 closing text script file (write fault)", false, {}},
      {"delete:1:EACCES:INDEX.BAT", "Error #5 deleting INDEX.BAT (permission denied)", false, {}},
      {"rename:1:EACCES",
       "Error #5 renaming CLEANUP.BT$ to CLEANUP.BAT (permission denied)",
       true,
       {}},
      {"rename:2:EACCES",
       "Error #5 renaming INDEX.MG$ to INDEX.MRG (permission denied)",
       true,
       {"CLEANUP.BAT"}},
      {"rename:3:EACCES",
       "Error #5 renaming INDEX.WT$ to INDEX.WRT (permission denied)",
       true,
       {"CLEANUP.BAT", "INDEX.MRG"}},
      {"rename:4:EACCES",
       "Error #5 renaming INDEX.BT$ to INDEX.BAT (permission denied)",
       true,
       {"CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"}},
  };
  // One processor: one decoded image at a time, the larger of 64 x 48 x 3.
  const testing_support::OneProcessor oneProcessor;
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    for (const std::string& name : scripts) directory.write(name, earlierScript(name));
    const auto result = runPlanner(directory, {"/D-", "A", "B"}, {{"RAS_FAULT", c.fault}});
    EXPECT_EQ(result.exitCode, 20) << c.fault;
    EXPECT_TRUE(result.output.ends_with("\r\n" + c.message + "\r\n")) << result.output;
    std::vector<std::string> earlier, replaced;
    for (const auto& [name, bytes] : result.files) {
      if (name.ends_with(".JPG") || name == "INDEX.LCK") continue;
      (bytes == earlierScript(name) ? earlier : replaced).push_back(name);
    }
    std::vector<std::string> expectedEarlier;
    for (const std::string& name : scripts) {
      const bool isNew = std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end();
      if (!isNew && !(c.renamesBegun && name == "INDEX.BAT")) expectedEarlier.push_back(name);
    }
    std::sort(expectedEarlier.begin(), expectedEarlier.end());
    std::vector<std::string> expectedReplaced = c.replaced;
    std::sort(expectedReplaced.begin(), expectedReplaced.end());
    EXPECT_EQ(earlier, expectedEarlier) << c.fault;
    EXPECT_EQ(replaced, expectedReplaced) << c.fault;
  }
}

// A full disk while the scripts are written: the run stops at the write that
// failed, with its step's message and the code 39, and none of the four
// scripts is left, complete or partial (each was built beside its name, and
// none was renamed yet).
TEST(WholeRun, StopsAtAScriptWriteThatFindsTheDiskFull) {
  struct Case {
    const char* fault;  // the platform's fault rule, on a script being built
    const char* message;
  };
  const std::vector<Case> cases = {
      {"write:1:ENOSPC:INDEX.BT$", "writing batch file"},
      {"write:3:ENOSPC:INDEX.BT$", "writing batch file"},  // after A's block
      {"write:1:ENOSPC:CLEANUP.BT$", "writing batch file"},
      {"write:2:ENOSPC:INDEX.MG$", "writing merge script file"},
      {"write:2:ENOSPC:INDEX.WT$", "writing text script file"},
  };
  // One processor: one decoded image at a time, the larger of 64 x 48 x 3.
  const testing_support::OneProcessor oneProcessor;
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    const auto full = runPlanner(directory, {"/D-", "A", "B"});
    ASSERT_EQ(full.exitCode, 0) << full.output;
    ASSERT_TRUE(full.output.ends_with("\r\nOk.\r\n")) << full.output;
    for (const char* script : {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"}) {
      std::filesystem::remove(directory.path() / script);
    }

    const auto result = runPlanner(directory, {"/D-", "A", "B"}, {{"RAS_FAULT", c.fault}});
    EXPECT_EQ(result.exitCode, 20) << c.fault;
    EXPECT_EQ(result.output, full.output.substr(0, full.output.size() - 5) + "Error #39 " +
                                 c.message + " (disk full)\r\n")
        << c.fault;
    std::vector<std::string> left;
    for (const auto& [name, bytes] : result.files) left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{"A.JPG", "B.JPG", "INDEX.LCK"})) << c.fault;
  }
}

// A plan killed outright leaves its temp files; the next plan removes them
// before it writes its own, and leaves only the four scripts.
TEST(WholeRun, ThePlanAfterAKilledOneLeavesNoTempFile) {
  testing_support::TempDir directory;
  directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
  directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
  for (const char* temp : {"INDEX.BT$", "CLEANUP.BT$", "INDEX.MG$", "INDEX.WT$"}) {
    directory.write(temp, "left by a killed run");
  }
  const auto result = runPlanner(directory, {"/D-", "A", "B"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> left;
  for (const auto& [name, bytes] : result.files) left.push_back(name);
  EXPECT_EQ(left, (std::vector<std::string>{"A.JPG", "B.JPG", "CLEANUP.BAT", "INDEX.BAT",
                                            "INDEX.LCK", "INDEX.MRG", "INDEX.WRT"}));
}

// A plan is built from its own stamps only: what an earlier plan left under
// the names this one uses goes before the scripts are written.
TEST(WholeRun, RemovesTheWorkFilesOfAnEarlierPlan) {
  struct Case {
    const char* note;
    std::vector<std::string> left;  // by an earlier plan
    std::string line;               // said before "Ok."
  };
  const std::vector<Case> cases = {
      {"none", {"OTHER.TGS"}, ""},
      {"one", {"A.TGS", "OTHER.TGS"}, "Removed 1 work file of an earlier plan.\r\n"},
      {"stamps, a decoded image and the merged image",
       {"A.TGS", "B.TGS", "B.TGA", "INDEX.TGA", "OTHER.TGS", "OTHER.TGA"},
       "Removed 4 work files of an earlier plan.\r\n"},
  };
  // One processor: one decoded image at a time, the larger of 64 x 48 x 3.
  const testing_support::OneProcessor oneProcessor;
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    for (const std::string& name : c.left) directory.write(name, "an earlier plan's");
    const auto result = runPlanner(directory, {"/D-", "A", "B"});
    EXPECT_EQ(result.exitCode, 0) << c.note;
    EXPECT_TRUE(result.output.ends_with(
        "Using max. 180 Kb of temporary disk space (184320 bytes).\r\n" + c.line + "Ok.\r\n"))
        << c.note << "\n"
        << result.output;
    for (const char* name : {"A.TGS", "B.TGS", "B.TGA", "INDEX.TGA"}) {
      EXPECT_FALSE(directory.exists(name)) << c.note << ": " << name;
    }
    for (const std::string& name : c.left) {
      if (name.starts_with("OTHER")) {
        EXPECT_TRUE(directory.exists(name)) << c.note << ": " << name;
      }
    }
  }
}

// A stamp that cannot be removed would be pasted into the new index image.
TEST(WholeRun, StopsAtAnEarlierStampThatCannotBeRemoved) {
  testing_support::TempDir directory;
  directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
  directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
  const auto stamp = directory.write("B.TGS", "an earlier plan's");
  ASSERT_EQ(::chmod(stamp.c_str(), 0444), 0);
  const auto result = runPlanner(directory, {"/D-", "A", "B"});
  EXPECT_EQ(result.exitCode, 20);
  EXPECT_TRUE(result.output.ends_with("\r\nError #5 deleting B.TGS (access denied)\r\n"))
      << result.output;
  EXPECT_FALSE(directory.exists("INDEX.BAT"));
}

// Every work file's full name must fit the programs that read it:
// C:\...\CLEANUP.BAT in 255 characters.
TEST(WholeRun, StopsInAFolderWhoseNameLeavesNoRoomForTheWorkFiles) {
  testing_support::TempDir directory;
  std::filesystem::path deep = directory.path();
  while (dosName(deep).size() + 9 <= 243) deep /= "ABCDEFGH";
  const std::string last(243 - dosName(deep).size() - 1, 'Z');
  for (const auto& [here, fits] :
       {std::pair{deep / last, true}, std::pair{deep / (last + "Y"), false}}) {
    std::filesystem::create_directories(here);
    testing_support::TempDir photos;
    photos.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    photos.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    testing_support::RunOptions options;
    options.directory = here;
    const auto result =
        testing_support::runProgram("rasplan", {"/D-", photos.path().string()}, options);
    EXPECT_EQ(result.exitCode, fits ? 0 : 20) << dosName(here);
    EXPECT_EQ(result.output.ends_with("\r\nError: the name of the current directory is too long "
                                      "for the work files\r\n"),
              !fits)
        << result.output;
  }
}

// A failed file operation shows its DOS status code and what the code means.
TEST(WholeRun, ShowsWhatTheStatusCodeOfAFailedOperationMeans) {
  struct Case {
    const char* fault;  // RAS_FAULT
    std::string ending;
  };
  const std::vector<Case> cases = {
      {"write:1+:ENOSPC:INDEX.BT$", "Error #39 writing batch file (disk full)\r\n"},
      {"write:1+:EIO:INDEX.MG$", "Error #29 writing merge script file (write fault)\r\n"},
      {"create:1:EACCES:INDEX.WT$",
       "Error #5 opening INDEX.WRT for writing (permission denied)\r\n"},
      {"close:1+:ENOSPC:CLEANUP.BT$", "Error #39 closing batch file (disk full)\r\n"},
      {"read:1:EIO:B.JPG", "Error #30 reading from file @B.JPG (read fault)\r\n"},
      {"open:1:EMFILE:A.JPG", "Error #4 opening file @A.JPG (too many open files)\r\n"},
  };
  // One processor: one decoded image at a time, the larger of 64 x 48 x 3.
  const testing_support::OneProcessor oneProcessor;
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    const auto result = runPlanner(directory, {"/D-", "A", "B"}, {{"RAS_FAULT", c.fault}});
    std::string ending = c.ending;
    if (const std::size_t at = ending.find('@'); at != std::string::npos) {
      ending.replace(at, 1, dosName(directory.path()) + "\\");
    }
    EXPECT_EQ(result.exitCode, 20) << c.fault;
    EXPECT_TRUE(result.output.ends_with("\r\n" + ending)) << c.fault << "\n" << result.output;
  }
}

// The temporary space against the free space the fault rules report: the disk
// of the current directory holds the plan's whole estimate, the folder of TEMP
// (or TMP) the merged image. Exactly enough room says nothing; a byte less
// warns, the need rounded up to whole MB and the free space down. Two
// photographs of 2000 x 1500 and 1500 x 2000 on 800 x 600 need 13702 Kb
// (14030848 bytes), the merged image of 799 x 462 1082 Kb (1107968 bytes).
TEST(WholeRun, WarnsWhenADiskHasLessRoomThanThePlanNeeds) {
  // On one processor the estimate counts one decoded photograph (2000 x 1500).
  const testing_support::OneProcessor oneProcessor;
  const std::string here = "Warning: the plan needs about 11 MB of temporary space, ";
  const std::string temp = "Warning: the index image needs about 2 MB of temporary space, ";
  struct Case {
    std::map<std::string, std::string> environment;  // TEMP, TMP and RAS_FAULT
    std::string warnings;                            // @: the host path of the folder SPARE
  };
  const std::vector<Case> cases = {
      {{{"RAS_FAULT", "free:1+:11030528"}}, ""},
      {{{"RAS_FAULT", "free:1+:11030527"}}, here + "10 MB are free here\r\n"},
      {{{"RAS_FAULT", "free:1+:0"}}, here + "0 MB are free here\r\n"},
      {{{"TEMP", "SPARE"}, {"RAS_FAULT", "free:1+:1107968:/SPARE"}}, ""},
      {{{"TEMP", "SPARE"}, {"RAS_FAULT", "free:1+:1107967:/SPARE"}},
       temp + "1 MB are free in @ (TEMP)\r\n"},
      {{{"TMP", "SPARE"}, {"RAS_FAULT", "free:1+:1000:/spare"}},
       temp + "0 MB are free in @ (TMP)\r\n"},
      // One disk short of room is named once, here.
      {{{"TEMP", "SPARE"}, {"RAS_FAULT", "free:1+:1000"}}, here + "0 MB are free here\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.at("RAS_FAULT"));
    testing_support::TempDir directory;
    std::filesystem::create_directory(directory.path() / "SPARE");
    directory.write("A.JPG", startOfImage() + frameHeader(0xC0, 2000, 1500, 3) + scanData());
    directory.write("B.JPG", startOfImage() + frameHeader(0xC0, 1500, 2000, 3) + scanData());
    const auto result = runPlanner(directory, {"/D-", "A", "B"}, c.environment);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string estimate =
        "Using max. 10772 Kb of temporary disk space (11030528 bytes).\r\n";
    std::string warnings = c.warnings;
    if (const std::size_t at = warnings.find('@'); at != std::string::npos) {
      warnings.replace(at, 1, (directory.path() / "SPARE").string());
    }
    EXPECT_NE(result.output.find(estimate + warnings + "Ok.\r\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.files.at("INDEX.BAT").find(" 799 462 C INDEX.MRG"), std::string::npos);
  }
}

// A plan replaces only its own files: a file of one of its names that the
// planner (or, for the sheet, the encoder) did not write stops it before
// anything is written, with what to do; files of an earlier version of the
// planner, and a sheet beside such a batch file, are its own.
TEST(WholeRun, RefusesToReplaceAFileThatIsNotThePlans) {
  const std::string photograph = makeJpeg(photo(64, 48, 3));
  const std::string comment = "rasindex index image, plan 7F";
  const std::string marked = "\xFF\xD8\xFF\xFE" + std::string(1, '\0') +
                             static_cast<char>(comment.size() + 2) + comment + photograph.substr(2);
  const std::string jpegRefusal =
      "Error: INDEX.JPG in this folder is not an index image of this suite; move it or plan in "
      "another folder";
  auto notWritten = [](const std::string& name) {
    return "Error: " + name +
           " in this folder was not written by RASPLAN; move it or plan in another folder";
  };
  struct Case {
    const char* note;
    std::map<std::string, std::string> files;
    std::string refusal;  // empty: planned
  };
  const std::vector<Case> cases = {
      {"a photograph INDEX.JPG", {{"INDEX.JPG", photograph}}, jpegRefusal},
      {"a sheet of the suite", {{"INDEX.JPG", marked}}, ""},
      {"an unmarked sheet beside an earlier plan",
       {{"INDEX.JPG", photograph}, {"INDEX.BAT", earlierScript("INDEX.BAT")}},
       ""},
      {"a user's INDEX.BAT", {{"INDEX.BAT", "@ECHO OFF\r\nDEL *.*\r\n"}}, notWritten("INDEX.BAT")},
      {"a user's CLEANUP.BAT", {{"CLEANUP.BAT", "REM mine\r\n"}}, notWritten("CLEANUP.BAT")},
      {"an INDEX.MRG without a plan", {{"INDEX.MRG", "0 0 A.TGS\r\n"}}, notWritten("INDEX.MRG")},
      {"an INDEX.WRT without a plan", {{"INDEX.WRT", "mine"}}, notWritten("INDEX.WRT")},
      {"the scripts of an earlier plan",
       {{"CLEANUP.BAT", earlierScript("CLEANUP.BAT")},
        {"INDEX.MRG", "0 0 A.TGS\r\n"},
        {"INDEX.WRT", "0 0 R A\r\n"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    testing_support::TempDir directory;
    directory.write("A.JPG", photograph);
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    for (const auto& [name, bytes] : c.files) directory.write(name, bytes);
    const auto before = directory.files();
    const auto result = runPlanner(directory, {"/D-", "A", "B"});
    if (c.refusal.empty()) {
      EXPECT_EQ(result.exitCode, 0) << result.output;
      EXPECT_TRUE(directory.exists("INDEX.BAT"));
      continue;
    }
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_TRUE(result.output.ends_with("\r\n" + c.refusal + "\r\n")) << result.output;
    EXPECT_EQ(result.files, before) << "nothing written";
  }
}

// A folder of ASCII and Cyrillic names is planned with 16 rows of text under
// every stamp and its names written in UTF-8 for the 16-pixel font ("RW");
// the same photographs under ASCII names keep the 8 x 8 font and the lines of
// today ("R", 8 rows of text).
TEST(WholeRun, ChoosesTheSixteenPixelFontOnlyWhenANameNeedsIt) {
  struct Case {
    const char* note;
    std::vector<std::string> names;
    std::string direction;
    int textRows;
  };
  const std::string moskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
  const Case cases[] = {
      {"mixed", {"SUNSET12.jpg", moskva + ".jpg", "Kyiv.jpg"}, "RW", 16},
      {"ASCII only", {"SUNSET12.jpg", "MOSKVA.jpg", "Kyiv.jpg"}, "R", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    testing_support::TempDir directory;
    for (const std::string& name : c.names) directory.write(name, makeJpeg(photo(300, 400, 1)));
    const auto result = runPlanner(directory, {"/D-", "*"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;

    // The stamps' height from the scaler line, the index size from the merge line.
    const std::string batch = directory.read("INDEX.BAT");
    const std::size_t zoom = batch.find(" X*");
    ASSERT_NE(zoom, std::string::npos);
    const int m = std::stoi(batch.substr(zoom + 3));
    const int n = std::stoi(batch.substr(batch.find(" X/", zoom) + 3));
    const int stampHeight = (400 * m - 1) / n + 1;
    const std::size_t paste = batch.find("RASPASTE INDEX ");
    ASSERT_NE(paste, std::string::npos);
    std::istringstream size(batch.substr(paste + 15));
    int width = 0, height = 0;
    size >> width >> height;

    std::istringstream merge(directory.read("INDEX.MRG"));
    std::istringstream text(directory.read("INDEX.WRT"));
    std::string mergeLine, textLine;
    int lowest = 0;
    std::vector<std::string> labels;
    while (std::getline(merge, mergeLine) && std::getline(text, textLine)) {
      std::istringstream stamp(mergeLine), label(textLine);
      int x = 0, y = 0, textX = 0, textY = 0;
      std::string direction, rest;
      stamp >> x >> y;
      label >> textX >> textY >> direction;
      std::getline(label, rest);
      EXPECT_EQ(direction, c.direction) << textLine;
      EXPECT_EQ(textY, y + stampHeight + 2) << textLine;
      lowest = std::max(lowest, y + stampHeight);
      labels.push_back(rest.substr(1, rest.size() - 2));  // the blank and the CR off
    }
    EXPECT_EQ(labels.size(), c.names.size());
    EXPECT_EQ(height, lowest + 2 + c.textRows) << "the rows for the names below the lowest stamp";
    for (const std::string& name : c.names) {
      EXPECT_NE(std::find(labels.begin(), labels.end(), name.substr(0, name.size() - 4)),
                labels.end())
          << name;
    }
  }
}
