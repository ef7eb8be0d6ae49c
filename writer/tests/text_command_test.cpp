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

TEST(ReadDirection, TakesTheLetterOptionalSizeDigitsAndAnOptionalW) {
  struct Case {
    const char* field;
    bool valid;
    bool horizontal;
    int size;
    bool wideFont;
  };
  const Case cases[] = {
      {"R", true, true, 1, false},    {"u", true, false, 1, false},
      {"RW", true, true, 1, true},    {"uw", true, false, 1, true},
      {"R3W", true, true, 3, true},   {"U12", true, false, 12, false},
      {"R1W", true, true, 1, true},   {"", false, true, 1, false},
      {"RU", false, true, 1, false},  {"W", false, true, 1, false},
      {"RWW", false, true, 1, false}, {"RW3", false, true, 1, false},
      {"R3 ", false, true, 1, false},
  };
  for (const Case& c : cases) {
    Direction direction;
    ASSERT_EQ(readDirection(c.field, direction), c.valid) << c.field;
    if (!c.valid) continue;
    EXPECT_EQ(direction.horizontal, c.horizontal) << c.field;
    EXPECT_EQ(direction.size, c.size) << c.field;
    EXPECT_EQ(direction.wideFont, c.wideFont) << c.field;
  }
}
