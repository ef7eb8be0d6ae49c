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
