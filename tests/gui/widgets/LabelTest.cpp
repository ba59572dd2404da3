// Label: how SetText sizes and wraps, the click signal, the "Read This"
// action and the speech object, and what is drawn (read back).
#include <gtest/gtest.h>

#include <ostream>

#include <GL/glew.h>

#include "gui/controls/TreeState.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Label.h"

using widgettest::Click;

namespace {

// Drives Label objects directly: Make builds one at top 10, left 20, and the tests call SetText,
// SetBounds or a mouse handler and read the label back. Expected sizes are computed from the
// fixture's TextWidth and LineHeight, so they follow the font in use. The speech tests work on the
// one object behind GetTextToSpeech, so a test that swaps it has to put the fixture's own back.
class LabelTest : public widgettest::WidgetFixture {
protected:
    std::shared_ptr<Label> Make(int width, const char* text, int alignment = Label::AlignLeft) {
        return std::make_shared<Label>("Label", 10, 20, width, String(text), alignment);
    }
};

// The sum is the text width plus both margins; the width is what the label should take for it.
struct RoundCase {
    int sum;
    int width;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << "sum " << c.sum; }

class LabelRounding : public LabelTest, public ::testing::WithParamInterface<RoundCase> {};

}  // namespace

TEST_F(LabelTest, AOneLineLabelOfWidthZeroTakesTheTextWidthPlusMarginsRoundedDownToFourPlusFour) {
    const auto label = Make(0, "Hello");
    // The 8 is both margins together, and the integer division rounds down. A text 30 wide gives
    // 38, rounded to 36, plus 4 is 40, so the label ends up 1 to 4 units wider than its preferred
    // width.
    EXPECT_EQ(label->GetWidth(), (TextWidth("Hello") + 8) / 4 * 4 + 4);
    EXPECT_EQ(label->GetHeight(), LineHeight());
    EXPECT_TRUE(label->GetLines().empty());
    EXPECT_EQ(label->GetPreferredWidth(), TextWidth("Hello") + 8);
}

TEST_P(LabelRounding, SumsOnAMultipleOfFourStillGrowByFour) {
    const auto label = Make(10, "a");
    const int right = label->rightMargin;
    // The left margin makes up whatever is missing from the wanted sum, so the case does not
    // depend on the font. With an "a" 6 wide and a right margin of 4, a sum of 12 needs a left
    // margin of 2.
    const int left = GetParam().sum - TextWidth("a") - right;
    ASSERT_GE(left, 0) << "the font's 'a' is too wide for this sum";
    label->leftMargin = left;
    // Width 0 has to be set before SetText, which then fits the label to its text with the new
    // margin.
    label->SetWidth(0);
    label->SetText(String("a"));
    EXPECT_EQ(label->GetWidth(), GetParam().width);
}

// 12 is a multiple of four already and still becomes 12 + 4 = 16; 13 is rounded down to 12 and
// gives 16 as well.
INSTANTIATE_TEST_SUITE_P(Sums, LabelRounding, ::testing::Values(RoundCase{12, 16}, RoundCase{13, 16}),
                         [](const auto& info) { return "Sum" + std::to_string(info.param.sum); });

TEST_F(LabelTest, AWrappedTextSetsTheHeightFromItsLinesAndKeepsTheWidth) {
    const auto label = Make(80, "one two three four five six seven");
    const std::vector<String> lines = label->GetLines();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(label->GetWidth(), 80);
    // The 4 is added once for the whole text, not per line: three lines of 16 make 52.
    EXPECT_EQ(label->GetHeight(), int(lines.size()) * LineHeight() + 4);
    for (const String& line : lines) EXPECT_LE(TextWidth(line.c_str()), 80 - 8) << line;
}

// With width 0 there is no limit to wrap at, so the three lines come from the line breaks alone.
TEST_F(LabelTest, AWidthZeroLabelWithLineBreaksKeepsWidthZeroAndFollowsTheLineCount) {
    const auto label = Make(0, "first\nsecond\nthird");
    EXPECT_EQ(label->GetWidth(), 0);
    EXPECT_EQ(label->GetHeight(), 3 * LineHeight() + 4);
    EXPECT_EQ(label->GetPreferredWidth(), 0);
}

TEST_F(LabelTest, AnEmptyTextAfterAWrappedTextLeavesNoLinesAndOneLineHeight) {
    const auto label = Make(80, "one two three four five six seven");
    ASSERT_GT(label->GetLines().size(), 1u);
    label->SetText(String());
    EXPECT_TRUE(label->GetLines().empty());
    EXPECT_EQ(label->GetHeight(), LineHeight());
    EXPECT_EQ(label->GetText(), "");
}

