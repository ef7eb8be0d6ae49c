// A whole rasplan run on real JPEG files, checked against the four files
// worked out by hand, and runs whose scripts cannot all be created or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

std::string block(const std::string& base, const std::string& label, const std::string& name,
                  const std::string& scale) {
  return crlf("IF EXIST " + base + ".TGS GOTO " + label + "S\n" +  //
              "IF EXIST " + base + ".TGA DEL " + base + ".TGA >NUL\n" + "DJPEG -t " + base +
              ".JPG\n" +  //
              "RASZOOM /Q " + base + ".TGA " + base + ".TGS " + scale + "\n" +
              "IF ERRORLEVEL 20 GOTO SCRPTERR\n" +                              //
              "GOTO " + label + "A\n" +                                         //
              ":" + label + "S\n" +                                             //
              "ECHO " + name + ".TGS already exists\n" + ":" + label + "A\n" +  //
              "IF EXIST " + base + ".TGA DEL " + base + ".TGA >NUL\n");
}

}  // namespace

// Three photographs that fit side by side at any ratio below 2: the search
// ends on 2/1. Stamps of 40 x 60, 60 x 80 and 48 x 48 in one row 164 wide,
// centred in a row 90 high (y 10, 0 and 16), cropped to 164 x 90. Each name is
// 64 pixels wide: the first would start left of 0, the last would end past
// 164.
TEST(WholeRun, WritesTheFourFilesOfThePlan) {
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
  const std::string a = here + "AAAAAAAA", s = here + "SUNSET12", z = here + "ZZZZZZZZ";
  EXPECT_EQ(directory.read("INDEX.BAT"),
            crlf("@ECHO OFF\n"
                 "ECHO *** Decompressing and scaling JPEG images ***\n") +
                block(a, "AAAAAAA", "AAAAAAAA", scale) + block(s, "UNSET12", "SUNSET12", scale) +
                block(z, "ZZZZZZZ", "ZZZZZZZZ", scale) +
                crlf("ECHO *** Merging scaled images ***\n"
                     "IF EXIST INDEX.TGA DEL INDEX.TGA >NUL\n"
                     "IF EXIST " +
                     work + "INDEX.TGA DEL " + work + "INDEX.TGA >NUL\n" + "RASPASTE " + work +
                     "INDEX 164 90 C INDEX.MRG\n" +
                     "IF ERRORLEVEL 20 GOTO SCRPTERR\n"
                     "ECHO *** Cleaning up ***\n"
                     "IF EXIST " +
                     a + ".TGS DEL " + a + ".TGS >NUL\n" + "IF EXIST " + s + ".TGS DEL " + s +
                     ".TGS >NUL\n" + "IF EXIST " + z + ".TGS DEL " + z + ".TGS >NUL\n" +
                     "ECHO *** Writing image names ***\n"
                     "RASLABEL " +
                     work + "INDEX @INDEX.WRT\n" +
                     "IF EXIST INDEX.TGA GOTO SCRPTLAB\n"
                     "COPY " +
                     work + "INDEX.TGA . >NUL\n" + "DEL " + work + "INDEX.TGA >NUL\n" +
                     ":SCRPTLAB\n"
                     "ECHO *** Compressing index image ***\n"
                     "CJPEG -q 75 -o -sm 10 INDEX.TGA\n"
                     "ECHO *** Ready, index image successfully built ***\n"
                     "GOTO SCRPTEND\n"
                     ":SCRPTERR\n"
                     "ECHO **********************************************************\n"
                     "ECHO An error occured during processing, keeping intact stamps.\n"
                     "ECHO Please fix the problem, then run INDEX again to build the\n"
                     "ECHO remaining stamps and the index image.\n"
                     "ECHO If you want to start from the beginning, delete all files\n"
                     "ECHO with a .TGS extension (DEL *.TGS).\n"
                     ":SCRPTEND\n"));
  EXPECT_EQ(directory.read("CLEANUP.BAT"), crlf("@ECHO OFF\n"
                                                "ECHO *** Deleting unnecessary files ***\n"
                                                "IF EXIST *.TGS DEL *.TGS >NUL\n"
                                                "IF EXIST *.TGA DEL *.TGA >NUL\n"
                                                "IF EXIST *.??$ DEL *.??$ >NUL\n"
                                                "IF EXIST INDEX.BAT DEL INDEX.BAT >NUL\n"
                                                "IF EXIST INDEX.MRG DEL INDEX.MRG >NUL\n"
                                                "IF EXIST INDEX.WRT DEL INDEX.WRT >NUL\n") +
                                               "DEL CLEANUP.BAT");
  EXPECT_EQ(directory.read("INDEX.MRG"), crlf("0 10 " + a + ".TGS\n" +  //
                                              "48 0 " + s + ".TGS\n" +  //
                                              "116 16 " + z + ".TGS\n"));
  EXPECT_EQ(directory.read("INDEX.WRT"), crlf("0 72 R AAAAAAAA\n"
                                              "46 82 R SUNSET12\n"
                                              "100 66 R ZZZZZZZZ\n"));
}

