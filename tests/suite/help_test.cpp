// "--help" and "-h", in any letter case, give every program's usage text with
// the exit code of its usage path, wherever the program takes no name or
// number at that place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

std::string describe(const std::string& program, const std::vector<std::string>& words) {
  std::string text = program;
  for (const std::string& w : words) text += " " + w;
  return text;
}

}  // namespace

TEST(HelpWords, GiveTheUsageTextOfEveryProgram) {
  struct Case {
    const char* program;
    std::vector<std::string> usageWords;  // the program's own way to its usage text
    std::vector<std::string> words;       // "%" stands for the help word
  };
  const std::vector<Case> cases = {
      {"rasplan", {"/?"}, {"%"}},
      {"rasplan", {"/W1024", "/?"}, {"/W1024", "%", "A.JPG"}},  // options before it count
      {"raszoom", {"/?"}, {"%"}},
      {"raszoom", {"/?"}, {"X/2", "A", "%"}},
      {"raspaste", {}, {"%"}},
      {"raspaste", {}, {"%", "10", "10", "C", "S"}},
      {"raslabel", {}, {"%"}},
      {"raslabel", {}, {"A", "1", "%", "R", "text"}},
      {"rasbat", {}, {"%"}},
      {"rasbat", {}, {"%", "A"}},
      {"rasdjpeg", {}, {"%"}},
      {"rasdjpeg", {}, {"-t", "%", "A.JPG"}},
      {"rascjpeg", {}, {"%"}},
      {"rascjpeg", {}, {"-q", "75", "%"}},
  };
  for (const Case& c : cases) {
    testing_support::TempDir directory;
    testing_support::RunOptions run;
    run.directory = directory.path();
    const auto usage = testing_support::runProgram(c.program, c.usageWords, run);
    ASSERT_NE(usage.output.find("sage"), std::string::npos) << describe(c.program, c.usageWords);
    for (const char* help : {"--help", "-h", "--HELP", "-H", "--Help"}) {
      std::vector<std::string> words = c.words;
      for (std::string& w : words) {
        if (w == "%") w = help;
      }
      const auto result = testing_support::runProgram(c.program, words, run);
      EXPECT_EQ(result.output, usage.output) << describe(c.program, words);
      EXPECT_EQ(result.exitCode, usage.exitCode) << describe(c.program, words);
      EXPECT_TRUE(result.files.empty()) << describe(c.program, words);
    }
  }
}

// Where a word is the program's data, a help word is that data.
TEST(HelpWords, AreTextInTheTextOfALabel) {
  testing_support::TempDir directory;
  testing_support::RunOptions run;
  run.directory = directory.path();
  const auto result = testing_support::runProgram("raslabel", {"A", "1", "2", "R", "-h"}, run);
  EXPECT_EQ(result.exitCode, 20);
  EXPECT_EQ(result.output.find("Usage"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("A.TGA"), std::string::npos) << result.output;
}
