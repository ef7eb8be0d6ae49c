// The merger's text handling: numbers, blanks and the fields of a script line.
#include <gtest/gtest.h>

#include "common/tool_driver.h"
#include "merger/driver.h"

TEST(MergerNumbers, ReadsSignedDecimalOrHexAndNothingElse) {
  struct Case {
    const char* text;
    bool legal;
    std::int64_t value;
  };
  // A minus goes with decimal digits but not with $, and $ takes digits of either case. The
  // highest legal value is 4294967295, one below 2 to the power 32, so a caller must still check
  // its own range: $10000 reads as 65536.
  const Case cases[] = {
      {"0", true, 0},
      {"786", true, 786},
      {"+12", true, 12},
      {"-5", true, -5},
      {"$20", true, 32},
      {"$fF", true, 255},
      {"$10000", true, 65536},
      {"4294967295", true, 4294967295},
      {"", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"12X", false, 0},
      {"-$10", false, 0},
      {"$-10", false, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"1.5", false, 0},
      {"4294967296", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = -1;
    EXPECT_EQ(readNumber(c.text, value), c.legal) << '"' << c.text << '"';
    // The value is compared for legal texts alone: after a false return nothing here fixes what it
    // holds.
    if (c.legal) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(MergerScriptLine, BlanksSeparateFieldsAndAFourthIsIgnored) {
  struct Case {
    const char* line;
    ScriptFields fields;
  };
  const Case cases[] = {
      {"10 20 A", {"10", "20", "A"}},
      {"  10   20   A  ", {"10", "20", "A"}},
      {"10 20 A B", {"10", "20", "A"}},
      {"10\t20 A", {"10\t20", "A", ""}},  // a tab is part of a field
      {"10", {"10", "", ""}},
      {"", {"", "", ""}},
      {"     ", {"", "", ""}},
  };
  for (const Case& c : cases) {
    // A field that the line lacks comes back empty rather than as a failure, so the caller has to
    // refuse it when reading the number.
    const ScriptFields f = splitFields(c.line);
    EXPECT_EQ(f.x, c.fields.x) << '"' << c.line << '"';
    EXPECT_EQ(f.y, c.fields.y) << '"' << c.line << '"';
    EXPECT_EQ(f.source, c.fields.source) << '"' << c.line << '"';
  }
  EXPECT_EQ(trimBlanks("  \tA B\t  "), "\tA B\t");
  EXPECT_EQ(trimBlanks("   "), "");
}