// The four files go into place together or not at all: a name that cannot be
// replaced stops the run before any file of the earlier plan changes, and no
// temp file is left.
TEST(WholeRun, AScriptThatCannotBeReplacedLeavesTheEarlierPlanAsItWas) {
  const std::vector<std::string> scripts = {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"};
  for (const std::string& blocked : scripts) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    std::map<std::string, std::string> earlier;
    for (const std::string& name : scripts) {
      if (name == blocked) continue;
      earlier[name] = "earlier " + name;
      directory.write(name, earlier[name]);
    }
    std::filesystem::create_directory(directory.path() / blocked);
    const auto result = runPlanner(directory, {"/D-", "A", "B"});
    EXPECT_EQ(result.exitCode, 20) << blocked;
    EXPECT_TRUE(result.output.ends_with("\r\nError #5 opening " + blocked + " for writing\r\n"))
        << result.output;
    std::map<std::string, std::string> left = result.files;
    left.erase("A.JPG");
    left.erase("B.JPG");
    EXPECT_EQ(left, earlier) << blocked;
  }
}

// A full disk while any of the four files is written, or a rename that fails
// while they are put in place: never a batch file beside scripts of another
// plan. Until the renames begin the earlier plan stays as it was; once one of
// them is done, a later failure takes the earlier INDEX.BAT away. No temp
// file is left either way.
TEST(WholeRun, AFaultWhileThePlanIsWrittenNeverLeavesAMixOfPlans) {
  const std::vector<std::string> scripts = {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"};
  struct Case {
    std::string fault;                  // RAS_FAULT
    std::string message;                // the last line
    std::vector<std::string> replaced;  // scripts of the new plan in place
  };
  const std::vector<Case> cases = {
      {"write:1+:ENOSPC:INDEX.BA$", "Error #39 writing batch file", {}},
      {"write:1+:ENOSPC:CLEANUP.BA$", "Error #39 writing batch file", {}},
      {"write:1+:ENOSPC:INDEX.MR$", "Error #39 writing merge script file", {}},
      {"write:1+:ENOSPC:INDEX.WR$", "Error #39 writing text script file", {}},
      {"close:1:EIO:INDEX.WR$", "Error #29 closing text script file", {}},
      {"rename:1:EACCES", "Error #5 renaming CLEANUP.BA$ to CLEANUP.BAT", {}},
      {"rename:3:EACCES", "Error #5 renaming INDEX.WR$ to INDEX.WRT", {"CLEANUP.BAT", "INDEX.MRG"}},
      {"rename:4:EACCES",
       "Error #5 renaming INDEX.BA$ to INDEX.BAT",
       {"CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"}},
  };
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
    directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
    for (const std::string& name : scripts) directory.write(name, "earlier " + name);
    const auto result = runPlanner(directory, {"/D-", "A", "B"}, {{"RAS_FAULT", c.fault}});
    EXPECT_EQ(result.exitCode, 20) << c.fault;
    EXPECT_TRUE(result.output.ends_with("\r\n" + c.message + "\r\n")) << result.output;
    std::vector<std::string> earlier, replaced;
    for (const auto& [name, bytes] : result.files) {
      if (name.ends_with(".JPG")) continue;
      (bytes == "earlier " + name ? earlier : replaced).push_back(name);
    }
    std::vector<std::string> expectedEarlier;
    for (const std::string& name : scripts) {
      const bool isNew = std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end();
      // The earlier batch file goes once a script of the new plan is in place.
      if (!isNew && (c.replaced.empty() || name != "INDEX.BAT")) expectedEarlier.push_back(name);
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
      {"write:1:ENOSPC:INDEX.BA$", "writing batch file"},
      {"write:3:ENOSPC:INDEX.BA$", "writing batch file"},  // after A's block
      {"write:1:ENOSPC:CLEANUP.BA$", "writing batch file"},
      {"write:2:ENOSPC:INDEX.MR$", "writing merge script file"},
      {"write:2:ENOSPC:INDEX.WR$", "writing text script file"},
  };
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
    EXPECT_EQ(result.output,
              full.output.substr(0, full.output.size() - 5) + "Error #39 " + c.message + "\r\n")
        << c.fault;
    std::vector<std::string> left;
    for (const auto& [name, bytes] : result.files) left.push_back(name);
    EXPECT_EQ(left, (std::vector<std::string>{"A.JPG", "B.JPG"})) << c.fault;
  }
}

// A plan killed outright leaves its temp files; the next plan removes them
// before it writes its own, and leaves only the four scripts.
TEST(WholeRun, ThePlanAfterAKilledOneLeavesNoTempFile) {
  testing_support::TempDir directory;
  directory.write("A.JPG", makeJpeg(photo(64, 48, 3)));
  directory.write("B.JPG", makeJpeg(photo(48, 64, 3)));
  for (const char* temp : {"INDEX.BA$", "CLEANUP.BA$", "INDEX.MR$", "INDEX.WR$"}) {
    directory.write(temp, "left by a killed run");
  }
  const auto result = runPlanner(directory, {"/D-", "A", "B"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> left;
  for (const auto& [name, bytes] : result.files) left.push_back(name);
  EXPECT_EQ(left, (std::vector<std::string>{"A.JPG", "B.JPG", "CLEANUP.BAT", "INDEX.BAT",
                                            "INDEX.MRG", "INDEX.WRT"}));
}