TEST_F(LabelTest, AnElidedTextEndsInDotsFitsAndStaysOneLine) {
    const auto label = Make(100, "");
    // Set while the text is still empty, because the shortening happens in the SetText call that
    // follows.
    label->elide = true;
    label->SetText(String("a text far too long to fit into one hundred units"));
    const String text = label->GetText();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
    // The margins leave 92 units, and the shortened text has to stay below that, so 91 is the most
    // it may take.
    EXPECT_LE(TextWidth(text.c_str()), 100 - 8 - 1);
    EXPECT_EQ(label->GetHeight(), LineHeight());
    EXPECT_TRUE(label->GetLines().empty());
}

TEST_F(LabelTest, AClickIsConsumedOnlyWithAConnectedSlotWhichReceivesTheLabel) {
    const auto label = Make(0, "Click");
    MouseEventArgs unheard = Click(25, 12);
    label->OnLeftClick(unheard);
    EXPECT_FALSE(unheard.consumed) << "goes on to the ancestors";

    std::shared_ptr<Label> received;
    label->click.connect([&](std::shared_ptr<Label> l) { received = l; });
    MouseEventArgs heard = Click(25, 12);
    label->OnLeftClick(heard);
    EXPECT_TRUE(heard.consumed);
    EXPECT_EQ(received, label);
}

TEST_F(LabelTest, ADisabledLabelOrAConsumedEventFiresNothing) {
    const auto label = Make(0, "Click");
    int fired = 0;
    label->click.connect([&](std::shared_ptr<Label>) { ++fired; });
    MouseEventArgs consumed = Click(25, 12);
    consumed.consumed = true;
    label->OnLeftClick(consumed);
    label->Disable();
    MouseEventArgs onDisabled = Click(25, 12);
    label->OnLeftClick(onDisabled);
    EXPECT_FALSE(onDisabled.consumed);
    EXPECT_EQ(fired, 0);
}

// Both events are of type LeftDrag, and the button state tells them apart: with leftButton set the
// drag is still going on, without it the button has just been let go.
TEST_F(LabelTest, TheReleaseEndingALeftDragClicksButTheDragItselfDoesNot) {
    const auto label = Make(0, "Drag");
    int fired = 0;
    label->click.connect([&](std::shared_ptr<Label>) { ++fired; });
    MouseEventArgs dragging = Click(25, 12, MouseEventType::LeftDrag);
    dragging.leftButton = true;
    label->OnLeftDrag(dragging);
    EXPECT_EQ(fired, 0);
    MouseEventArgs released = Click(25, 12, MouseEventType::LeftDrag);
    label->OnLeftDrag(released);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(released.consumed);
}

TEST_F(LabelTest, SetBoundsMovesASizedLabelWithoutResizingIt) {
    const auto label = Make(80, "Sized");
    const int height = label->GetHeight();
    label->SetBounds(50, 60, 300, 90);
    EXPECT_EQ(label->GetTop(), 50);
    EXPECT_EQ(label->GetLeft(), 60);
    EXPECT_EQ(label->GetWidth(), 80);
    EXPECT_EQ(label->GetHeight(), height);
}

TEST_F(LabelTest, ReadThisSpeaksACopyOfTheTextAsItIsWhenChosen) {
    const auto label = Make(0, "Old words");
    const std::function<void()> action = label->ReadThisAction();
    // The text changes after the action was made, so hearing "Femur" proves that the action reads
    // the label when it runs and not when it is created.
    label->SetText(String("Femur"));
    action();
    EXPECT_EQ(speech->Spoken(), (std::vector<std::string>{"Femur"}));
}

TEST_F(LabelTest, TheFirstLabelMakesTheSpeechObjectAndLaterOnesKeepIt) {
    const std::shared_ptr<TextToSpeech> before = GetTextToSpeech();
    Make(0, "Second");
    EXPECT_EQ(GetTextToSpeech(), before) << "an existing one is kept";

    SetTextToSpeech(nullptr);
    Make(0, "First");
    EXPECT_NE(GetTextToSpeech(), nullptr);
    // Without a speech object the action does nothing (and must not crash).
    const std::function<void()> action = Make(0, "x")->ReadThisAction();
    // Cleared after the label is made, not before, because making a label creates a speech object
    // when there is none.
    SetTextToSpeech(nullptr);
    action();
    // Puts the fixture's object back, since the tests above replaced the shared one.
    SetTextToSpeech(speech);
}
