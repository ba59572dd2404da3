// The text box's line list: lines keep their breaks so that they join to the
// displayed text, wrapping keeps the break on a line's last piece, and the
// mapping between positions and (line, column) both ways.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gui/support/TextBoxFixture.h"
#include "platform/clipboard/Clipboard.h"

using namespace textboxtest;

namespace {

// One text and the lines it must split into. In a multi-line box a break stays at the end of its
// line, so "ab\n" gives "ab\n" and an empty line after it.
struct LinesCase {
    const char* name;
    bool multiLine;
    std::string text;
    std::vector<String> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class TextBoxLines : public TextBoxFixture, public ::testing::WithParamInterface<LinesCase> {};

// Passes the text straight to UpdateLines, so only the splitting is tested, without the changes
// SetText makes to a text.
TEST_P(TextBoxLines, JoinToTheDisplayedText) {
    const LinesCase& c = GetParam();
    const auto box = Make(c.multiLine);
    box->UpdateLines(String(c.text));
    EXPECT_EQ(box->GetLines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBoxLines,
    ::testing::Values(LinesCase{"EmptyGivesOneEmptyLine", true, "", {""}},
                      LinesCase{"OneLine", true, "ab", {"ab"}},
                      LinesCase{"EachLineKeepsItsBreak", true, "ab\ncd", {"ab\n", "cd"}},
                      LinesCase{"AFinalBreakGivesAnEmptyLastLine", true, "ab\n", {"ab\n", ""}},
                      LinesCase{"EmptyLinesBetween", true, "\n\n", {"\n", "\n", ""}},
                      LinesCase{"CarriageReturnsAreDropped", true, "a\r\nb", {"a\n", "b"}},
                      LinesCase{"ASingleLineBoxShowsBreaksAsBlanks", false, "ab\ncd\n", {"ab cd "}},
                      LinesCase{"ASingleLineBoxWithEmptyText", false, "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST_F(TextBoxFixture, TheDisplayedLinesTakeTheCaseModeButTheTextKeepsItsOwn) {
    const auto box = Make(true);
    // The text comes in by a paste because a paste stores it unchanged. SetText would turn it into
    // capitals, and text and lines could no longer differ.
    SetClipboardText("low\ncase");
    box->caseMode = TextBox::CaseUpper;
    box->OnKey(kCtrlV);
    EXPECT_EQ(box->GetText(), "low\ncase");
    EXPECT_EQ(box->GetLines(), (std::vector<String>{"LOW\n", "CASE"}));
}

TEST_F(TextBoxFixture, WrappedPiecesFitTheWidthAndTheBreakStaysOnTheLastPiece) {
    const int advance = TextWidth("m");
    // Room for ten characters between the margins.
    const auto box = Make(true, 10 * advance + 8);
    // Set before SetText, so that the lines built from the text are already wrapped.
    box->wrap = true;
    const std::string text = "one two three four\nfive six seven eight nine\n";
    box->SetText(String(text));
    const std::vector<String> lines = box->GetLines();
    // Unwrapped, the text gives three lines: two long ones and the empty one after the final
    // break. With both long lines split at least once there are five or more.
    ASSERT_GT(lines.size(), 4u) << "both long lines are wrapped";
    std::string joined;
    for (const String& line : lines) joined += line;
    EXPECT_EQ(joined, text) << "the pieces join to the text, so their lengths add up to it";
    int breaks = 0;
    for (const String& line : lines) {
        // Finds the first break in the piece. As it must be the last character, no piece can hold
        // two.
        const std::size_t at = line.find('\n');
        if (at != String::npos) {
            ++breaks;
            EXPECT_EQ(at, line.size() - 1) << "a break ends its piece: " << line;
        }
        // A piece after the first starts with the blank it was broken at.
        EXPECT_LE(TextWidth(line.EraseAll("\n").c_str()), 11 * advance) << line;
    }
    EXPECT_EQ(breaks, 2);
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(lines[lines.size() - 2].back(), '\n') << "the last piece of the second line carries its break";
}

TEST_F(TextBoxFixture, ThePositionAfterALineBreakBelongsToTheNextLine) {
    const auto box = Make(true);
    box->SetText("one\ntwo\n");
    const std::vector<std::pair<int, std::pair<int, int>>> cases = {
        {0, {0, 0}}, {3, {0, 3}}, {4, {1, 0}}, {6, {1, 2}}, {7, {1, 3}}, {8, {2, 0}},
    };
    for (const auto& [position, expected] : cases) {
        EXPECT_EQ(box->LineOf(position), expected) << "position " << position;
        // LineStart with a line and column must undo LineOf, so each pair is checked in both
        // directions.
        EXPECT_EQ(box->LineStart(expected.first, expected.second), position) << "position " << position;
    }
    box->SetText("ab ");
    EXPECT_EQ(box->LineOf(3), (std::pair<std::int32_t, std::int32_t>{0, 3})) << "the last line keeps its end";
}
