// Splitting a text command into its fields and its text.
#include <gtest/gtest.h>

#include <string>

#include "writer/draw_text.h"

TEST(SplitCommand, YieldsThreeFieldsAndTheRestOfTheLineAsText) {
  struct Case {
    std::string line, x, y, direction, text;
  };
  const Case cases[] = {
      {"120 348 R HOLIDAY1", "120", "348", "R", "HOLIDAY1"},
      {"  5   5  r  two  blanks  ", "5", "5", "r", "two  blanks"},
      {"10 20 R", "10", "20", "R", ""},
      {"10 20", "10", "20", "", ""},
      {"10", "10", "", "", ""},
      {"", "", "", "", ""},
      {"-5 20 RU A", "-5", "20", "RU", "A"},
      {"1\t2 3 R x", "1\t2", "3", "R", "x"},  // a tab is part of a field
      {"1 2 U a b  c", "1", "2", "U", "a b  c"},
  };
  for (const Case& c : cases) {
    const TextCommand command = splitCommand(c.line);
    EXPECT_EQ(command.xField, c.x) << c.line;
    EXPECT_EQ(command.yField, c.y) << c.line;
    EXPECT_EQ(command.directionField, c.direction) << c.line;
    EXPECT_EQ(command.text, c.text) << c.line;
  }
}

TEST(ReadDirection, TakesTheLetterASizeKAndWInThatOrder) {
  struct Case {
    const char* field;
    bool valid;
    bool upward;
    int scale;
    bool darkInk;
    bool wideFont;
  };
  const Case cases[] = {
      {"R", true, false, 1, false, false},    {"u", true, true, 1, false, false},
      {"RW", true, false, 1, false, true},    {"uw", true, true, 1, false, true},
      {"R3W", true, false, 3, false, true},   {"R3KW", true, false, 3, true, true},
      {"UKW", true, true, 1, true, true},     {"R32", true, false, 32, false, false},
      {"", false, false, 1, false, false},    {"RU", false, false, 1, false, false},
      {"W", false, false, 1, false, false},   {"RWW", false, false, 1, false, false},
      {"RW3", false, false, 1, false, false}, {"RWK", false, false, 1, false, false},
      {"R3 ", false, false, 1, false, false},
  };
  for (const Case& c : cases) {
    TextStyle style;
    ASSERT_EQ(readDirection(c.field, style), c.valid) << c.field;
    if (!c.valid) continue;
    EXPECT_EQ(style.upward, c.upward) << c.field;
    EXPECT_EQ(style.scale, c.scale) << c.field;
    EXPECT_EQ(style.darkInk, c.darkInk) << c.field;
    EXPECT_EQ(style.wideFont, c.wideFont) << c.field;
  }
}
