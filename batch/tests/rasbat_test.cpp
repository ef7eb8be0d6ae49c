// rasbat as a process: batch files in a temporary directory, the exact console
// bytes, the exit code and the files left. Outside programs are played by
// rasprobe, found through PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/entry_block.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::TempDir;

// Runs rasbat in the case's directory with the given command-line words, `input` as its keyboard.
// A `whileRunning` callback is handed the process id while the run goes on, which the tests that
// send signals or start a second run rely on.
RunResult runBatch(const TempDir& dir, const std::vector<std::string>& words,
                   const std::string& input = "", std::function<void(int)> whileRunning = nullptr) {
  RunOptions options;
  options.directory = dir.path();
  options.input = input;
  const char* path = std::getenv("PATH");
  // The probe's directory comes first, so no program of the same name elsewhere on the PATH can be
  // taken for it. The fallback is needed because getenv gives null for an unset PATH, and a
  // std::string must not be built from null.
  options.environment["PATH"] = std::string(RAS_PROBE_DIR) + ":" + (path ? path : "/usr/bin:/bin");
  options.whileRunning = std::move(whileRunning);
  return runProgram("rasbat", words, options);
}

// One row of the test tables. The rows are brace lists filled in by position, so a field that is
// moved or inserted here has to be moved or inserted in each table below.
struct BatchCase {
  const char* note;
  std::string batch;                         // the text of T.BAT
  std::map<std::string, std::string> files;  // further files before the run
  std::string input;                         // the keyboard
  std::string output;                        // exact console bytes
  int exitCode;
  // Compared as a whole and in order: list T.BAT too if it survives, and write a file in a
  // subdirectory with a slash, as in "SUB/DATA.BIN".
  std::vector<std::string> left;  // the files afterwards (empty: not checked)
};

// Each case gets a directory of its own, so no file left by one case can satisfy an IF EXIST or a
// wildcard of the next. The expectations are EXPECT and not ASSERT, so one wrong case does not
// hide the later ones.
void runCases(const std::vector<BatchCase>& cases) {
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    dir.write("T.BAT", c.batch);
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    // The batch file is called with a small t although the file is T.BAT, and %0 gives the word as
    // typed. With two words after it, %1 is "one", %2 is "two" and %3 is empty.
    const RunResult result = runBatch(dir, {"t", "one", "two"}, c.input);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exitCode, c.exitCode);
    if (!c.left.empty()) {
      std::vector<std::string> left;
      for (const auto& [name, bytes] : result.files) left.push_back(name);
      EXPECT_EQ(left, c.left);
    }
  }
}

