// The message box at tree level: the form HeadControl::Initialize makes, the
// buttons each type shows and where the layout puts them, the wrapped
// message, the hit test that takes the whole window while shown, the
// answer protocol when a button is pressed, and messages far taller or
// wider than the GUI, which the box still shows inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "gui/controls/ZOrderBands.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/frames/Form.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/MessageBoxFixture.h"
#include "gui/widgets/Label.h"
#include "support/LogCapture.h"

using guitest::BoxOf;

namespace {

// Drives the message box through Show, ShowMessage and OnButtonClick directly, with no input
// thread, and reads the resulting control tree back. The GUI is 1000 by 800, and the literal sizes
// in the tests follow from that. A Show sets the texts, picks the buttons from the type's bits and
// lays the form out, so positions are read only after it. A press of a shown button then hides the
// box and hands its index to the callback. The helpers turn the label into plain strings and check
// the layout rules that hold for every message size.
class MessageBoxTree : public messageboxtest::MessageBoxFixture {
protected:
    // Builds the event the hit tests give to FindControlAt. The type is set separately because the
    // constructor is not given one.
    static MouseEventArgs Move(double x, double y) {
        MouseEventArgs e(x, y, 0);
        e.type = MouseEventType::Move;
        return e;
    }
    // The label's wrapped lines, one string each (a single line when the
    // label draws the text unwrapped).
    std::vector<std::string> LabelLines() const {
        std::vector<std::string> lines;
        for (const String& line : box->messageLabel->GetLines()) lines.emplace_back(line);
        if (lines.empty()) lines.emplace_back(box->messageLabel->GetText());
        return lines;
    }
    // The message area and the shown buttons lie inside the form's content
    // area, the buttons below the message; the label fills the area.
    void ExpectLaidOutInsideTheForm() const {
        const Control& area = *box->messageArea;
        EXPECT_GE(area.left, 10);
        EXPECT_LE(area.left + area.width, box->width - 10) << "the message within the frame";
        EXPECT_GE(area.top, 34) << "below the title bar";
        // The area may differ in height from the label only while the vertical bar is shown;
        // otherwise part of the message would be cut off with no way to reach it.
        EXPECT_TRUE(area.height == box->messageLabel->height || !box->messageArea->verticalScrollbar->hidden)
            << "the whole label, or a scrolled view of it";
        for (const auto& button : ShownButtons()) {
            EXPECT_GE(button->top, area.top + area.height) << button->name << " below the message";
            EXPECT_LE(button->top + button->height, box->height - 10) << button->name << " within the frame";
        }
    }
};

}  // namespace

