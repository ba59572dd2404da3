// Measuring, line splitting, wrapping, hit testing and truncation with a
// monospaced face, so that every expected width is a number of advances.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/support/FontTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the views into strings that own their text, so they can be compared with the expected
// lists.
Lines Strings(const Font::Lines& views) { return Lines(views.begin(), views.end()); }

class FontMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        font = &fonttest::MonoFont();
        // A font that failed to load has only zero advances, and many of the expected multiples of
        // a would then hold for the wrong reason.
        ASSERT_NE(font->GetName(), "ERROR");
        a = font->GetAdvance('a');
        // Some hit tests use one pixel past a character's start as a point before its middle,
        // which needs an advance of more than 2.
        ASSERT_GT(a, 2);
    }
    Font* font = nullptr;
    std::int32_t a = 0;
};

TEST_F(FontMeasure, OnlyTheTabAmongControlBytesHasAnAdvance) {
    for (int byte = 0; byte < 32; ++byte)
        if (byte != '\t') {
            EXPECT_EQ(font->GetAdvance(std::uint8_t(byte)), 0) << byte;
        }
    EXPECT_EQ(font->GetAdvance(127), 0);
    EXPECT_EQ(font->GetAdvance('\t'), 4 * a);
    EXPECT_EQ(font->GetTabWidth(), 4 * a);
    EXPECT_EQ(font->GetMinTabGap(), a);
    // The advance is at least the face's; a glyph wider than that (W, @)
    // takes its own width.
    for (int byte = 32; byte < 127; ++byte) EXPECT_GE(font->GetAdvance(std::uint8_t(byte)), a) << byte;
    // The letters m and w are left out of this list; they are covered only by the lower bound
    // above.
    for (const char byte : std::string("abcdefghijklnopqrstuvxyz |.")) EXPECT_EQ(font->GetAdvance(byte), a) << byte;
    // Latin-1: e acute, u umlaut and the non-breaking space are code points.
    EXPECT_EQ(font->GetAdvance(0xE9), a);
    EXPECT_EQ(font->GetAdvance(0xFC), a);
    EXPECT_EQ(font->GetAdvance(0xA0), a);
    // The literal is split after \x7f because the b that follows is a hexadecimal digit and would
    // otherwise become part of the escape.
    EXPECT_EQ(font->GetRawWidth("a\x01\x1f\x7f" "b\r"), 2 * a);
    EXPECT_EQ(font->GetTextWidth("\x01\x02\x7f"), 0);
}

TEST_F(FontMeasure, TextWidthLaysOutTabStopsWhereRawWidthCountsTheTabsAdvance) {
    // Tab width 4a, minimum gap a.
    EXPECT_EQ(font->GetRawWidth("ab\tc"), 3 * a + 4 * a);
    // The tab starts at 2a and the next stop is 4a, so c ends at 5a. The raw width gives the tab
    // its full 4a instead and comes to 7a.
    EXPECT_EQ(font->GetTextWidth("ab\tc"), 4 * a + a);
    EXPECT_EQ(font->GetTextWidth("abc\tc"), 4 * a + a);   // a gap of one advance is enough
    EXPECT_EQ(font->GetTextWidth("abcd\tc"), 8 * a + a);  // on a stop: a full tab on
    EXPECT_EQ(font->GetTextWidth("abcd\t"), 8 * a);
    EXPECT_EQ(font->GetTextWidth("\t\t"), 8 * a);
    // Prefixes use the tab's fixed advance, so the three bytes "ab\t" measure 6a and not the 4a of
    // the tab stop.
    EXPECT_EQ(font->GetPrefixWidth("ab\tc", 3), 2 * a + 4 * a);
    // A count beyond the text measures all of it, and a negative one measures nothing.
    EXPECT_EQ(font->GetPrefixWidth("abc", 10), 3 * a);
    EXPECT_EQ(font->GetPrefixWidth("abc", -1), 0);
    EXPECT_EQ(font->GetMaxLineWidth({"ab", "\tx", ""}), 5 * a);
    EXPECT_EQ(font->GetMaxLineWidth({}), 0);
    EXPECT_EQ(font->GetLinesHeight({"a", "b", "c"}), 3 * font->GetLineHeight());
    EXPECT_GT(font->GetLineHeight(), 14);
}

struct SplitCase {
    const char* name;
    std::string text;
    Lines lines;
};

// GoogleTest finds this through the type's namespace and prints the case by name instead of
// dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

// Takes the font and its checks from FontMeasure and the case from the parameter interface; SetUp
// runs for each case.
class SplitLines : public FontMeasure, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitLines, CutsAtLineBreaksWhichBelongToNeitherLine) {
    EXPECT_EQ(Strings(font->SplitLines(GetParam().text)), GetParam().lines);
}

// The last argument turns each name into part of the test's name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Texts, SplitLines,
                         ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"OneLine", "abc", {"abc"}},
                                           SplitCase{"FinalBreakAddsNoLine", "a\n", {"a"}},
                                           SplitCase{"LoneBreakIsOneEmptyLine", "\n", {""}},
                                           SplitCase{"TwoBreaksBetweenTwoCharacters", "a\n\nb", {"a", "", "b"}},
                                           SplitCase{"CarriageReturnStaysInItsLine", "a\r\nb", {"a\r", "b"}}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST_F(FontMeasure, LinesAreViewsIntoTheCallersText) {
    const std::string text = "first\nsecond";
    const Font::Lines lines = font->SplitLines(text);
    ASSERT_EQ(lines.size(), 2u);
    // "first\n" is 6 bytes long, so the second line points at the seventh byte of the caller's
    // string. The lines are valid only as long as that string is.
    EXPECT_EQ(lines[1].data(), text.data() + 6);
}