// In the expected bytes rasbat's own lines end in CR LF, while those of the probe end in a bare
// LF, since its output must pass through unchanged. In the ERRORLEVEL case the probe ends with 20:
// 20 >= 20 and 20 >= 0 hold, 20 >= 21 does not, so NOT 21 prints. The second probe ends with 3,
// the ECHO after it leaves that alone, and 3 becomes the exit code of the run.
TEST(Rasbat, RunsEchoParametersAndConditions) {
  runCases({
      {"ECHO OFF, text, state, empty line; the text after one delimiter",
       "@ECHO OFF\r\nECHO *** Decompressing and scaling JPEG images ***\r\nECHO\r\nECHO.\r\n"
       "ECHO   two blanks kept\r\nECHO ON\r\n@ECHO\r\n",
       {},
       "",
       "*** Decompressing and scaling JPEG images ***\r\nECHO is off\r\n\r\n"
       "  two blanks kept\r\nECHO is on\r\n",
       0,
       {}},
      {"%0 to %9 and %%",
       "@ECHO OFF\r\nECHO %0 %1 %2 [%3] 100%%\r\n",
       {},
       "",
       "t one two [] 100%\r\n",
       0,
       {}},
      {"IF EXIST and IF NOT EXIST, wildcards and letter case",
       "@ECHO OFF\r\nIF EXIST A.TGS ECHO 1\r\nIF EXIST *.TGS ECHO 2\r\nIF NOT EXIST B.TGS ECHO "
       "3\r\n"
       "IF EXIST B.TGS ECHO no\r\nIF NOT EXIST A.TGS ECHO no\r\nif exist a.tgs echo 4\r\n"
       "IF EXIST SUB ECHO no, a directory\r\n",
       {{"A.TGS", "x"}, {"SUB/X", "x"}},
       "",
       "1\r\n2\r\n3\r\n4\r\n",
       0,
       {}},
      {"IF ERRORLEVEL n: the last exit code is n or more; it becomes the exit code",
       "@ECHO OFF\r\nRASPROBE exit 20\r\nIF ERRORLEVEL 20 ECHO ge20\r\nIF ERRORLEVEL 21 ECHO "
       "ge21\r\n"
       "IF NOT ERRORLEVEL 21 ECHO lt21\r\nIF ERRORLEVEL 0 ECHO ge0\r\nrasprobe exit 3 x y\r\n"
       "ECHO internal commands keep it\r\n",
       {},
       "",
       "probe:\nge20\r\nlt21\r\nge0\r\nprobe:[x][y]\ninternal commands keep it\r\n",
       3,
       {}},
      {"lines end at CR LF, LF or CR; Ctrl-Z ends the file",
       "@ECHO OFF\nECHO lf\rECHO cr\r\nECHO crlf\r\n\x1a"
       "ECHO after the end\r\n",
       {},
       "",
       "lf\r\ncr\r\ncrlf\r\n",
       0,
       {}},
      {"output to NUL, internal and outside",
       "@ECHO OFF\r\nECHO hidden >NUL\r\nECHO hidden too > nul\r\nrasprobe exit 0 quiet >NUL\r\n"
       "ECHO shown\r\n",
       {},
       "",
       "shown\r\n",
       0,
       {}},
      {"an unknown program: the DOS message, ERRORLEVEL 9009, and the batch goes on; the exit "
       "code of a level beyond 255 is 20",
       "@ECHO OFF\r\nNOSUCHPROGRAM 1 2\r\nIF ERRORLEVEL 9009 ECHO 9009\r\n"
       "IF NOT ERRORLEVEL 9010 ECHO not 9010\r\nECHO goes on\r\n",
       {},
       "",
       "Bad command or file name\r\n9009\r\nnot 9010\r\ngoes on\r\n",
       20,
       {}},
      {"a program that is there but cannot be started: the same",
       "@ECHO OFF\r\nRASPROBE exit 0\r\n.\\NOEXEC.EXE\r\nIF ERRORLEVEL 20 ECHO caught\r\n",
       {{"NOEXEC.EXE", "not a program"}},
       "",
       "probe:\nBad command or file name\r\ncaught\r\n",
       20,
       {}},
      {"an empty batch file has not run to its end", "", {}, "", "", 1, {}},
  });
}

TEST(Rasbat, JumpsToTheFirstMatchingLabel) {
  runCases({
      {"letter case ignored, 8 characters significant, the first of two, GOTO :label",
       "@ECHO OFF\r\nGOTO longlabel99\r\nECHO skipped\r\n:LONGLABE\r\nECHO first\r\nGOTO :end\r\n"
       ":longlabelx\r\nECHO second\r\n:END\r\nECHO done\r\n",
       {},
       "",
       "first\r\ndone\r\n",
       0,
       {}},
      {"a missing label ends the batch",
       "@ECHO OFF\r\nGOTO NOWHERE\r\nECHO after\r\n",
       {},
       "",
       "Label not found\r\n",
       1,
       {}},
      {"line numbers go on from the label",
       "@ECHO OFF\r\nGOTO B\r\n:A\r\nSET X=1\r\n:B\r\nECHO b\r\nSET Y=2\r\n",
       {},
       "",
       "b\r\nLine 7 not understood: SET Y=2\r\n",
       1,
       {}},
  });
}

