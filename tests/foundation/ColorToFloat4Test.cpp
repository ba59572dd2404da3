// Colours handed to GL as floats.
#include <gtest/gtest.h>

#include "foundation/Color.h"

// Checks that a colour's bytes become floats in constructor order, 51 giving 51 / 255 = 0.2, and
// that a default Color gives four ones.
TEST(ColorToFloat4, EachChannelIsItsByteOver255InOrder) {
    const std::array<float, 4> c = Color(255, 0, 51, 128).ToFloat4();
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 128.0f / 255.0f);
    EXPECT_EQ(Color().ToFloat4(), (std::array<float, 4>{1, 1, 1, 1}));
}