TEST_F(MessageBoxTree, InitializeMakesTheOneHiddenBoxInTheDocument) {
    EXPECT_EQ(std::string(box->name), "MessageBox");
    // The box is in the order top, left, width, height: 800/4 = 200, 1000/4 = 250, 1000/2 = 500
    // and 800/2 = 400.
    EXPECT_EQ(BoxOf(*box), (Box{200, 250, 500, 400})) << "(H/4, W/4, W/2, H/2)";
    EXPECT_TRUE(box->hidden);
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(doc->HasChild(box));
    EXPECT_FALSE(box->closeBox) << "only a button closes the box";

    EXPECT_EQ(std::string(box->icon->name), "MessageIcon");
    EXPECT_EQ(BoxOf(*box->icon), (Box{0, 0, 32, 32}));
    EXPECT_EQ(std::string(box->messageLabel->name), "MessageLabel");
    EXPECT_EQ(box->messageLabel->width, 500 - 20);
    EXPECT_TRUE(box->HasChild(box->icon));
    EXPECT_TRUE(box->HasChild(box->messageArea));
    EXPECT_EQ(box->messageArea->GetContent(), box->messageLabel) << "the label shows in the message area";

    struct Expected {
        const char* name;
        const char* caption;
    };
    // The order matters: a row's index is the button's answer value and also its bit in the type,
    // so No at index 2 answers 2 and is shown by bit 4.
    const Expected table[] = {{"Button_OK", "OK"},         {"Button_YES", "Yes"},
                              {"Button_NO", "No"},         {"Button_CANCEL", "Cancel"},
                              {"Button_ACCEPT", "Accept"}, {"Button_DECLINE", "Decline"}};
    for (int i = 0; i < MessageBoxForm::ButtonCount; ++i) {
        const PictureButton& button = ButtonOf(i);
        EXPECT_EQ(std::string(button.name), table[i].name);
        EXPECT_EQ(std::string(button.GetText()), table[i].caption);
        EXPECT_EQ(button.width, 4 * LineHeight()) << table[i].name;
        EXPECT_EQ(button.height, 3 * LineHeight()) << table[i].name;
        EXPECT_EQ(bool(button.hidden), i != MessageBoxForm::AnswerOK) << "only OK shown at first: " << table[i].name;
        EXPECT_TRUE(box->HasChild(box->buttons[std::size_t(i)]));
    }
    // Comparing one button's normal picture with the other's pressed one checks both that the two
    // buttons share the cross and that pressing does not change it.
    EXPECT_EQ(ButtonOf(MessageBoxForm::AnswerNo).normal->GetName(),
              ButtonOf(MessageBoxForm::AnswerCancel).pressed->GetName())
        << "the cross on No and Cancel";
    EXPECT_NE(ButtonOf(MessageBoxForm::AnswerYes).normal->GetName(),
              ButtonOf(MessageBoxForm::AnswerNo).normal->GetName());

    // A second start-up replaces the box, and the old one leaves the tree.
    doc->Initialize();
    // box still refers to the form of the first start-up, while TheMessageBoxForm now refers to
    // the new one, so the two can be told apart in the tree.
    EXPECT_NE(TheMessageBoxForm, box);
    EXPECT_FALSE(doc->HasChild(box));
    EXPECT_TRUE(doc->HasChild(TheMessageBoxForm));
}

// type is a bit mask with bit i for button i, and buttons lists the names expected from left to
// right. For example 10 is 2 + 8, bits 1 and 3, which gives Yes and Cancel.
struct TypeCase {
    int type;
    std::vector<std::string> buttons;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.type; }

class MessageBoxTypes : public MessageBoxTree, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MessageBoxTypes, TheTypesButtonsInTableOrderCentredUnderTheMessage) {
    const TypeCase& c = GetParam();
    box->Show("Quit?", "Are you sure you want to quit?", c.type, nullptr);
    // This has to stop the test on a mismatch, since front() and back() below need at least one
    // shown button.
    ASSERT_EQ(ShownButtonNames(), c.buttons);

    const auto shown = ShownButtons();
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->top, shown[0]->top) << "one row";
        EXPECT_EQ(shown[i]->left, shown[i - 1]->left + shown[i - 1]->width + 4) << "a default gap apart";
    }
    const int rowLeft = shown.front()->left, rowRight = shown.back()->left + shown.back()->width;
    // Positions are whole pixels, so a row and a form whose widths differ by an odd number cannot
    // share an exact centre; one pixel of slack allows for that.
    EXPECT_NEAR((rowLeft + rowRight) / 2.0, box->width / 2.0, 1.0) << "the row centred in the form";
    ExpectLaidOutInsideTheForm();

    EXPECT_GE(box->width, 1000 / 4);
    EXPECT_EQ(box->top, (800 - box->height) / 2) << "centred with the size the layout gave";
    EXPECT_EQ(box->left, (1000 - box->width) / 2);
    // Only the low six bits stand for buttons. The case 64 | 128 | 6 is 198, and 198 & 63 leaves
    // 6, the same Yes and No as type 6.
    EXPECT_EQ(box->GetVisibleButtons(), c.type & 63);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxTypes,
    ::testing::Values(TypeCase{1, {"Button_OK"}}, TypeCase{6, {"Button_YES", "Button_NO"}},
                      TypeCase{10, {"Button_YES", "Button_CANCEL"}},
                      TypeCase{48, {"Button_ACCEPT", "Button_DECLINE"}},
                      TypeCase{64 | 128 | 6, {"Button_YES", "Button_NO"}},
                      TypeCase{63,
                               {"Button_OK", "Button_YES", "Button_NO", "Button_CANCEL", "Button_ACCEPT",
                                "Button_DECLINE"}}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return "Type" + std::to_string(info.param.type); });

