// Vectors and matrices written through patterns and read back from the
// backslash document form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "foundation/text/VectorText.h"

// Exact strings pin the writers: six decimals for floating-point components, plain digits for the
// integer vector, backslashes between the pieces of the document form. The readers are pinned by
// their fallbacks: a vector piece that does not convert leaves (0, 0, 0, 1) at its place, a matrix
// piece leaves the identity's element. Round trips join both sides, so their tolerance follows
// from the writer's rounding. The final suite leaves text aside and scales a size into a target
// while keeping its aspect ratio.
TEST(VectorTextFormat, FillsEveryPlaceholderOfEachPattern) {
    EXPECT_EQ(FormatVec4({1.5, -2.0, 0.25, 1.0}, "%x\\%y\\%z\\%w"), "1.500000\\-2.000000\\0.250000\\1.000000");
    EXPECT_EQ(Vec4ToString({1.5, -2.0, 0.25, 1.0}), "1.500000\\-2.000000\\0.250000\\1.000000");
    // Only the percent sign and its letter are replaced, so the bare x between two placeholders
    // survives: %xx%y gives 10x20.
    EXPECT_EQ(FormatIVec4({10, 20, 300, 40}, "(%xx%y, %zx%w)"), "(10x20, 300x40)");
    EXPECT_EQ(FormatVec3({1.0f, 2.0f, 3.0f}, "(%x, %y, %z)"), "(1.000000, 2.000000, 3.000000)");
    EXPECT_EQ(FormatDVec3({-0.5, 1e6, 0.0000004}, "%x\\%y\\%z"), "-0.500000\\1000000.000000\\0.000000");
    EXPECT_EQ(FormatDVec2({3.25, 4.0}, "(%x, %y)"), "(3.250000, 4.000000)");
    EXPECT_EQ(FormatVec2({0.125f, -8.0f}, "%x\\%y"), "0.125000\\-8.000000");
    EXPECT_EQ(FormatFloatVec4({0.1f, 0.2f, 0.3f, 0.4f}, "(%x, %y, %z, %w)"),
              "(0.100000, 0.200000, 0.300000, 0.400000)");
}

TEST(VectorTextFormat, RepeatedAndMissingPlaceholders) {
    // A component that no placeholder names, here the 8, is dropped without any error.
    EXPECT_EQ(FormatDVec3({7, 8, 9}, "%x-%x-%z"), "7.000000-7.000000-9.000000");
    EXPECT_EQ(FormatIVec4({1, 2, 3, 4}, "w=%w"), "w=4");
    EXPECT_EQ(FormatIVec4({1, 2, 3, 4}, "no placeholders"), "no placeholders");
    // A placeholder for a component the vector lacks stays as it is.
    EXPECT_EQ(FormatDVec2({1, 2}, "%x %y %z"), "1.000000 2.000000 %z");
}

TEST(VectorTextFormat, NumbersAreRoundedToSixDecimals) {
    // The sign outlives the rounding: -0.0000004 becomes -0.000000, while 0.0000007 rounds up to
    // 0.000001.
    EXPECT_EQ(FormatVec4({0.0000007, 2.5e-7, -0.0000004, 123456.7890123}, "%x|%y|%z|%w"),
              "0.000001|0.000000|-0.000000|123456.789012");
}

