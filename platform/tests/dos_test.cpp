/*
 * Checks that readWholeNumber skips leading blanks, takes "$" hex and refuses "12A".
 */
#include "platform/dos.h"

#include <gtest/gtest.h>

TEST(WholeNumber, ReadsDecimalAndHex) {
  std::int64_t v = 0;
  EXPECT_TRUE(dos::readWholeNumber("  $1F", v));
  EXPECT_EQ(v, 31);
  EXPECT_FALSE(dos::readWholeNumber("12A", v));
}
