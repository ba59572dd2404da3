// The prompt form: one button per answer in order, each followed by the
// shared double spacer, beside the caption; the form centred; and clicks
// through the mouse input thread answering with the button's text each time.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "gui/layouts/SharedSpacers.h"
#include "gui/progress/PromptForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Button.h"

namespace {

// Builds prompt forms through Make, whose callback appends each answer to a shared list, so a test
// can compare what was answered with what was clicked. Names and the child list expose the layout:
// the caption at index 0, then a button and a spacer for each answer. The click test adds the form
// to the document and shows it first, then aims at positions computed from the form and button
// bounds. Given copies the list under the same lock that the callback takes.
class PromptFormTest : public widgettest::InputThreadFixture {
protected:
    std::shared_ptr<PromptForm> Make(std::vector<String> answers) {
        // The callback captures the fixture, so a form must not call it after the fixture is gone.
        auto form = std::make_shared<PromptForm>(
            "PACSPromptForm",
            [this](String answer) {
                // Clicks go through the input thread while the test body reads the answers, so
                // both the append here and the copy in Given hold this lock.
                std::lock_guard lock(answersLock);
                given.push_back(answer);
            },
            "Import the series?", "unused", std::move(answers));
        return form;
    }
    static std::vector<std::string> Names(const Control& control) {
        std::vector<std::string> names;
        for (const Control::ControlPtr& c : control.CopyChildren()) names.push_back(c->name);
        return names;
    }
    std::vector<std::string> Given() {
        std::lock_guard lock(answersLock);
        // The braces select the iterator-range constructor, so each stored String becomes one
        // std::string, copied while the lock is held.
        return {given.begin(), given.end()};
    }

    std::mutex answersLock;
    std::vector<String> given;
};

}  // namespace

TEST_F(PromptFormTest, EachAnswerGetsAButtonInOrderFollowedByADoubleSpacer) {
    const auto form = Make({"Import as NIfTI", "Cancel Import"});
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"LabelCaption", "Button_0", "DoubleSpacer", "Button_1",
                                                      "DoubleSpacer"}));
    const std::vector<Control::ControlPtr> children = form->CopyChildren();
    const auto first = std::dynamic_pointer_cast<Button>(children[1]);
    const auto second = std::dynamic_pointer_cast<Button>(children[3]);
    // Both casts must succeed before the lines below dereference the buttons.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetText(), "Import as NIfTI");
    EXPECT_EQ(second->GetText(), "Cancel Import");
    // Compares pointers, not names: the spacer has to be the very object that GetDoubleSpacer
    // returns.
    EXPECT_EQ(children[2], GetDoubleSpacer());
    EXPECT_EQ(first->top + first->height + 8, second->top) << "the second answer below the first and a spacer";
    EXPECT_GE(first->left, children[0]->left + children[0]->width + 4) << "the column right of the caption";
    EXPECT_EQ(first->left, second->left);
    EXPECT_FALSE(form->closeBox);
    EXPECT_TRUE(form->hidden);
    // Integer division rounds down: a form 101 high in the 800 units would have its top at 349.
    EXPECT_EQ(form->top, (800 - form->height) / 2) << "centred";
    EXPECT_EQ(form->left, (1000 - form->width) / 2);
}

TEST_F(PromptFormTest, WithoutAnswersOnlyTheCaptionIsThere) {
    const auto form = Make({});
    EXPECT_EQ(Names(*form), (std::vector<std::string>{"LabelCaption"}));
    EXPECT_EQ(form->CopyChildren()[0]->GetText(), "Import the series?");
}

TEST_F(PromptFormTest, ClickingTheSecondButtonTwiceAnswersTwiceWithItsText) {
    const auto form = Make({"Import as NIfTI", " Cancel Import "});
    doc->AddChild(form);
    // A new form is hidden, so it is shown before the clicks are aimed at it.
    form->Show(true);
    const Control::ControlPtr second = form->CopyChildren()[3];
    // A button's position is relative to its form, so the two are added, and half the size aims at
    // the middle: form left 400, button left 150 and width 80 give x = 590.
    const int x = form->left + second->left + second->width / 2, y = form->top + second->top + second->height / 2;
    ClickAt(x, y);
    ClickAt(x, y);
    // The spaces around the text must survive, as the answer is the button's text untrimmed.
    EXPECT_EQ(Given(), (std::vector<std::string>{" Cancel Import ", " Cancel Import "}));
    EXPECT_FALSE(form->hidden) << "the form leaves hiding to the callback";

    form->InvokeCallback("direct");
    EXPECT_EQ(Given().back(), "direct");
    const auto silent = std::make_shared<PromptForm>("NiftiPromptForm", nullptr, "Caption", "", std::vector<String>{"A"});
    silent->InvokeCallback("A");  // no callback: nothing to call, no throw
}
