#include "common/common.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { EXPECT_EQ(upperCase("a"), "A"); }