TEST_F(MessageBoxTree, AWideMessageWrapsAtHalfTheGuiAndTheFormGrowsAroundIt) {
    String message;
    for (int i = 0; i < 6; ++i) message += "The series could not be converted into a volume. ";
    // Makes sure the text really has to wrap: at over 1000 pixels it cannot fit in two lines of
    // 500, which is why more than two lines are required below.
    ASSERT_GT(TextWidth(message.c_str()), 1000);
    box->Show("Error", message, 6, nullptr);

    std::vector<std::string> expected;
    // The expected lines come from the same font and the same limit, so the test follows the
    // font's metrics instead of fixing the line breaks by hand.
    for (const auto line : DefaultFont->WrapText(message, 1000 / 2)) expected.emplace_back(line);
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(LabelLines(), expected) << "the label shows the lines wrapped at half the GUI";
    for (const std::string& line : expected) EXPECT_LE(TextWidth(line.c_str()), 500) << line;
    EXPECT_GE(box->messageLabel->height, int(expected.size()) * LineHeight());
    EXPECT_GT(box->width, 1000 / 4) << "wider than the least width, for the message";
    ExpectLaidOutInsideTheForm();
    EXPECT_EQ(box->top, (800 - box->height) / 2);
}

TEST_F(MessageBoxTree, ALongerSingleWordStaysWhole) {
    const std::string word(70, 'W');
    // The word must be wider than the wrap limit of 500, or it would fit on a line anyway and the
    // test would prove nothing. The form then has to grow past that limit, though not beyond 990.
    ASSERT_GT(TextWidth(word.c_str()), 500);
    box->ShowMessage("File Not Found", "No file " + word + " was found here");
    std::vector<std::string> lines = LabelLines();
    // A wrapped line keeps the space it was broken at.
    for (std::string& line : lines) line.erase(0, line.find_first_not_of(' '));
    EXPECT_NE(std::find(lines.begin(), lines.end(), word), lines.end())
        << "the word on a line of its own, whole: " << ::testing::PrintToString(lines);
    ExpectLaidOutInsideTheForm();
    EXPECT_LE(box->width, 1000 - 10);
}

TEST_F(MessageBoxTree, WhileShownEveryPointOfTheWindowFindsTheBox) {
    // A form below it covers the whole window.
    const auto other = std::make_shared<Form>("Other", 0, 0, 1000, 800, false);
    doc->AddChild(other);
    other->Show(false);
    box->Show("Quit?", "Are you sure you want to quit?", 6, nullptr);
    ASSERT_EQ(doc->CopyChildren().front(), box) << "shown in front";

    const auto no = box->buttons[MessageBoxForm::AnswerNo];
    int boxHits = 0, buttonHits = 0;
    // Samples a grid of 50 by 40 points, 2000 in all, over the full GUI and not just the box's own
    // rectangle.
    for (int y = 0; y < 800; y += 20) {
        for (int x = 0; x < 1000; x += 20) {
            // The box itself or one of its own controls: a button, the icon
            // or the message.
            const Control::ControlPtr found = doc->FindControlAt(nullptr, Move(x, y));
            // The label and the area's own children are not looked for among the box's direct
            // children, so they need this separate check to count as part of the box.
            const bool inArea = found && (found == box->messageLabel || box->messageArea->HasChild(found));
            ASSERT_TRUE(found == box || (found && box->HasChild(found)) || inArea)
                << x << ", " << y << ": " << (found ? found->name : String("none"));
            const bool button = std::find(box->buttons.begin(), box->buttons.end(), found) != box->buttons.end();
            (button ? buttonHits : boxHits) += 1;
        }
    }
    EXPECT_GT(buttonHits, 0);
    EXPECT_GT(boxHits, buttonHits);
    // Taking the whole window must not hide the box's own buttons: a point on No still finds No,
    // while a point that meets no child falls back to the box.
    EXPECT_EQ(doc->FindControlAt(nullptr, Move(CentreX(*no), CentreY(*no))), no);
    EXPECT_EQ(doc->FindControlAt(nullptr, Move(2, 2)), box) << "far outside the box";

    // The box was shown with a null callback, so this also covers a press that has nobody to
    // answer. Hiding takes effect at once, and the same point then finds the form behind.
    box->OnButtonClick(MessageBoxForm::AnswerNo);
    EXPECT_EQ(doc->FindControlAt(nullptr, Move(2, 2)), other) << "hidden, it takes nothing";
}

