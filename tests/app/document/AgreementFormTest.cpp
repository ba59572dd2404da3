// The agreement form: the text as one label per line, the answer of each
// button delivered at the next drain of the render tasks (never inside the
// click), the last SetText winning, and a form that stays where it is put.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/document/EULAForm.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/groups/ControlGroup.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/WidgetFixture.h"

namespace {

// Exercises an EULAForm without any real input: the fixture hangs the form under a test root, and
// the tests fill it with SetText, then call the buttons' click handlers or send mouse events
// themselves. A click posts a named task to the render task queue, and RunAll runs that task,
// which hands a number to the callback given to SetText. The tests compare the recorded numbers,
// the names of the waiting tasks and the labels the form built. The queue is shared by the whole
// process, so the fixture drains it before and after each test.
struct Line {
    std::string name;
    std::string text;
    int top;
};

class AgreementForm : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Tests compare the complete list of waiting tasks, so one left over from an earlier test
        // would break them.
        RenderTaskQueue::RunAll();
        form = std::make_shared<EULAForm>("EULAForm", 90, 160, 960, 540);
        root->AddChild(form);
    }
    void TearDown() override {
        // Must come before the form and the root go, so that a task still waiting runs while they
        // exist and not in the next test.
        RenderTaskQueue::RunAll();
        form.reset();
        WidgetFixture::TearDown();
    }

    std::vector<Line> Lines() const {
        std::vector<Line> lines;
        // The child order is taken as the order of the text: tests index this list and check
        // separately that the tops grow.
        for (const auto& label : form->labelGroup->CopyChildren())
            lines.push_back({label->name, label->GetText(), label->GetTop()});
        return lines;
    }

    // A callback that records each answer it gets.
    std::function<void(int)> Recorder(std::vector<int>& answers) {
        // Holds the vector by reference, so it must outlive the drain that delivers the answer.
        // The tests drain while their local vector is still in scope.
        return [&answers](int answer) { answers.push_back(answer); };
    }

    std::shared_ptr<EULAForm> form;
};

}  // namespace

TEST_F(AgreementForm, IsBuiltHiddenWithItsTitleAndNamedParts) {
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(form->name, "EULAForm");
    EXPECT_FALSE(form->closeBox) << "only its buttons close it";
    EXPECT_EQ(form->labelGroup->name, "LabelGroup");
    EXPECT_EQ(form->textArea->name, "EULAText");
    EXPECT_EQ(form->acceptButton->name, "Accept");
    EXPECT_EQ(form->declineButton->name, "Decline");
    // Sizes are multiples of the line height, so the check holds for whatever font height is
    // loaded: at 20 the button would be 80 by 60.
    EXPECT_EQ(form->acceptButton->GetWidth(), 4 * LineHeight());
    EXPECT_EQ(form->acceptButton->GetHeight(), 3 * LineHeight());
    EXPECT_EQ(form->GetPathTo(form->acceptButton), "EULAForm.Accept");
    // The buttons sit side by side below the text, 32 apart, centred.
    const int gap = form->declineButton->GetLeft() - form->acceptButton->GetRight();
    EXPECT_EQ(gap, 32);
    EXPECT_GE(form->acceptButton->GetTop(), form->textArea->GetBottom());
    const int leftMargin = form->acceptButton->GetLeft(), rightMargin = form->GetWidth() - form->declineButton->GetRight();
    EXPECT_NEAR(leftMargin, rightMargin, 12);
}

TEST_F(AgreementForm, EachLineBecomesALabelInOrderAndAnEmptyLineKeepsItsPlace) {
    std::vector<int> answers;
    // Three newlines give three labels: the last one ends the line "b" and opens no fourth, empty
    // line.
    form->SetText("a\n\nb\n", Recorder(answers));
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "Label_1");
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_EQ(lines[1].name, "Label_2");
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[2].name, "Label_3");
    EXPECT_EQ(lines[2].text, "b");
    EXPECT_LT(lines[0].top, lines[1].top);
    EXPECT_LT(lines[1].top, lines[2].top) << "the empty line still takes a line's height";
    EXPECT_FALSE(form->hidden) << "SetText shows the form";
}

TEST_F(AgreementForm, AnEmptyTextGivesNoLabelsAndTheButtonsStillAnswer) {
    std::vector<int> answers;
    form->SetText("", Recorder(answers));
    EXPECT_TRUE(Lines().empty());
    // Calls the handler directly with the button as its sender, so no hit test or mouse position
    // is involved.
    form->acceptButton->click(form->acceptButton);
    RenderTaskQueue::RunAll();
    EXPECT_EQ(answers, std::vector<int>{4});
}

