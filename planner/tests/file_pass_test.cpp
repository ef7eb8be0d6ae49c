// rasplan's file pass on a real directory tree through the DOS view:
// patterns, directories, default extension, the entries patterns skip, the
// order of the list, and the errors and warnings of collecting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

struct Photo {
  const char* path;  // relative host path
  int width, height;
};

// PICS holds three photographs (one with a lower-case host name), the index
// image of an earlier run, a hidden photograph, a text file, a plain
// directory and a directory whose name looks like a photograph (a pattern
// takes it, and the probe warns of it); OTHER holds two more.
class FilePass : public testing::Test {
 protected:
  void SetUp() override {
    const std::vector<Photo> photos = {
        {"PICS/A.JPG", 100, 50},     {"PICS/b.jpg", 200, 60},    {"PICS/C.JPG", 300, 70},
        {"PICS/INDEX.JPG", 400, 80}, {"PICS/.HID.JPG", 500, 90}, {"PICS/DIR.JPG/E.JPG", 1, 1},
        {"PICS/SUB/G.JPG", 1, 1},    {"OTHER/D.JPG", 600, 100},  {"OTHER/F.JPG", 700, 70},
    };
    for (const Photo& p : photos) {
      tree.write(p.path, startOfImage() + frameHeader(0xC0, p.width, p.height, 3));
    }
    tree.write("PICS/NOTE.TXT", "not a photograph\r\n");
    pics = dosName(tree.path() / "PICS") + "\\";
    other = dosName(tree.path() / "OTHER") + "\\";
  }

  std::string line(const std::string& directory, const std::string& name, int width,
                   int height) const {
    return summaryLine(directory + name, width, height, false);
  }
  std::string a() const { return line(pics, "A.JPG", 100, 50); }
  std::string b() const { return line(pics, "B.JPG", 200, 60); }
  std::string c() const { return line(pics, "C.JPG", 300, 70); }
  std::string d() const { return line(other, "D.JPG", 600, 100); }
  std::string f() const { return line(other, "F.JPG", 700, 70); }
  // The lines of PICS\DIR.JPG, the directory: its warning while probing, the
  // line of its removal.
  std::string folder() const { return "Warning: " + pics + "DIR.JPG is not a regular file\r\n"; }
  std::string folderDropped() const { return pics + "DIR.JPG      is not a JPEG file\r\n"; }
  static std::string total(int files) {
    return "------ " + std::to_string(files) + " files, index image will be true colour\r\n";
  }

  // The output up to the total line of the summary.
  static std::string throughSummary(const std::string& output) {
    const std::size_t total = output.find("------ ");
    if (total == std::string::npos) return output;
    return output.substr(0, output.find("\r\n", total) + 2);
  }

  testing_support::RunResult run(const std::vector<std::string>& words) const {
    return runPlanner(tree, words);
  }

  testing_support::TempDir tree;
  std::string pics, other;
};

}  // namespace

TEST_F(FilePass, TurnsDirectoriesAndPatternsIntoTheirJpegFiles) {
  const std::string all = kBanner + folder() + folderDropped() + a() + b() + c() + total(3);
  const std::string one = kBanner + a() + b() + c() + total(3);  // DIR.JPG does not match
  for (const auto& [word, expected] :
       std::vector<std::pair<std::string, std::string>>{{"PICS", all},
                                                        {"pics\\", all},
                                                        {"PICS\\*", all},
                                                        {"PICS\\?.JPG", one},
                                                        {tree.path().string() + "/PICS", all}}) {
    const auto result = run({"/D-", word});
    EXPECT_EQ(throughSummary(result.output), expected) << word;
  }
}

TEST_F(FilePass, TakesABareDriveAsItsCurrentDirectory) {
  testing_support::RunOptions options;
  options.directory = tree.path() / "PICS";
  const auto result = testing_support::runProgram("rasplan", {"C:", "/D-"}, options);
  EXPECT_EQ(throughSummary(result.output),
            kBanner + "Warning: " + pics +
                "INDEX.JPG is the index image this plan writes, left out\r\n" + folder() +
                folderDropped() + a() + b() + c() + total(3));
}

