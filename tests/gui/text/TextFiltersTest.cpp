// The filters number boxes apply to typed text.
#include <gtest/gtest.h>

#include <string>

#include "gui/text/TextFilters.h"

TEST(TextFilters, NumberBoxesAcceptDigitsAndMinus) {
    for (char c : std::string("0123456789-")) EXPECT_TRUE(IsDigitOrMinus(c)) << c;
    for (char c : std::string("+.,e /:aZ")) EXPECT_FALSE(IsDigitOrMinus(c)) << c;
    EXPECT_FALSE(IsDigitOrMinus(0x660));  // an Arabic-Indic digit is not a decimal digit here
}