namespace {

// `name` becomes part of the test's name, so it must be unique in the table and hold only letters
// and digits.
struct Vec4Case {
    const char* name;
    const char* text;
    glm::dvec4 expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Vec4Case.
void PrintTo(const Vec4Case& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class StringToVec4Cases : public testing::TestWithParam<Vec4Case> {};

TEST_P(StringToVec4Cases, GivesTheTableVector) {
    const Vec4Case& c = GetParam();
    const glm::dvec4 v = StringToVec4(c.text);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(v[i], c.expected[i]) << '"' << c.text << "\" component " << i;
}

// Pieces are matched by position. The last text is two backslashes, 3, a backslash and 4, so two
// empty pieces take x and y and the 3 still lands in z. A written 0 for w differs from a missing
// w, which gives 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToVec4Cases,
    testing::Values(Vec4Case{"FourPieces", "1\\2\\3\\4", {1, 2, 3, 4}},
                    Vec4Case{"TwoPieces", "1\\2", {1, 2, 0, 1}},
                    Vec4Case{"Empty", "", {0, 0, 0, 1}},
                    Vec4Case{"NotANumberKeepsTheDefault", "a\\2\\3\\4", {0, 2, 3, 4}},
                    Vec4Case{"PiecesPastTheFourthIgnored", "1\\2\\3\\4\\5", {1, 2, 3, 4}},
                    Vec4Case{"WKeepsItsDefaultOfOne", "1\\2\\3\\x", {1, 2, 3, 1}},
                    // scanf would accept these, the strict conversion gives 0
                    Vec4Case{"LeadingBlankOrPlusGivesZero", " 5\\+6\\7\\8", {0, 0, 7, 8}},
                    Vec4Case{"TrailingTextExponentAndBarePoint", "2.5abc\\-1e2\\.5\\0", {2.5, -100, 0.5, 0}},
                    Vec4Case{"EmptyPiecesKeepTheirPlace", "\\\\3\\4", {0, 0, 3, 4}}),
    [](const testing::TestParamInfo<Vec4Case>& info) { return std::string(info.param.name); });

}  // namespace

TEST(VectorTextVec4, WrittenDocumentFormReadsBackToSixDecimals) {
    // The all-zero vector shows that a written w of 0 comes back as 0 and not as the default 1.
    const glm::dvec4 vectors[] = {{1.5, -2.0, 0.25, 1.0}, {-123.4567891, 0.0000004, 1e6, -0.5}, {0, 0, 0, 0}};
    for (const glm::dvec4& v : vectors) {
        const glm::dvec4 read = StringToVec4(Vec4ToString(v));
        // Six decimals are off by at most half a unit of the last one, 5e-7: 0.0000004 comes back
        // as 0, an error of 4e-7.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(read[i], v[i], 5e-7) << Vec4ToString(v) << " component " << i;
    }
}

TEST(VectorTextMatrix, WritesSixteenNumbersInStorageOrder) {
    EXPECT_EQ(MatrixToString(nullptr), "");
    const glm::dmat4 identity(1.0);
    EXPECT_EQ(MatrixToString(glm::value_ptr(identity)),
              "1.000000\\0.000000\\0.000000\\0.000000\\0.000000\\1.000000\\0.000000\\0.000000\\"
              "0.000000\\0.000000\\1.000000\\0.000000\\0.000000\\0.000000\\0.000000\\1.000000");
    glm::dmat4 translation(1.0);
    // glm stores columns one after another, so this column is elements 12 to 15 and ends the text.
    translation[3] = glm::dvec4(10, 20, 30, 1);  // fourth column
    const String text = MatrixToString(glm::value_ptr(translation));
    EXPECT_TRUE(text.EndsWith("10.000000\\20.000000\\30.000000\\1.000000")) << text;
    // Sixteen numbers need fifteen separators; a trailing one would make a seventeenth, empty
    // piece.
    EXPECT_EQ(text.CountChar('\\'), 15u);
}

TEST(VectorTextMatrix, ReadsBackWhatItWroteToSixDecimals) {
    glm::dmat4 m;
    // Neighbouring elements differ by about 1.23, far above the tolerance, so a swapped row and
    // column cannot pass.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = (i - 7) * 1.234567891 + 0.5;
    const glm::dmat4 read = StringToMatrix4(MatrixToString(glm::value_ptr(m)));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(read[i / 4][i % 4], m[i / 4][i % 4], 5e-7) << "element " << i;
    // Column i / 4, row i % 4: the fourth piece lands in column 0, row 3.
    String pieces;
    // Each piece is its own index, so column 2, row 1 must hold 2 * 4 + 1 = 9.
    for (int i = 0; i < 16; ++i) pieces += String(i) + (i < 15 ? "\\" : "");
    const glm::dmat4 ordered = StringToMatrix4(pieces);
    EXPECT_EQ(ordered[0][3], 3.0);
    EXPECT_EQ(ordered[3][0], 12.0);
    EXPECT_EQ(ordered[2][1], 9.0);
}

TEST(VectorTextMatrix, AnyCountButSixteenGivesTheIdentity) {
    // Counts up from 2, so sixteen pieces run from 2 to 17 and none equals an element of the
    // identity.
    const auto numbers = [](int count) {
        String text;
        for (int i = 0; i < count; ++i) text += String(i + 2) + (i + 1 < count ? "\\" : "");
        return text;
    };
    for (const String& text : {String(), numbers(1), numbers(15), numbers(17), String("garbage")})
        EXPECT_EQ(StringToMatrix4(text), glm::dmat4(1.0)) << '"' << text << '"';
    // Shows that the identity above comes from the count, not from a reader that returns it for
    // every text.
    EXPECT_NE(StringToMatrix4(numbers(16)), glm::dmat4(1.0));
}

TEST(VectorTextMatrix, APieceThatIsNotANumberKeepsTheIdentityValue) {
    String text;
    // The count stays sixteen, so the fallback works piece by piece. The two bad pieces fall on a
    // 1 and a 0 of the identity, which tells its values apart from a plain zero.
    for (int i = 0; i < 16; ++i) text += String(i == 0 || i == 1 ? "x" : "7") + (i < 15 ? "\\" : "");
    const glm::dmat4 m = StringToMatrix4(text);
    EXPECT_EQ(m[0][0], 1.0);  // identity's diagonal
    EXPECT_EQ(m[0][1], 0.0);  // identity's off-diagonal
    EXPECT_EQ(m[0][2], 7.0);
    EXPECT_EQ(m[3][3], 7.0);
}

namespace {

struct FitCase {
    const char* name;
    glm::dvec2 source;
    glm::dvec2 target;
    glm::dvec2 expected;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.source.x << "x" << c.source.y << " into " << c.target.x << "x" << c.target.y;
}

class FitSizeCases : public testing::TestWithParam<FitCase> {};

TEST_P(FitSizeCases, GivesTheTableSize) {
    const FitCase& c = GetParam();
    const glm::dvec2 fitted = FitSizeKeepingAspect(c.source, c.target);
    // Allows a few units in the last place, since scaling by a ratio may round.
    EXPECT_DOUBLE_EQ(fitted.x, c.expected.x);
    EXPECT_DOUBLE_EQ(fitted.y, c.expected.y);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();

// 1920x1080 has ratio 1.78 against the target's 1.33, so the width fills 640 and the height is 640
// * 1080 / 1920 = 360. With NaN every ordered comparison is false, so neither side counts as wider
// and the target is returned.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitSizeCases,
    testing::Values(FitCase{"WiderFillsTheWidth", {200, 100}, {100, 100}, {100, 50}},
                    FitCase{"TallerFillsTheHeight", {100, 200}, {100, 100}, {50, 100}},
                    FitCase{"ZeroWidthTakesTheTarget", {0, 100}, {640, 480}, {640, 480}},
                    FitCase{"ZeroHeightTakesTheTarget", {100, 0}, {640, 480}, {640, 480}},
                    FitCase{"EqualRatiosTakeTheTarget", {320, 240}, {640, 480}, {640, 480}},
                    FitCase{"WideScreenIntoFourByThree", {1920, 1080}, {640, 480}, {640, 360}},
                    FitCase{"RatiosThatDoNotCompareTakeTheTarget", {NaN, 100}, {640, 480}, {640, 480}},
                    FitCase{"TallIntoWide", {50, 100}, {400, 100}, {50, 100}}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