TEST_F(FilePass, PatternsSkipPlainDirectoriesHiddenFilesAndTheIndexImage) {
  const auto result = run({"/D-", "PICS\\*.*"});
  const std::string note = pics + "NOTE.TXT";
  EXPECT_EQ(throughSummary(result.output),
            kBanner + folder() + "Warning: " + note + " is not a JPEG file\r\n" + folderDropped() +
                note + "     is not a JPEG file\r\n" + a() + b() + c() + total(3));
}

TEST_F(FilePass, AcceptsHiddenFilesAndTheIndexImageByName) {
  const std::string hidden = dosName(tree.path() / "PICS" / ".HID.JPG");
  const auto result = run({"/D-", "/N-", "PICS\\A", "PICS\\INDEX.JPG", "PICS\\.hid.jpg"});
  // The alias of the hidden file has its host name at the end of its line.
  std::string hiddenLine = summaryLine(hidden, 500, 90, false);
  hiddenLine.insert(hiddenLine.size() - 2, "  .HID.JPG");
  EXPECT_EQ(throughSummary(result.output),
            kBanner + a() + line(pics, "INDEX.JPG", 400, 80) + hiddenLine + total(3));
}

// Planned in the folder of the photographs, the batch file writes its index
// image over INDEX.JPG there (one that an earlier run made, so marked): a
// photograph that is that file, by its own name or another one (a link), or
// found in a directory named, is left out with a warning. Elsewhere an
// INDEX.JPG is a photograph like any other (the test above).
TEST_F(FilePass, LeavesOutThePhotographThatIsTheIndexImageOfThePlan) {
  tree.write("PICS/INDEX.JPG", startOfImage() + segment(0xFE, "rasindex index image, plan 1A2B") +
                                   frameHeader(0xC0, 400, 80, 3));
  std::filesystem::create_symlink("INDEX.JPG", tree.path() / "PICS" / "SHEET.JPG");
  std::filesystem::create_hard_link(tree.path() / "PICS" / "INDEX.JPG",
                                    tree.path() / "OTHER" / "COPY.JPG");
  auto leftOut = [](const std::string& name) {
    return "Warning: " + name + " is the index image this plan writes, left out\r\n";
  };
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"/D-", "INDEX.JPG", "A", "C"}, leftOut(pics + "INDEX.JPG") + a() + c() + total(2)},
      {{"/D-", "index", "A.JPG", "C"}, leftOut(pics + "INDEX.JPG") + a() + c() + total(2)},
      {{"/D-", "A", "..\\OTHER\\COPY", "C"}, leftOut(other + "COPY.JPG") + a() + c() + total(2)},
      {{"/D-", "."},
       leftOut(pics + "INDEX.JPG") + leftOut(pics + "SHEET.JPG") + folder() + folderDropped() +
           a() + b() + c() + total(3)},
  };
  testing_support::RunOptions options;
  options.directory = tree.path() / "PICS";
  for (const Case& c : cases) {
    const auto result = testing_support::runProgram("rasplan", c.words, options);
    EXPECT_EQ(result.exitCode, 0) << c.words[1];
    EXPECT_EQ(throughSummary(result.output), kBanner + c.expected) << c.words[1];
  }
}

TEST_F(FilePass, OrdersByNameByCollectionOrByHeight) {
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"/D-", "OTHER\\D", "PICS\\C", "PICS\\A.JPG", "PICS\\C.JPG"},
       d() + a() + c() + c() + total(4)},
      {{"OTHER\\D", "PICS\\C", "PICS\\A.JPG", "PICS\\C.JPG", "/N-", "/D-"},
       d() + c() + a() + c() + total(4)},
      // Equal heights keep the collection order.
      {{"/D-", "/N*", "PICS\\A", "OTHER\\F", "OTHER\\D", "PICS\\C"},
       d() + f() + c() + a() + total(4)},
      {{"/D-", "/N*", "PICS\\C", "PICS", "OTHER\\F"},
       folder() + folderDropped() + c() + c() + f() + b() + a() + total(5)},
  };
  for (const Case& c : cases) {
    const auto result = run(c.words);
    EXPECT_EQ(throughSummary(result.output), kBanner + c.expected) << c.words[1];
  }
}