TEST_F(MessageBoxTree, AQuestionAnswersThroughTheCallbackAndLogsWhatItAsked) {
    std::vector<int> answers;
    // The capture has to be in place before Show, because the caption, message and type are logged
    // during that call.
    testsupport::LogCapture log;
    box->Show("Quit?", "Are you sure you want to quit?", 6, [&](int a) { answers.push_back(a); });
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Quit?");
    EXPECT_EQ(box->GetText(), "Quit?") << "the form's title";
    EXPECT_EQ(box->GetMessage(), "Are you sure you want to quit?");
    EXPECT_TRUE(log.HasMessage("CAPTION = Quit?"));
    EXPECT_TRUE(log.HasMessage("MESSAGE = Are you sure you want to quit?"));
    EXPECT_TRUE(log.HasMessage("MBTYPE = 6"));
    EXPECT_TRUE(answers.empty()) << "Show returns before any answer";

    // This overload takes the button itself, where other tests pass its index. The callback has
    // run by the time the call returns, so the answer can be checked straight away.
    box->OnButtonClick(box->buttons[MessageBoxForm::AnswerNo]);
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(box->hidden);
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_EQ(box->GetLastAnswer(), 2);
}

TEST_F(MessageBoxTree, PressesOfButtonsNotShownAreIgnored) {
    std::vector<int> answers;
    box->Show("Confirm Volume Removal", "Remove?", 10, [&](int a) { answers.push_back(a); });
    // Type 10 shows Yes and Cancel, so No is a real button that is hidden, while 7 and -1 lie
    // outside the button range. None of the three may close the box or reach the callback; only
    // Cancel does, with 3.
    box->OnButtonClick(MessageBoxForm::AnswerNo);
    box->OnButtonClick(7);
    box->OnButtonClick(-1);
    EXPECT_TRUE(box->IsShown());
    box->OnButtonClick(box->buttons[MessageBoxForm::AnswerCancel]);
    box->OnButtonClick(MessageBoxForm::AnswerYes);  // the box is hidden by now
    EXPECT_EQ(answers, std::vector<int>{3});
}

TEST_F(MessageBoxTree, AClickOnTheBoxNeitherMovesItNorClearsTheFocus) {
    const auto other = std::make_shared<Form>("Other", 0, 0, 300, 300, false);
    // Another standard form: an ordinary one never comes in front of the box.
    other->zOrder = StandardFormZOrder;
    doc->AddChild(other);
    other->Show(false);
    box->ShowMessage("Note", "Saved.");
    other->Show(true);  // another form comes in front meanwhile
    Control::SetFocused(other);
    // Five pixels in from the corner hits the form itself and no button. The click is consumed so
    // that it goes no further, yet the other form keeps both the focus and its place in front.
    MouseEventArgs click = widgettest::Click(box->left + 5, box->top + 5);
    box->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(Control::GetFocused(), other);
    EXPECT_EQ(doc->CopyChildren().front(), other);

    MouseEventArgs move(box->left + 5, box->top + 5, 0);
    box->OnMouseMove(move);
    EXPECT_TRUE(move.consumed);
}

