// Review lists as text: which dropped names are review lists, how a text
// splits into lines, and which lines give the three pieces of an entry.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/presets/ReviewList.h"

namespace {

// One row of the name table. GoogleTest appends name to the test's name, so it must be unique in
// its suite and hold only letters, digits or underscores.
struct NameCase {
    std::string name;
    std::string path;
    bool reviewList;
};
// GoogleTest finds this by argument-dependent lookup and prints the short case name in a failure,
// not a dump of the struct's bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ReviewListName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReviewListName, HoldsDotQAInAnyCase) {
    EXPECT_EQ(IsReviewListPath(GetParam().path), GetParam().reviewList);
}

// The dot is what decides: "monday.qa.txt" holds ".qa" and counts, while "QA.txt" follows a
// backslash and does not. The match covers the whole path, so a folder such as "Study.Qa" makes a
// plain "list.txt" inside it a review list.
INSTANTIATE_TEST_SUITE_P(Cases, ReviewListName,
                         ::testing::Values(NameCase{"Suffix", "C:\\lists\\monday.QA", true},
                                           NameCase{"LowerCaseInside", "C:\\lists\\monday.qa.txt", true},
                                           NameCase{"InAFolderName", "C:\\Study.Qa\\list.txt", true},
                                           NameCase{"WithoutTheDot", "C:\\lists\\QA.txt", false},
                                           NameCase{"Plain", "C:\\lists\\monday.txt", false}),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

struct LinesCase {
    std::string name;
    std::string text;
    std::vector<std::string> lines;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ReviewListSplit : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReviewListSplit, SplitsAtLineFeedsWithoutCarriageReturns) {
    // The table holds std::string, so each element is converted to String here to compare with the
    // result as a whole vector, order and count included.
    std::vector<String> expected(GetParam().lines.begin(), GetParam().lines.end());
    EXPECT_EQ(ReviewListLines(String(GetParam().text)), expected);
}

// A line feed ends a line and does not start another: "1 2 3\n" gives one line, yet "\n\n" in the
// middle gives an empty one. Returns are dropped only directly before the line's end, so
// "a\rb\r\r\n" keeps its inner one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewListSplit,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"OneLine", "1 2 3", {"1 2 3"}},
                      LinesCase{"AFinalLineFeedAddsNone", "1 2 3\n", {"1 2 3"}},
                      LinesCase{"TwoLines", "1 2 3\n4 5 6", {"1 2 3", "4 5 6"}},
                      LinesCase{"WindowsLineEnds", "1 2 3\r\n4 5 6\r\n", {"1 2 3", "4 5 6"}},
                      LinesCase{"AnEmptyLineInBetween", "1 2 3\n\n4 5 6", {"1 2 3", "", "4 5 6"}},
                      // A Windows file converted once more: CR CR LF.
                      LinesCase{"EveryTrailingReturnGoes", "2 2000103 17\r\r\n2 2000104 18\r\r\r",
                                {"2 2000103 17", "2 2000104 18"}},
                      LinesCase{"ReturnsInsideTheLineStay", "a\rb\r\r\n", {"a\rb"}},
                      LinesCase{"ALineOfReturnsIsEmpty", "\r\r\n1 2 3", {"", "1 2 3"}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

struct LineCase {
    std::string name;
    std::string line;
    // Holds nullopt when the line must be refused as an entry.
    std::optional<ReviewLine> entry;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReviewListLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReviewListLine, GivesAnEntryOnlyForThreePieces) {
    const std::optional<ReviewLine> entry = ParseReviewLine(String(GetParam().line));
    const std::optional<ReviewLine>& expected = GetParam().entry;
    // This must be an ASSERT: past it both sides are filled or both are empty, so the return below
    // also protects the reads through expected.
    ASSERT_EQ(entry.has_value(), expected.has_value());
    if (!entry) return;
    EXPECT_EQ(entry->bodyArea, expected->bodyArea);
    EXPECT_EQ(entry->uid, expected->uid);
    EXPECT_EQ(entry->slice, expected->slice);
    // The texts are checked beside the numbers because the numbers lose detail: "0042abc" reads as
    // 42 but is kept as written.
    EXPECT_EQ(entry->uidText, expected->uidText);
    EXPECT_EQ(entry->sliceText, expected->sliceText);
}

// Each blank ends a piece, even an empty one: "2  5 6" splits into "2", "", "5" and "6", four
// pieces and so no entry. A blank at the very end opens no new piece, so "2 5 6 " still has three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewListLine,
    ::testing::Values(LineCase{"Plain", "2 2000103 17", ReviewLine{2, 2000103, 17, "2000103", "17"}},
                      LineCase{"LeadingNumbersAndTextAsWritten", "2x 0042abc 07mm",
                               ReviewLine{2, 42, 7, "0042abc", "07mm"}},
                      LineCase{"WordsReadAsZero", "area heart top", ReviewLine{0, 0, 0, "heart", "top"}},
                      LineCase{"ABlankAtTheEndAddsNoPiece", "2 5 6 ", ReviewLine{2, 5, 6, "5", "6"}},
                      LineCase{"DoubleBlankGivesFourPieces", "2  5 6", std::nullopt},
                      LineCase{"TwoPieces", "2 5", std::nullopt}, LineCase{"FourPieces", "2 5 6 7", std::nullopt},
                      LineCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A line of a list ending in CR CR LF reads as the same line with LF: the
// slice keeps no return for the preset's title.
TEST(ReviewListEntries, LineEndingInTwoReturnsGivesTheEntryWithoutThem) {
    const std::vector<String> lines = ReviewListLines(String("2 2000103 17\r\r\n"));
    // Stops the test before lines[0] is read from an empty vector.
    ASSERT_EQ(lines.size(), 1u);
    const std::optional<ReviewLine> entry = ParseReviewLine(lines[0]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->slice, 17);
    EXPECT_EQ(entry->sliceText, "17");
}

}  // namespace