TEST_F(FilePass, WarnsOfPatternsThatMatchNothingAndGoesOn) {
  const auto result = run({"/D-", "PICS\\Z*", "PICS\\A.JPG", "PICS\\C.JPG"});
  EXPECT_EQ(throughSummary(result.output),
            kBanner + "Warning: no files matching " + pics + "Z*.JPG\r\n" + a() + c() + total(2));
}

TEST_F(FilePass, StopsWhenNothingCanBeCollected) {
  struct Case {
    std::vector<std::string> words;
    std::string output;  // after the banner
  };
  const std::vector<Case> cases = {
      {{"PICS\\Z*.JPG", "OTHER\\Q?"},
       "Warning: no files matching " + pics + "Z*.JPG\r\n" + "Warning: no files matching " + other +
           "Q?.JPG\r\n" + "Error: no files\r\n"},
      {{"PICS\\A.JPG", "NOPE\\*.JPG"}, "Error #3@1/2 (path not found)\r\n"},
      {{"/D-", "/N-", "PICS\\A.JPG", "NOPE\\X*"}, "Error #3@1/4 (path not found)\r\n"},
      {{"PICS\\NONE", "PICS\\A.JPG"}, "Error: file " + pics + "NONE.JPG not found\r\n"},
  };
  for (const Case& c : cases) {
    const auto result = run(c.words);
    EXPECT_EQ(result.exitCode, 20) << c.words[0];
    EXPECT_EQ(result.output, kBanner + c.output) << c.words[0];
  }
}

// A folder of a camera's and a phone's photographs: a directory argument takes
// every .jpg, .jpeg, .jpe and .jfif file in any letter case, under its DOS
// name and in name order; not INDEX.JPG, hidden files or other files. A folder
// named like a photograph is taken too, and the probe names it and leaves it
// out.
TEST(FolderArgument, CollectsEveryPhotographExtensionInAnyLetterCase) {
  testing_support::TempDir tree;
  const std::string header = startOfImage() + frameHeader(0xC0, 40, 30, 3);
  const char* photographs[] = {"a.jpg", "B.JPEG", "c.jpe", "D.JFIF", "e.Jpg", "f.jPeG"};
  for (const char* name : photographs) tree.write(std::string("MIXED/") + name, header);
  for (const char* other : {"INDEX.JPG", ".hidden.jpeg", "g.png", "h.jpg.txt", "jpeg", "i.jpgx"}) {
    tree.write(std::string("MIXED/") + other, header);
  }
  tree.write("MIXED/folder.jpeg/J.JPG", header);
  const std::string folder = dosName(tree.path() / "MIXED" / "folder.jpeg");
  std::string expected = kBanner + "Warning: " + folder + " is not a regular file\r\n" + folder +
                         " is not a JPEG file\r\n";
  for (const char* name : photographs) {
    std::string line = summaryLine(dosName(tree.path() / "MIXED" / name), 40, 30, false);
    // An alias has the host name at the end of its line.
    if (dosName(tree.path() / "MIXED" / name).find('~') != std::string::npos) {
      line.insert(line.size() - 2, std::string("  ") + name);
    }
    expected += line;
  }
  expected += "------ 6 files, index image will be true colour\r\n";
  for (const std::string& argument :
       {std::string("MIXED"), std::string("mixed\\"), (tree.path() / "MIXED").string()}) {
    const auto result = runPlanner(tree, {"/D-", argument});
    EXPECT_EQ(result.output.substr(0, expected.size()), expected) << argument;
  }
}