namespace {

// Each button: the task it posts and the answer the task delivers.
struct Press {
    const char* button;
    const char* task;
    int answer;
};

void PrintTo(const Press& press, std::ostream* out) { *out << press.button; }

class AgreementAnswer : public AgreementForm, public ::testing::WithParamInterface<Press> {
protected:
    std::shared_ptr<PictureButton> Button() const {
        // Any name but "Accept" selects the decline button, so a new Press entry needs a branch
        // here.
        return std::string(GetParam().button) == "Accept" ? form->acceptButton : form->declineButton;
    }
};

}  // namespace

// The press hides the form at once; the answer comes only with the next
// drain of the render tasks, not inside the click.
TEST_P(AgreementAnswer, HidesAtOnceAndAnswersAtTheNextDrain) {
    std::vector<int> answers;
    form->SetText("terms\n", Recorder(answers));
    const auto button = Button();
    button->click(button);
    EXPECT_TRUE(form->hidden);
    EXPECT_TRUE(answers.empty()) << "not inside the click";
    // Compares the whole queue, so the press must post exactly one task, and SetText before it
    // must have left none waiting.
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{GetParam().task});
    RenderTaskQueue::RunAll();
    EXPECT_EQ(answers, std::vector<int>{GetParam().answer});
}

INSTANTIATE_TEST_SUITE_P(EachButton, AgreementAnswer,
                         ::testing::Values(Press{"Accept", "Accepted EULA", 4}, Press{"Decline", "Declined EULA", 5}),
                         [](const ::testing::TestParamInfo<Press>& info) { return std::string(info.param.button); });

TEST_F(AgreementForm, ASecondSetTextLeavesOnlyItsLinesAndItsCallback) {
    std::vector<int> first, second;
    form->SetText("one\ntwo\nthree\n", Recorder(first));
    // Replaces the first text before any button is pressed. The labels count from Label_1 again,
    // which shows that the old ones were removed and not added to.
    form->SetText("only\n", Recorder(second));
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "Label_1");
    EXPECT_EQ(lines[0].text, "only");
    form->declineButton->click(form->declineButton);
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<int>{5});
}

// No SetText has run, so no callback was handed over. The press still posts its task, and the
// drain has to get through it without anyone to tell.
TEST_F(AgreementForm, APressBeforeAnyTextAnswersNobody) {
    form->acceptButton->click(form->acceptButton);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"Accepted EULA"});
    RenderTaskQueue::RunAll();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

// A drag from each frame zone (title bar, left, right, top and bottom edge)
// leaves the rectangle as it was.
TEST_F(AgreementForm, DraggingTheTitleOrAnEdgeNeitherMovesNorResizes) {
    std::vector<int> answers;
    // The form is built hidden; SetText shows it, so the drags below act on a shown form.
    form->SetText("terms\n", Recorder(answers));
    const int top = form->GetTop(), left = form->GetLeft(), width = form->GetWidth(), height = form->GetHeight();
    struct Grab {
        const char* zone;
        double x, y;
    };
    // Points lie just inside the form, 1 or 2 units from an edge and 10 below the top for the
    // title. They are computed once, which works only while the form stays where it started.
    const Grab grabs[] = {{"title", left + width / 2.0, top + 10.0},
                          {"left edge", left + 2.0, top + height / 2.0},
                          {"right edge", left + width - 2.0, top + height / 2.0},
                          {"top edge", left + width / 2.0, top + 1.0},
                          {"bottom edge", left + width / 2.0, top + height - 2.0}};
    for (const Grab& grab : grabs) {
        MouseEventArgs move(grab.x, grab.y, 0);
        // Brings the pointer into the zone first, as a real mouse hovers there before a button
        // goes down.
        form->OnMouseMove(move);
        for (int step = 1; step <= 5; ++step) {
            // Position and delta agree: each step goes 7 right and 5 down, so after five steps the
            // pointer is 35 and 25 away from the grab point. A form that followed would be plainly
            // off.
            MouseEventArgs drag(grab.x + 7 * step, grab.y + 5 * step, 0);
            drag.type = MouseEventType::LeftDrag;
            drag.leftButton = true;
            drag.dx = 7;
            drag.dy = 5;
            form->OnLeftDrag(drag);
        }
        // Compared after each zone, so a failure names the zone that caused it.
        EXPECT_EQ(form->GetTop(), top) << grab.zone;
        EXPECT_EQ(form->GetLeft(), left) << grab.zone;
        EXPECT_EQ(form->GetWidth(), width) << grab.zone;
        EXPECT_EQ(form->GetHeight(), height) << grab.zone;
    }
}