TEST(Rasbat, CopiesAndDeletesFiles) {
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end. The Ctrl-Z bytes at the start and the end would cut the data short if COPY treated it as
  // text.
  const std::string binary("\0\x1a\r\n\xff text \x1a\x1a", 13);
  // A COPY or DEL that fails prints its message, but the batch goes on and the exit code stays 0.
  // The questions of DEL *.* echo the key as a capital, so "n" appears as N. After a yes T.BAT is
  // deleted with the rest, and fetching the next line fails, which gives exit code 1.
  runCases({
      {"COPY: a binary copy; \".\" is the current directory",
       "@ECHO OFF\r\nCOPY SUB\\DATA.BIN .\r\nCOPY DATA.BIN COPY2.BIN >NUL\r\nCOPY DATA.BIN .\r\n"
       "COPY NONE.BIN .\r\n",
       {{"SUB/DATA.BIN", binary}},
       "",
       "        1 file(s) copied\r\nFile cannot be copied onto itself\r\n"
       "        0 file(s) copied\r\nFile not found - NONE.BIN\r\n        0 file(s) copied\r\n",
       0,
       {"COPY2.BIN", "DATA.BIN", "SUB/DATA.BIN", "T.BAT"}},
      {"DEL with wildcards; a missing file",
       "@ECHO OFF\r\nDEL *.TGS\r\nDEL NONE.TXT\r\nDEL NONE2.TXT >NUL\r\nIF EXIST C.TGA DEL C.TGA "
       ">NUL\r\n",
       {{"A.TGS", "a"}, {"B.TGS", "b"}, {"C.TGA", "c"}, {"D.TGA", "d"}},
       "",
       "File not found\r\n",
       0,
       {"D.TGA", "T.BAT"}},
      {"DEL *.* asks first: no",
       "@ECHO OFF\r\nDEL *.*\r\nECHO kept\r\n",
       {{"A.TXT", "a"}},
       "n",
       "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\nkept\r\n",
       0,
       {"A.TXT", "T.BAT"}},
      {"DEL *.* asks first: yes, and the batch file is gone too",
       "@ECHO OFF\r\nDEL *.*\r\nECHO kept\r\n",
       {{"A.TXT", "a"}},
       "y",
       "All files in directory will be deleted!\r\nAre you sure (Y/N)?Y\r\nBatch file missing\r\n",
       1,
       {}},
  });
  // The table above compares only the names of the files left, so the copied bytes are checked in
  // a run of their own.
  TempDir dir;
  dir.write("T.BAT", "@ECHO OFF\r\nCOPY SUB\\DATA.BIN .\r\n");
  dir.write("SUB/DATA.BIN", binary);
  runBatch(dir, {"T"});
  EXPECT_EQ(dir.read("DATA.BIN"), binary);
}

// The two batch files differ only in the final CR LF. Without it rasbat knows that nothing can
// follow and ends with 0; with it one more read is tried, the file is gone, and the run ends with
// 1.
TEST(Rasbat, MayDeleteItsBatchFileOnTheLastLine) {
  runCases({
      {"the last line has no line end: the file is not needed again",
       "@ECHO OFF\r\nECHO bye\r\nDEL T.BAT",
       {},
       "",
       "bye\r\n",
       0,
       {}},
      {"with a line end DOS looks for the next line",
       "@ECHO OFF\r\nECHO bye\r\nDEL T.BAT\r\n",
       {},
       "",
       "bye\r\nBatch file missing\r\n",
       1,
       {}},
  });
}

// Each line is placed third, between two ECHO lines: "before" must appear and "after" must not.
// The list of files left shows that nothing was half done: A.TXT outlives the FOR and DEL lines,
// and neither OUT.TXT nor B.TXT is made.
TEST(Rasbat, ReportsALineItDoesNotUnderstandAndEndsTheBatch) {
  const char* const lines[] = {
      "SET X=1",
      "FOR %%A IN (*.*) DO DEL %%A",
      "ECHO a | MORE",
      "ECHO a >OUT.TXT",
      "IF a==b ECHO x",
      "IF EXIST",
      "IF ERRORLEVEL x ECHO y",
      "COPY A.TXT B.TXT C.TXT",
      "RASPROBE exit 0 <IN.TXT",
      "DEL /P A.TXT",
      "GOTO",
      "PAUSE",
  };
  std::vector<BatchCase> cases;
  for (const char* line : lines) {
    // The line serves as the note of its case as well. The note is a bare pointer, which stays
    // valid because it points to a string literal and not to a string built in this loop.
    cases.push_back({line,
                     "@ECHO OFF\r\nECHO before\r\n" + std::string(line) + "\r\nECHO after\r\n",
                     {{"A.TXT", "a"}},
                     "",
                     "before\r\nLine 3 not understood: " + std::string(line) + "\r\n",
                     1,
                     {"A.TXT", "T.BAT"}});
  }
  runCases(cases);
}