// The host name at the end of an alias's line is printed so that it cannot
// split the line or command the terminal: control characters and bytes that
// are not UTF-8 show as "?", valid UTF-8 stays. A name that differs from its
// DOS name only in letter case (the DOS world ignores it) gets no key.
TEST(FolderArgument, PrintsHostNamesSafelyBesideTheirAliases) {
  testing_support::TempDir tree;
  const std::string header = startOfImage() + frameHeader(0xC0, 40, 30, 3);
  struct Case {
    std::string host;
    std::string shown;  // empty: no key
  };
  const Case cases[] = {
      {"new\nline.jpg", "new?line.jpg"},
      {"cr\rret.jpg", "cr?ret.jpg"},
      {"esc\x1B[2J\x7F.jpg", "esc?[2J?.jpg"},
      {"c1\xC2\x9Bx.jpg", "c1?x.jpg"},  // U+009B, a terminal's command introducer
      {"bad\xFF\xC3.jpg", "bad??.jpg"},
      {"Caf\xC3\xA9 au lait.jpg", "Caf\xC3\xA9 au lait.jpg"},
      {"y.jpe", ""},
      {"Z.Jpe", ""},
  };
  for (const Case& c : cases) tree.write("MIXED/" + c.host, header);
  const auto result = runPlanner(tree, {"/D-", "MIXED"});
  for (const Case& c : cases) {
    std::string line = summaryLine(dosName(tree.path() / "MIXED" / c.host), 40, 30, false);
    if (!c.shown.empty()) line.insert(line.size() - 2, "  " + c.shown);
    EXPECT_NE(result.output.find(line), std::string::npos) << line << " in\n" << result.output;
  }
  for (std::size_t i = 0; i < result.output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(result.output[i]);
    if (byte == '\r') {
      EXPECT_EQ(result.output.substr(i, 2), "\r\n") << "a lone CR at " << i;
    } else if (byte == '\n') {
      EXPECT_TRUE(i > 0 && result.output[i - 1] == '\r') << "a lone LF at " << i;
    } else {
      EXPECT_FALSE(byte < 32 || byte == 127) << "control byte " << int{byte} << " at " << i;
    }
  }
}

// Patterns match the long names that a camera gives its photographs as well
// as their 8.3 aliases, each photograph taken once.
TEST(PatternArgument, MatchesLongNamesShortNamesOrBothOnce) {
  testing_support::TempDir tree;
  const std::string header = startOfImage() + frameHeader(0xC0, 40, 30, 3);
  for (int i = 0; i < 12; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    tree.write("CAM/IMG_20240101_1200" + number + ".jpg", header);
  }
  tree.write("CAM/DSC_0001.JPG", header);
  const std::string cam = (tree.path() / "CAM").string();
  struct Case {
    std::string pattern;
    int count;
    const char* note;
  };
  const Case cases[] = {
      {cam + "/IMG_2024*.jpg", 12, "long names: all twelve"},
      {"CAM\\IMG_20~?.JPG", 9, "short names: IMG_20~1 to IMG_20~9"},
      {"CAM\\IMG_2~1?", 3, "short names: IMG_2~10 to IMG_2~12"},
      {"CAM\\IMG_20*", 12, "the first nine match both ways, and each comes once"},
      {"CAM\\*_0001.JPG", 1, "the DOS reading would drop _0001: host names only"},
      {cam + "/*_120003.jpg", 1, "one file, as a Linux user means it"},
      {"CAM\\IMG_2024010*", 12, "nine characters before the dot: host names only"},
      {"CAM\\*.JPG", 13, "plain 8.3 form: the DOS rule and the host rule"},
      {"CAM\\IMG_2~1?.JPG", 3, "plain 8.3 form: the short names IMG_2~10 to IMG_2~12"},
  };
  for (const Case& c : cases) {
    const auto result = runPlanner(tree, {"/D-", c.pattern});
    const std::string total =
        "------ " + std::to_string(c.count) + " files, index image will be true colour\r\n";
    EXPECT_NE(result.output.find(total), std::string::npos) << c.note << "\n" << result.output;
  }
}

// A folder without photographs: the warning names every extension a folder
// argument collects, not only the DOS one.
TEST(FolderArgument, WarnsOfAFolderWithoutPhotographsByEveryExtension) {
  testing_support::TempDir tree;
  tree.write("EMPTY/notes.txt", "not a photograph");
  const auto result = runPlanner(tree, {"/D-", "EMPTY"});
  EXPECT_EQ(result.exitCode, 20);
  EXPECT_EQ(result.output, kBanner + "Warning: no files matching " + dosName(tree.path()) +
                               "\\EMPTY\\*.JPG, *.JPEG, *.JPE or *.JFIF\r\nError: no files\r\n");
}