struct WrapCase {
    const char* name;
    std::string text;
    // Kept as a multiple because the cases are created before SetUp has read the advance; the test
    // multiplies by a.
    std::int32_t widthInAdvances;
    Lines pieces;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WrapText : public FontMeasure, public ::testing::WithParamInterface<WrapCase> {};

// For "ab cd ef" at 5a, the width is reached at the d, so the break goes back to the space and
// leaves "ab". The rest, " cd ef", reaches 5a at the e and breaks into " cd" and " ef". A word
// without a space before the limit runs on to the next space or the end.
TEST_P(WrapText, BreaksAtTheLastSpaceOnceTheWidthIsReached) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(Strings(font->WrapText(c.text, c.widthInAdvances * a)), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrapText,
    ::testing::Values(WrapCase{"TheSpaceStartsTheNextPiece", "abc def", 2, {"abc", " def"}},
                      WrapCase{"ThreePieces", "ab cd ef", 5, {"ab", " cd", " ef"}},
                      WrapCase{"ALongWordStaysWhole", "extraordinary", 3, {"extraordinary"}},
                      WrapCase{"WideEnoughStaysOneLine", "ab cd", 6, {"ab cd"}},
                      WrapCase{"ATabBreaksToo", "ab\tcd", 3, {"ab", "\tcd"}},
                      WrapCase{"EmptyLinesStay", "ab\n\ncd", 10, {"ab", "", "cd"}},
                      WrapCase{"EmptyTextHasNoLines", "", 10, {}},
                      WrapCase{"NoWidthSplitsLinesOnly", "abc def\nx", 0, {"abc def", "x"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(FontMeasure, IndexAtXRoundsToTheNearerSideOfACharacter) {
    const std::string text = "abc";
    EXPECT_EQ(font->GetIndexAtX(0, text), 0);
    EXPECT_EQ(font->GetIndexAtX(a / 2 - 0.5, text), 0);  // before the middle of the first
    // With an advance of 8 the middle is at 4, so 3.5 gives index 0 and 4.5 gives index 1.
    EXPECT_EQ(font->GetIndexAtX(a / 2 + 0.5, text), 1);
    EXPECT_EQ(font->GetIndexAtX(a + a / 2 + 0.5, text), 2);
    EXPECT_EQ(font->GetIndexAtX(3 * a, text), 3);  // exactly the width
    EXPECT_EQ(font->GetIndexAtX(1000, text), 3);
    EXPECT_EQ(font->GetIndexAtX(-5, text), 0);
    // The line break at the end is not a place to put the caret after, so the index stops in front
    // of it.
    EXPECT_EQ(font->GetIndexAtX(1000, "ab\n"), 2);
    EXPECT_EQ(font->GetIndexAtX(1000, "\n"), 0);
    EXPECT_EQ(font->GetIndexAtX(1000, ""), 0);
    // A tab counts its fixed advance, not a tab stop.
    EXPECT_EQ(font->GetIndexAtX(5 * a + 1, "\tab"), 2);
}

TEST_F(FontMeasure, IndexAtPointCountsTheCharactersOfTheLinesAbove) {
    const Font::Lines lines = {"abc", "de", "fgh"};
    const std::int32_t h = font->GetLineHeight();
    EXPECT_EQ(font->GetIndexAtPoint(1000, 1, lines), 3);
    EXPECT_EQ(font->GetIndexAtPoint(1000, h + 1, lines), 5);
    // A y of exactly 2h belongs to the third line. The lines above hold 3 + 2 = 5 characters, and
    // the point just inside g adds 1.
    EXPECT_EQ(font->GetIndexAtPoint(a + 1, 2 * h, lines), 6);
    // Points above the first line count as the first and points below the last as the last, so
    // both give an index within the text.
    EXPECT_EQ(font->GetIndexAtPoint(0, -3 * h, lines), 0);
    EXPECT_EQ(font->GetIndexAtPoint(1000, 50 * h, lines), 8);
    EXPECT_EQ(font->GetIndexAtPoint(10, 10, {}), 0);
}

TEST_F(FontMeasure, TruncateTextShortensWithAnEllipsisOrLeavesTheText) {
    const std::string text = "abcdefghij";
    // Limit 6a - (3a + 1): the walk stops at the fourth byte, three are
    // kept less one.
    EXPECT_EQ(font->TruncateText(text, 6 * a), "ab...");
    EXPECT_EQ(font->TruncateText(text, 11 * a), text);  // narrower than the width
    EXPECT_EQ(font->TruncateText("abc", 3 * a), "abc"); // overflows at the first byte
    EXPECT_EQ(font->TruncateText(text, 3 * a + 1), text);
    EXPECT_EQ(font->TruncateText(text, 4 * a + 1), text); // at the second byte
    // The limit is 5a + 1 - (3a + 1) = 2a, where the third byte starts. The two bytes before it
    // less one leave a single character. At 4a + 1 nothing would be left, and the text is returned
    // whole.
    EXPECT_EQ(font->TruncateText(text, 5 * a + 1), "a...");
    EXPECT_EQ(font->TruncateText(text, 0), text);
}

}  // namespace
