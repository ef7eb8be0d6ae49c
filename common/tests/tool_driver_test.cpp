// The routines the image tools share: blank trimming and field splitting, and
// the pending output's steps on a real directory.
#include "common/tool_driver.h"

#include <gtest/gtest.h>

#include "common/pending_output.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::TempDir;

std::string dosNameIn(const TempDir& dir, const std::string& name) {
  return dos::dosPathOfHost((dir.path() / name).string());
}

bool writeText(PendingOutput& output, std::string_view text) {
  return dos::writeFile(output.handle, text.data(), text.size()) == dos::kSuccess;
}

}  // namespace

TEST(TrimBlanks, DropsOnlyLeadingAndTrailingBlanks) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},            // nothing to do
      {"    ", ""},        // blanks only
      {"  a b  ", "a b"},  // both ends
      {"a  b", "a  b"},    // inner blanks stay
      {"\ta\t", "\ta\t"},  // only the blank is trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(trimBlanks(c.in), c.out) << "[" << c.in << "]";
}

TEST(TakeFields, FillsTheFieldsInOrderAndReturnsTheRestTrimmed) {
  struct Case {
    std::string line, first, second, rest;
  };
  const Case cases[] = {
      {"a b c d", "a", "b", "c d"},
      {"  a   b   c  d  ", "a", "b", "c  d"},
      {"a", "a", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string fields[2] = {"old", "old"};  // a field left from before is cleared
    EXPECT_EQ(takeFields(c.line, fields), c.rest) << c.line;
    EXPECT_EQ(fields[0], c.first) << c.line;
    EXPECT_EQ(fields[1], c.second) << c.line;
  }
}

TEST(PendingOutput, TakesItsNameOnlyWhenCommitted) {
  TempDir dir;
  dir.write("OUT.TGA", "old");
  PendingOutput output;
  ASSERT_TRUE(createPendingOutput(output, dosNameIn(dir, "OUT.TGA")));
  ASSERT_TRUE(writeText(output, "new"));
  EXPECT_EQ(dir.read("OUT.TGA"), "old");  // built beside, the old file untouched
  EXPECT_EQ(dir.files().size(), 2u);
  ASSERT_TRUE(closePendingOutput(output));
  EXPECT_EQ(output.handle, dos::kNoHandle);  // closed once: nothing else closes it again
  ASSERT_TRUE(commitPendingOutput(output));
  EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"OUT.TGA", "new"}}));
  discardPendingOutput(output);  // nothing is pending any more
  EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"OUT.TGA", "new"}}));
}

TEST(PendingOutput, DiscardingLeavesTheOldDestinationOpenOrClosed) {
  for (const bool closeFirst : {false, true}) {
    TempDir dir;
    dir.write("OUT.TGA", "old");
    PendingOutput output;
    ASSERT_TRUE(createPendingOutput(output, dosNameIn(dir, "OUT.TGA")));
    ASSERT_TRUE(writeText(output, "new"));
    if (closeFirst) {
      ASSERT_TRUE(closePendingOutput(output));
    }
    discardPendingOutput(output);
    EXPECT_EQ(output.handle, dos::kNoHandle);
    EXPECT_EQ(dir.files(), (std::map<std::string, std::string>{{"OUT.TGA", "old"}})) << closeFirst;
  }
}

TEST(PendingOutput, AFileThatCannotBeCreatedLeavesNothingPending) {
  TempDir dir;
  PendingOutput output;
  EXPECT_FALSE(createPendingOutput(output, dosNameIn(dir, "NODIR\\OUT.TGA")));
  EXPECT_EQ(output.handle, dos::kNoHandle);
  EXPECT_TRUE(output.tempName.empty());
  discardPendingOutput(output);
  EXPECT_TRUE(dir.files().empty());
}