// Messages far taller or far wider than the GUI.
class MessageBoxOversized : public MessageBoxTree, public ::testing::WithParamInterface<messageboxtest::LargeMessage> {};

// Runs once for each large message. The form may not grow past the GUI, so a message that is too
// tall has to scroll inside its area while the buttons stay below it and on the screen.
TEST_P(MessageBoxOversized, StaysInsideTheGuiWithItsButtonsCentredBelowTheMessage) {
    const messageboxtest::LargeMessage& c = GetParam();
    const String message = c.make();
    box->Show("Shader Init Error", message, 6, nullptr);
    EXPECT_GE(int(box->left), 0);
    EXPECT_GE(int(box->top), 0);
    EXPECT_LE(box->left + box->width, 1000);
    EXPECT_LE(box->top + box->height, 800);
    EXPECT_EQ(box->top, (800 - box->height) / 2) << "centred";
    EXPECT_EQ(box->left, (1000 - box->width) / 2);
    ExpectLaidOutInsideTheForm();
    const auto shown = ShownButtons();
    ASSERT_EQ(shown.size(), 2u);
    const int rowLeft = shown.front()->left, rowRight = shown.back()->left + shown.back()->width;
    EXPECT_NEAR((rowLeft + rowRight) / 2.0, box->width / 2.0, 1.0) << "the row centred in the form";

    // Every line fits the label; the whole text is there, in order.
    const Label& label = *box->messageLabel;
    String joined;
    for (const std::string& line : LabelLines()) {
        // The usable width is the label's less both margins; a longer line would be drawn outside
        // it.
        EXPECT_LE(TextWidth(line.c_str()), label.width - label.leftMargin - label.rightMargin) << line;
        joined += line;
    }
    // Line breaks are left out because the label turns them into separate lines. Spaces stay in,
    // since a wrapped line keeps the space it was broken at, so joining the lines gives the text
    // back exactly.
    String expected;
    for (const char ch : message)
        if (ch != '\n') expected += String(ch);
    EXPECT_EQ(joined, expected) << "nothing lost or added but line breaks";

    const bool barShown = !box->messageArea->verticalScrollbar->hidden;
    // Each message states whether it needs the vertical bar. The horizontal one stays hidden in
    // every case, because wide text is wrapped and not scrolled sideways.
    EXPECT_EQ(barShown, c.scrolls);
    EXPECT_TRUE(box->messageArea->horizontalScrollbar->hidden);
    if (c.scrolls) {
        EXPECT_GT(label.height, box->messageArea->height) << "the area shows part of the message";
        EXPECT_EQ(box->messageArea->GetScrollY(), 0.0f) << "from the first line";
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageBoxOversized, messageboxtest::LargeMessages(),
                         messageboxtest::LargeMessageName);

TEST_F(MessageBoxTree, AShortMessageAfterALongOneShowsWithoutBar) {
    box->Show("Shader Init Error", messageboxtest::SixtyLineLog(), 1, nullptr);
    ASSERT_FALSE(box->messageArea->verticalScrollbar->hidden);
    // Scrolls away from the start first; without this the check after the second Show would pass
    // even if the position were never reset.
    box->messageArea->verticalScrollbar->SetPosition(1.0f, true);
    box->Show("Shader Init Error", messageboxtest::SixtyLineLog(), 1, nullptr);
    EXPECT_EQ(box->messageArea->GetScrollY(), 0.0f) << "a new Show starts at the first line";
    box->ShowMessage("Note", "Saved.");
    EXPECT_TRUE(box->messageArea->verticalScrollbar->hidden);
    // The area shrinks back to the short label, and the form with it, so no size is carried over
    // from the long message.
    EXPECT_EQ(box->messageArea->height, box->messageLabel->height);
    EXPECT_LT(box->height, 200);
}