TEST(Rasbat, EchoesLinesWithThePromptWhileEchoIsOn) {
  TempDir dir;
  dir.write("T.BAT", "ECHO hi\r\n:LABEL\r\n@ECHO OFF\r\nECHO x\r\n");
  const RunResult result = runBatch(dir, {"T"});
  EXPECT_EQ(result.exitCode, 0);
  // The prompt holds the path of the temporary directory, which differs from run to run, so only
  // the start and the end of the output are compared. rfind with position 0 tests whether the
  // output starts with the text.
  ASSERT_EQ(result.output.rfind("\r\nC:\\", 0), 0u) << result.output;
  // Nothing stands between "hi" and "x", so neither the label line nor the line that begins with @
  // was echoed, although ECHO was still on when they were reached.
  EXPECT_TRUE(result.output.ends_with(">ECHO hi\r\nhi\r\nx\r\n")) << result.output;
}

// Started without arguments, both programs print their usage and end with 1, which shows that they
// were found and run. The names are tried in capitals without an extension and in small letters
// with .exe. The usage texts are compared byte for byte, so a change to them in the programs must
// be made here too.
TEST(Rasbat, FindsTheSuitesProgramsBesideItselfUnderTheirDosNames) {
  TempDir dir;
  dir.write("T.BAT", "@ECHO OFF\r\nDJPEG\r\nIF ERRORLEVEL 1 ECHO ours said no\r\ncjpeg.exe\r\n");
  const RunResult result = runBatch(dir, {"T"});
  EXPECT_EQ(result.output,
            "Usage: DJPEG -t [-gr] [-scale M/8] [-outfile out.TGA]\r\n"
            "             [-identity size time [dev:inode]] name.JPG\r\n"
            "       DJPEG -check [-gr] [-stamp S.TGS width height C|G] -identity ... name.JPG\r\n"
            "       DJPEG -check -mark digest sheet.JPG\r\n"
            "Decodes the JPEG file into the Targa image name.TGA beside it (-gr: in grey).\r\n"
            "  -scale     decode at M/8 of the size, M from 1 to 16 (scaled in the DCT)\r\n"
            "  -outfile   the Targa image to write instead\r\n"
            "  -identity  refuse the JPEG file unless it has this size in bytes and this\r\n"
            "             time of last change (seconds since 1970) and is that file\r\n"
            "  -check     test only that identity: decode nothing, write nothing;\r\n"
            "             with -stamp, delete that stamp unless it is whole, of that\r\n"
            "             size and colour (C) or grey (G)\r\n"
            "  -mark      with -check: delete the JPEG file unless it is the index\r\n"
            "             image of the plan of that digest\r\n"
            "ours said no\r\n"
            "Usage: CJPEG [-q N] [-o] [-sm N] [-gr] [-dpi N] [-mark DIGEST] name.TGA\r\n"
            "Compresses the Targa image into the JPEG file name.JPG beside it.\r\n"
            "  -q N   quality 0 to 100 (75)   -o  optimised Huffman tables\r\n"
            "  -sm N  smoothing 0 to 100 (0)  -gr a grey JPEG file\r\n"
            "  -dpi N the resolution the JPEG file gives, dots per inch (none)\r\n"
            "  -mark DIGEST  mark it as the index image of the plan of that digest\r\n"
            "                (1 to 16 hexadecimal digits, as INDEX.BAT passes it)\r\n");
  EXPECT_EQ(result.exitCode, 1);
}

