// The filters number boxes apply to typed text.
#include <gtest/gtest.h>

#include <string>

#include "gui/text/TextFilters.h"

TEST(TextFilters, NumberBoxesAcceptDigitsAndMinus) {
    for (char c : std::string("0123456789-")) EXPECT_TRUE(IsDigitOrMinus(c)) << c;
    for (char c : std::string("+.,e /:aZ")) EXPECT_FALSE(IsDigitOrMinus(c)) << c;
    EXPECT_FALSE(IsDigitOrMinus(0x660));  // an Arabic-Indic digit is not a decimal digit here
}

TEST(TextFilters, DescriptionsRefuseFileNameSeparatorsAndControlCodes) {
    for (char c : std::string("\"*/:<>?|")) EXPECT_FALSE(IsDescriptionChar(c)) << c;
    for (int code = 0; code < 32; ++code) EXPECT_FALSE(IsDescriptionChar(code)) << code;
    for (char c : std::string(" \\aZ09-.,'()~")) EXPECT_TRUE(IsDescriptionChar(c)) << c;
    EXPECT_TRUE(IsDescriptionChar(0xE9));
}
