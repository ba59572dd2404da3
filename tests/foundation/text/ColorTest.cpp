/*
 * Pins down the byte colour Color and the float colour ColorF: hex text in both directions, the
 * step from byte to float by dividing by 255, comparison and arithmetic. The hex inputs run as a
 * parameterized table, the other tests stand alone, and no state is shared. The PrintTo overloads
 * make a failed comparison show the component values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "foundation/text/Color.h"

// GoogleTest finds this through argument-dependent lookup, so it stands in the global namespace
// beside Color. The casts to int matter because a stream would write byte components as
// characters.
static void PrintTo(const Color& c, std::ostream* out) {
    *out << "Color(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

static void PrintTo(const ColorF& c, std::ostream* out) {
    *out << "ColorF(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

struct HexCase {
    const char* text;
    Color expected;
};

void PrintTo(const HexCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ColorFromHex : public testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, GivesTheTableColour) {
    const HexCase& c = GetParam();
    EXPECT_EQ(Color::FromHex(c.text), c.expected) << '"' << c.text << '"';
}

// Fewer than three whole bytes give zero in every component, alpha included, and not the opaque
// white of a default Color: "FF800" holds two bytes and a lone digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColorFromHex,
    testing::Values(HexCase{"FF8000", Color(255, 128, 0, 255)},     // six digits: opaque
                    HexCase{"FF800080", Color(255, 128, 0, 128)},   // eight digits carry alpha
                    HexCase{"00ff00", Color(0, 255, 0, 255)},       // lower case
                    HexCase{"a1B2c3D4", Color(0xA1, 0xB2, 0xC3, 0xD4)},
                    HexCase{"0102030405", Color(1, 2, 3, 4)},        // bytes past the fourth are ignored
                    HexCase{"0102030", Color(1, 2, 3, 255)},         // a lone last digit is not a byte
                    HexCase{"FF80", Color(0, 0, 0, 0)},              // two bytes are too few
                    HexCase{"FF800", Color(0, 0, 0, 0)},
                    HexCase{"", Color(0, 0, 0, 0)}));

TEST(Color, DefaultIsOpaqueWhite) {
    const Color c;
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(c.ToHex(), "FFFFFFFF");
}

TEST(Color, ThreeComponentConstructorIsOpaque) {
    EXPECT_EQ(Color(7, 8, 9), Color(7, 8, 9, 255));
}

TEST(Color, ToHexWritesRedGreenBlueAlphaInUpperCase) {
    EXPECT_EQ(Color(1, 2, 3, 4).ToHex(), "01020304");
    EXPECT_EQ(Color(0xAB, 0xCD, 0xEF, 0x0A).ToHex(), "ABCDEF0A");
}

TEST(Color, HexTextRoundTripsEveryByteValue) {
    for (int v = 0; v < 256; ++v) {
        // The casts wrap modulo 256, so v = 100 gives (100, 155, 188, 62). Each of the four
        // formulas takes every byte value once over the loop, so a fault in a single channel or
        // digit shows up.
        const Color c(uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v ^ 0x5A));
        EXPECT_EQ(Color::FromHex(c.ToHex()), c) << v;
    }
}

TEST(Color, EqualityLooksAtEveryComponent) {
    const Color base(10, 20, 30, 40);
    EXPECT_TRUE(base == Color(10, 20, 30, 40));
    EXPECT_FALSE(base != Color(10, 20, 30, 40));
    // Each of these differs from base in exactly one component, so a comparison that skips a
    // component fails here.
    for (const Color& other : {Color(11, 20, 30, 40), Color(10, 21, 30, 40), Color(10, 20, 31, 40),
                               Color(10, 20, 30, 41)}) {
        EXPECT_TRUE(base != other);
        EXPECT_FALSE(base == other);
    }
}

// Colours handed to GL as floats.
TEST(ColorToFloat4, EachChannelIsItsByteOver255InOrder) {
    // 51 / 255 is 0.2. The ends 0 and 255 must come out exact, while the values between may differ
    // by a rounding step.
    const std::array<float, 4> c = Color(255, 0, 51, 128).ToFloat4();
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 128.0f / 255.0f);
    EXPECT_EQ(Color().ToFloat4(), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(ColorF, DefaultIsOpaqueWhite) {
    EXPECT_EQ(ColorF(), ColorF(1, 1, 1, 1));
}

TEST(ColorF, FromColorDividesEachByteBy255) {
    EXPECT_EQ(ColorF(Color(255, 0, 51, 255)), ColorF(1.0f, 0.0f, 0.2f, 1.0f));
    const ColorF mid(Color(128, 1, 254, 0));
    EXPECT_FLOAT_EQ(mid.r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(mid.g, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(mid.b, 254.0f / 255.0f);
    EXPECT_EQ(mid.a, 0.0f);
}

TEST(ColorF, ArithmeticIsComponentWiseAndUnclamped) {
    // All these values are exact binary fractions, so the sums can be compared without a
    // tolerance. 0.5 + 0.75 stays 1.25 and 0.25 - 0.5 stays -0.25, neither cut to the range 0 to
    // 1.
    const ColorF a(0.5f, 0.25f, 1.0f, 0.75f);
    const ColorF b(0.75f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(a + b, ColorF(1.25f, 0.75f, 1.5f, 1.25f));
    EXPECT_EQ(a - b, ColorF(-0.25f, -0.25f, 0.5f, 0.25f));
    ColorF sum = a;
    sum += b;
    sum += b;
    EXPECT_EQ(sum, ColorF(2.0f, 1.25f, 2.0f, 1.75f));
    // The alpha is divided too.
    EXPECT_EQ(ColorF(0.5f, 0.5f, 0.5f, 1.0f) / 2.0f, ColorF(0.25f, 0.25f, 0.25f, 0.5f));
}

TEST(ColorF, EqualityFailsForNotANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorF withNan(0.0f, nan, 0.0f, 1.0f);
    // Comparing the bytes of the object with themselves would report equality; comparing the
    // floats does not.
    EXPECT_FALSE(withNan == withNan);
    EXPECT_FALSE(ColorF(0, 0, 0, 1) == ColorF(0, 0, 0, 0.5f));
}

} // namespace