TEST(Rasbat, NamesTheBatchFileLikeDos) {
  TempDir dir;
  dir.write("T.BAT", "@ECHO OFF\r\nECHO ran\r\n");
  dir.write("OTHER.TXT", "@ECHO OFF\r\nECHO other\r\n");
  // A name without an extension gets .BAT, while one that has an extension is used as it is, even
  // .txt. In the message for a missing file the name appears in capitals with .BAT added.
  EXPECT_EQ(runBatch(dir, {"t"}).output, "ran\r\n");
  EXPECT_EQ(runBatch(dir, {"T.BAT"}).output, "ran\r\n");
  EXPECT_EQ(runBatch(dir, {"other.txt"}).output, "other\r\n");
  const RunResult missing = runBatch(dir, {"indx"});
  EXPECT_EQ(missing.output, "rasbat: INDX.BAT not found\r\n");
  EXPECT_EQ(missing.exitCode, 1);
  // A batch file of another folder would make its work files here: refused,
  // with nothing run, whichever way it is named.
  dir.write("ELSE/INDEX.BAT", "@ECHO OFF\r\nECHO ran elsewhere\r\n");
  // The same file is named once by its full path without an extension and once by a relative path
  // with a DOS backslash. Both must give the same message with the full folder name.
  for (const std::string& name :
       {(dir.path() / "ELSE" / "INDEX").string(), std::string("ELSE\\INDEX.BAT")}) {
    const RunResult elsewhere = runBatch(dir, {name});
    EXPECT_EQ(elsewhere.output, "INDEX.BAT is in " + (dir.path() / "ELSE").string() +
                                    ": run rasbat in that folder\r\n")
        << name;
    EXPECT_EQ(elsewhere.exitCode, 1) << name;
  }
  // In turn: no words at all, a number just below and just above the range of 1 to 64, a number
  // that is none, an option without a number, and an option without a batch file. The first
  // element is written out with its type because the plain brace lists after it have none for the
  // loop to deduce.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"/J0", "T"},
                                              {"/J65", "T"},
                                              {"/Jx", "T"},
                                              {"/J", "T"},
                                              {"/J8"}}) {
    // The empty word list has no first element to read, so it gets a text of its own.
    SCOPED_TRACE(bad.empty() ? "no words" : bad[0]);
    const RunResult usage = runBatch(dir, bad);
    EXPECT_EQ(usage.output,
              "Usage: rasbat [/Jn] name[.BAT] [words]\r\n"
              "Runs the batch file, the words standing for %1 to %9 in its lines.\r\n"
              "/Jn: up to n photographs (1 to 64) decoded and scaled at once;\r\n"
              "     by default as many as there are processors.\r\n");
    EXPECT_EQ(usage.exitCode, 1);
  }
  // Both ends of the range are accepted, and the option letter may be small.
  EXPECT_EQ(runBatch(dir, {"/j64", "t"}).output, "ran\r\n");
  EXPECT_EQ(runBatch(dir, {"/J1", "T"}).output, "ran\r\n");
}

// Ctrl-C sent to rasbat while a program runs: the program gets it, and rasbat
// asks whether to end the batch once the program has ended.
TEST(Rasbat, PassesCtrlCToTheProgramAndThenAsksWhetherToEndTheBatch) {
  struct Case {
    const char* input;
    std::string output;
  };
  // A "n" goes on with the next line, and the end of the input counts as yes. In "x y" the x and
  // the blank answer nothing and are passed over until the y.
  const Case cases[] = {
      {"n",
       "probe: break\nTerminate batch job (Y/N)? N\r\nthe program saw the break\r\nnext line\r\n"},
      {"", "probe: break\nTerminate batch job (Y/N)? Y\r\n"},
      {"x y", "probe: break\nTerminate batch job (Y/N)? Y\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys: ") + c.input);
    TempDir dir;
    dir.write("T.BAT",
              "@ECHO OFF\r\nRASPROBE wait\r\nIF ERRORLEVEL 20 ECHO the program saw the break\r\n"
              "ECHO next line\r\n");
    const fs::path marker = dir.path() / "PROBE.RUN";
    // The signal waits for PROBE.RUN because the probe sets up its handler before it creates that
    // file; an earlier interrupt could end the probe without its "probe: break". The signal is
    // sent to rasbat alone, so the probe can only learn of it through rasbat.
    const RunResult result = runBatch(dir, {"T"}, c.input, [&](int pid) {
      for (int i = 0; i < 1000 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::kill(pid, SIGINT);
    });
    EXPECT_EQ(result.output, c.output);
    // The code is 20 for each answer. After "n" it is the probe's own exit code, which the ECHO
    // lines do not change; after a yes it is the code of the ended batch.
    EXPECT_EQ(result.exitCode, 20);
  }
}

}  // namespace

