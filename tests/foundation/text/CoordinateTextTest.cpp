// The coordinate text of the tools: a point truncated toward zero into three
// integers and written through "(%x, %y, %z)".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/text/VectorText.h"

// PointText does the truncation and the template in one call. -0.7 becomes a plain 0, because an
// integer has no negative zero, and rounding down would give -1 instead.
TEST(CoordinateText, PointIsTruncatedTowardZeroIntoTheTemplate) {
    EXPECT_EQ(FormatXYZ("(%x, %y, %z)", TruncatePoint({12.7, -3.2, 0.5})), "(12, -3, 0)");
    EXPECT_EQ(PointText({12.7, -3.2, 0.5}), "(12, -3, 0)");
    EXPECT_EQ(PointText({-0.7, -1.2, 99.999}), "(0, -1, 99)");
}

// A component may be used several times or not at all: the first template writes x = 4 twice and
// drops y = 5.
TEST(CoordinateText, EveryPlaceholderIsReplacedAndOtherTextKept) {
    EXPECT_EQ(FormatXYZ("%x/%x and %z", {4, 5, 6}), "4/4 and 6");
    EXPECT_EQ(FormatXYZ("%y%y%y", {1, -2, 3}), "-2-2-2");
    EXPECT_EQ(FormatXYZ("no placeholders", {1, 2, 3}), "no placeholders");
    EXPECT_EQ(FormatXYZ("", {1, 2, 3}), "");
}

struct TruncationCase {
    // Doubles as the suffix of the generated test name, so it has to be unique in the table and
    // made of letters, digits or underscores.
    const char* name;
    double value;
    std::int32_t expected;
};

void PrintTo(const TruncationCase& c, std::ostream* out) { *out << c.name; }

class CoordinateTruncation : public testing::TestWithParam<TruncationCase> {};

// Values a picked point can hold when a pick misses or a transform blows up
// must still give a number, never an undefined conversion.
TEST_P(CoordinateTruncation, GivesTheIntegerTowardZeroWithinRange) {
    EXPECT_EQ(TruncateToInt32(GetParam().value), GetParam().expected);
}

// Values beyond these limits are clamped to them, so 1e12 gives kMax and -1e12 gives kMin, while
// NaN gives 0.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The two rows next to the limits show that clamping does not start early and that nothing is
// rounded: 2147483646.9 loses its fraction and stays one below kMax.
INSTANTIATE_TEST_SUITE_P(
    Values, CoordinateTruncation,
    testing::Values(TruncationCase{"NegativeFractionBelowOne", -0.7, 0}, TruncationCase{"NegativeAboveOne", -1.2, -1},
                    TruncationCase{"Positive", 12.7, 12}, TruncationCase{"NegativeZero", -0.0, 0},
                    TruncationCase{"NotANumber", std::nan(""), 0}, TruncationCase{"HugePositive", 1e12, kMax},
                    TruncationCase{"HugeNegative", -1e12, kMin},
                    TruncationCase{"PositiveInfinity", std::numeric_limits<double>::infinity(), kMax},
                    TruncationCase{"NegativeInfinity", -std::numeric_limits<double>::infinity(), kMin},
                    TruncationCase{"JustBelowMax", 2147483646.9, 2147483646},
                    TruncationCase{"JustAboveMin", -2147483647.9, -2147483647}),
    [](const testing::TestParamInfo<TruncationCase>& info) { return std::string(info.param.name); });

// Each component is converted by itself, so a NaN in x does not spoil the clamped y and z.
TEST(CoordinateText, UnrepresentablePointsStillGiveNumbers) {
    EXPECT_EQ(PointText({std::nan(""), 1e12, -1e12}), "(0, 2147483647, -2147483648)");
}