// Blocks that failed beside others: the first runs again alone, and the
// decoded images the other failed blocks left (they went to the error block
// before their last line) are deleted first, giving back the room it may have
// lacked. The decoder and the scaler are played by rasprobe, beside a copy of
// rasbat; each block fails once.
TEST(Rasbat, RerunsTheFirstFailedBlockAloneWithoutTheOthersDecodedImages) {
  TempDir dir;
  const fs::path programs = dir.path() / "BIN";
  fs::create_directories(programs);
  // rasbat looks for the decoder and the scaler beside itself, so a copy in BIN makes it find the
  // probe under their names. The probe chooses its role by the name it was started with.
  fs::copy_file(testing_support::programPath("rasbat"), programs / "rasbat");
  for (const char* name : {"rasdjpeg", "raszoom"}) {
    fs::copy_file(fs::path(RAS_PROBE_DIR) / "rasprobe", programs / name);
  }
  std::string text = "@ECHO OFF\r\n";
  // The probe reads only the -outfile name and the stamp's name, so the sizes, times and factors
  // here merely fill the block and need not fit a real photograph.
  for (const char* label : {"A", "B", "C"}) {
    EntryBlock block;
    block.label = label;
    block.fileSize = "1";
    block.fileTime = "2";
    block.device = "3";
    block.inode = "4";
    block.photograph = std::string(label) + ".JPG";
    block.stampWidth = "5";
    block.stampHeight = "6";
    block.xMultiplier = "1";
    block.xDivisor = "8";
    block.yMultiplier = "1";
    block.yDivisor = "8";
    // The lines come from the shared block code and are not typed out here, so the test follows a
    // change in the form of a block.
    for (const std::string& line : entryBlockLines(block)) text += line + "\r\n";
    // The first decode of a label finds this file, deletes it and fails with 20; the second no
    // longer finds it and succeeds. That is how each block fails exactly once.
    dir.write(std::string(label) + ".BAD", "");
  }
  // "done" is reached only when no block is left failed, and the GOTO then skips the error part. A
  // "failed" in the output would mean that a block had jumped to SCRPTERR.
  text += "ECHO done\r\nGOTO SCRPTEND\r\n:SCRPTERR\r\nECHO failed\r\n:SCRPTEND\r\n";
  dir.write("INDEX.BAT", text);

  RunOptions options;
  options.directory = dir.path();
  // /J3 allows all three blocks to run at once, whatever number of processors the machine has.
  const RunResult result = runProgram((programs / "rasbat").string(), {"/J3", "INDEX"}, options);
  EXPECT_EQ(result.output, "done\r\n");
  EXPECT_EQ(result.exitCode, 0);
  for (const char* stamp : {"A.TGS", "B.TGS", "C.TGS"}) EXPECT_TRUE(dir.exists(stamp)) << stamp;
  // All three started at once and failed; A's second decode, alone, saw no
  // decoded image of B or C.
  const std::string log = dir.read("A.LOG");
  // The line break before "A:" demands an earlier line, and the count of 2 allows just that one.
  // What the first line lists is not compared, as it depends on how far B and C had got by then.
  EXPECT_TRUE(log.ends_with("\nA:\n")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// ---------------------------------------------------------------- one run of a plan at a time

namespace {

// Waits until the file exists (a probe that runs has made it), at most 10 s.
bool waitForFile(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) ::usleep(10000);
  return fs::exists(file);
}

// The batch argument is the file that the lock is reported under, not the one just started: a
// refused CLEANUP names INDEX.BAT too.
std::string inUse(const std::string& batch, int pid) {
  return batch + " is already being run (process " + std::to_string(pid) +
         "); wait for it or stop it\r\n";
}

// Whether the process runs (a zombie, ended but not yet reaped, does not).
bool processRuns(int pid) {
  // In this file the program's name stands in brackets and may itself hold blanks or brackets, so
  // the search is for the last ")". The state letter follows one blank later: in "412 (a) b) S 1"
  // that gives S. An empty text has no bracket and counts as not running.
  const std::string stat = testing_support::readFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

}  // namespace

// While INDEX.BAT runs, a second run of it, CLEANUP and the planner are each
// refused with the holder named, exit code 20, nothing touched; killed with
// SIGKILL, the run leaves no lock behind and the next one runs.
TEST(PlanLock, LetsOneRunOfAPlanGoAtATimeAndEndsWithItsProcess) {
  TempDir dir;
  // CLEANUP.BAT bears the same plan line as INDEX.BAT and would delete it, so INDEX.BAT still
  // being there afterwards shows that no line of the refused run was carried out.
  const std::string cleanup =
      "@ECHO OFF\r\nREM Written by RASPLAN of rasindex, plan 0\r\nDEL INDEX.BAT\r\n";
  dir.write("INDEX.BAT",
            "@ECHO OFF\r\nREM Written by RASPLAN of rasindex, plan 0\r\nRASPROBE wait\r\n");
  // Two photographs for the planner: the headers it reads (64 x 48, colour).
  const std::string jpeg =
      std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x30\x00\x40\x03", 12) + std::string(9, '\x11');
  dir.write("A.JPG", jpeg);
  dir.write("B.JPG", jpeg);
  dir.write("CLEANUP.BAT", cleanup);
  std::vector<RunResult> refused;
  int holder = 0;
  // The three refused runs are started from inside the callback, while the first run still holds
  // the lock. The process id is kept because each refusal has to name it.
  const RunResult first = runBatch(dir, {"INDEX"}, "", [&](int pid) {
    holder = pid;
    // If the probe never starts, nothing is killed and `refused` stays empty; the check for three
    // results below then fails the test.
    if (!waitForFile(dir.path() / "PROBE.RUN")) return;
    refused.push_back(runBatch(dir, {"INDEX"}));
    refused.push_back(runBatch(dir, {"cleanup"}));
    RunOptions options;
    options.directory = dir.path();
    refused.push_back(runProgram("rasplan", {"/D-", "A.JPG", "B.JPG"}, options));
    ::kill(pid, SIGKILL);
    ::kill(std::stoi(dir.read("PROBE.RUN")), SIGINT);  // the program it ran
  });
  // A run ended by a signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
  EXPECT_EQ(first.exitCode, 128 + SIGKILL);
  // This one is an ASSERT because the lines after it index into the list.
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0].output, inUse("INDEX.BAT", holder));
  EXPECT_EQ(refused[1].output, inUse("INDEX.BAT", holder));
  // The planner prints text of its own before the error, so only the end of its output is
  // compared.
  EXPECT_TRUE(refused[2].output.ends_with("\r\nError: " + inUse("INDEX.BAT", holder)))
      << refused[2].output;
  for (const RunResult& result : refused) EXPECT_EQ(result.exitCode, 20) << result.output;
  EXPECT_EQ(dir.read("CLEANUP.BAT"), cleanup);
  EXPECT_TRUE(dir.exists("INDEX.BAT"));

  // The same directory is used again, so anything the killed run had left of its lock would refuse
  // this run.
  dir.write("INDEX.BAT", "@ECHO OFF\r\nECHO ran\r\n");
  const RunResult next = runBatch(dir, {"INDEX"});
  EXPECT_EQ(next.output, "ran\r\n");
  EXPECT_EQ(next.exitCode, 0);

  // Where there is no plan, none is locked: no lock file is left.
  TempDir empty;
  const RunResult none = runBatch(empty, {"INDEX"});
  EXPECT_EQ(none.exitCode, 1);
  // The text after << is evaluated only when the check fails, so begin() is never read from an
  // empty list.
  EXPECT_TRUE(none.files.empty()) << none.files.begin()->first;
}

// A line RASBAT INDEX inside INDEX.BAT is refused by the lock its own run
// holds; a chain of other batch files that start RASBAT stops at the depth
// limit with its message, once, and the failure goes back up the chain.
TEST(PlanLock, EndsBatchFilesThatStartRasbatWithinThemselves) {
  TempDir dir;
  dir.write("INDEX.BAT", "@ECHO OFF\r\nRASBAT INDEX\r\nIF ERRORLEVEL 20 ECHO refused\r\n");
  int pid = 0;
  // The callback only notes the process id of the outer run, which the inner run must name as the
  // holder. The inner run ends with 20, so IF ERRORLEVEL 20 prints "refused", and as ECHO keeps
  // the code the outer run ends with 20 as well.
  const RunResult nested = runBatch(dir, {"INDEX"}, "", [&](int child) { pid = child; });
  EXPECT_EQ(nested.output, inUse("INDEX.BAT", pid) + "refused\r\n");
  EXPECT_EQ(nested.exitCode, 20);

  dir.write("LOOP.BAT", "@ECHO OFF\r\nECHO in\r\nRASBAT LOOP\r\n");
  const RunResult chain = runBatch(dir, {"LOOP"});
  std::string expected;
  // The nested runs of LOOP.BAT are not refused by a lock, so the depth limit is what stops them.
  // Eight runs print "in" and the ninth prints the message instead. Each run above then ends with
  // the 20 of the RASBAT line that was its last program.
  for (int i = 0; i < 8; ++i) expected += "in\r\n";
  expected += "Batch files nested too deeply: more than 8 RASBAT runs within one another\r\n";
  EXPECT_EQ(chain.output, expected);
  EXPECT_EQ(chain.exitCode, 20);
}

// kill -9 of rasbat while a program it started runs, a plain command line or
// a job of the per-entry blocks: the program ends with it instead of running
// on beside the next run (the probe would wait 30 seconds).
TEST(Rasbat, AProgramItStartedEndsWhenRasbatIsKilled) {
  struct Case {
    const char* what;
    bool job;
  };
  for (const Case c : {Case{"a command line", false}, Case{"a job", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path programs = dir.path() / "BIN";
    fs::create_directories(programs);
    fs::copy_file(testing_support::programPath("rasbat"), programs / "rasbat");
    std::string text = "@ECHO OFF\r\n";
    if (c.job) {
      for (const char* name : {"rasdjpeg", "raszoom"}) {
        fs::copy_file(fs::path(RAS_PROBE_DIR) / "rasprobe", programs / name);
      }
      EntryBlock block;
      block.label = "A";
      block.fileSize = "1";
      block.fileTime = "2";
      block.photograph = "A.JPG";
      block.xMultiplier = "1";
      block.xDivisor = "8";
      block.yMultiplier = "1";
      block.yDivisor = "8";
      for (const std::string& line : entryBlockLines(block)) text += line + "\r\n";
      // With this file there the decoder writes A.RUN and then waits, so rasbat can be killed in
      // the middle of a job.
      dir.write("A.WAIT", "");
    } else {
      text += "RASPROBE wait\r\n";
    }
    dir.write("INDEX.BAT", text + "ECHO ran on\r\n");
    const fs::path marker = dir.path() / (c.job ? "A.RUN" : "PROBE.RUN");

    RunOptions options;
    options.directory = dir.path();
    // The PATH is the one runBatch sets up, but runBatch starts rasbat by its plain name, and here
    // the copy in BIN has to run.
    const char* path = std::getenv("PATH");
    options.environment["PATH"] =
        std::string(RAS_PROBE_DIR) + ":" + (path ? path : "/usr/bin:/bin");
    int probe = 0;
    bool endedWithRasbat = false;
    options.whileRunning = [&](int pid) {
      // The loop waits for a number and not just for the file, which may exist for a moment before
      // the process id is in it; atoi gives 0 for an empty text and the loop tries again.
      for (int i = 0; i < 1000 && probe == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        probe = std::atoi(testing_support::readFile(marker).c_str());
      }
      ::kill(pid, SIGKILL);
      // 500 waits of 10 ms are 5 seconds, far less than the probe's own 30, so a probe that ends
      // in this time has not simply finished waiting.
      for (int i = 0; i < 500 && !endedWithRasbat; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        endedWithRasbat = !processRuns(probe);
      }
      // A probe that is still running is ended here so that it does not outlive the test. The
      // check for more than 0 matters: kill with 0 would signal the whole process group, the test
      // included.
      if (!endedWithRasbat && probe > 0) ::kill(probe, SIGKILL);
    };
    const RunResult result = runProgram((programs / "rasbat").string(), {"INDEX"}, options);
    // This must be checked first: with a probe of 0 there is no such process to look up, and the
    // loop above would have taken it for one that ended.
    ASSERT_NE(probe, 0) << "the program never ran";
    EXPECT_TRUE(endedWithRasbat) << "still running 5 seconds after rasbat was killed";
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    EXPECT_EQ(result.output.find("ran on"), std::string::npos);
  }
}
