// The message box answered with real clicks through the mouse input thread:
// the answer reaches the callback on that thread, OK of a plain message
// calls nothing, only the last Show's callback runs, while the box is up no
// click reaches anything else, and a message far too large for the GUI
// still leaves OK where a click reaches it.
#include <gtest/gtest.h>


#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/support/MessageBoxFixture.h"
#include "gui/support/RecordingControl.h"
#include "gui/widgets/PictureButtons.h"

namespace {

class MessageBoxInputThread : public messageboxtest::MessageBoxFixture {
protected:
    // Records each answer with the thread it came on.
    std::function<void(int)> Recorder(std::vector<int>& answers) {
        return [this, &answers](int answer) {
            std::lock_guard hold(lock);
            answers.push_back(answer);
            threads.push_back(std::this_thread::get_id());
        };
    }
    void ClickOn(int answer) { ClickAt(CentreX(ButtonOf(answer)), CentreY(ButtonOf(answer))); }

    std::mutex lock;
    std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(MessageBoxInputThread, NoHidesTheBoxAndAnswersTwoOnTheInputThread) {
    std::vector<int> answers;
    box->Show("Quit?", "Are you sure you want to quit?", 6, Recorder(answers));
    ClickOn(MessageBoxForm::AnswerNo);

    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(answers, std::vector<int>{2});
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id()) << "on the mouse input thread";
    EXPECT_EQ(box->GetLastAnswer(), 2);
    EXPECT_TRUE(doc->handlers.empty()) << "the root took nothing";
}

TEST_F(MessageBoxInputThread, OKOfAPlainMessageCallsNothing) {
    std::vector<int> answers;
    box->Show("Confirm Volume Removal", "Remove?", 10, Recorder(answers));
    box->ShowMessage("STL File Save Success", "Saved.");
    ClickOn(MessageBoxForm::AnswerOK);
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(box->GetLastAnswer(), 0);
}

TEST_F(MessageBoxInputThread, OnlyTheLastShowsCallbackRuns) {
    std::vector<int> first, second;
    box->Show("Quit?", "Are you sure you want to quit?", 6, Recorder(first));
    box->Show("Confirm Volume Removal", "Remove the volume?", 10, Recorder(second));
    ClickOn(MessageBoxForm::AnswerYes);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<int>{1});

    // The callback stays until the next Show: a box shown again by the
    // same question answers there again.
    box->Show("Confirm Volume Removal", "Remove the volume?", 10, Recorder(second));
    ClickOn(MessageBoxForm::AnswerCancel);
    EXPECT_EQ(second, (std::vector<int>{1, 3}));
    EXPECT_TRUE(first.empty());
}

TEST_F(MessageBoxInputThread, WhileShownNoClickReachesAnotherControl) {
    const auto below = guitest::Make("Below", 0, 0, 1000, 800, doc);
    std::vector<int> answers;
    box->Show("Quit?", "Are you sure you want to quit?", 6, Recorder(answers));
    const int insideX = box->left + 12, insideY = box->top + box->height - 12;
    ClickAt(20, 20);                  // outside the box
    ClickAt(insideX, insideY);        // inside it, beside the buttons
    RightClickAt(980, 780);
    EXPECT_TRUE(box->IsShown());
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(below->calls.empty()) << below->Handlers().size() << " handlers ran below the box";
    EXPECT_TRUE(doc->handlers.empty());

    ClickOn(MessageBoxForm::AnswerYes);
    EXPECT_EQ(answers, std::vector<int>{1});
    ClickAt(20, 20);
    EXPECT_FALSE(below->calls.empty()) << "once answered, the GUI takes clicks again";
}

class MessageBoxLargeMessage : public MessageBoxInputThread, public ::testing::WithParamInterface<messageboxtest::LargeMessage> {};

TEST_P(MessageBoxLargeMessage, IsAnsweredByClickingOK) {
    std::vector<int> answers;
    box->Show("Shader Init Error", GetParam().make(), MessageBoxForm::ButtonOK, Recorder(answers));
    const PictureButton& ok = ButtonOf(MessageBoxForm::AnswerOK);
    const int x = CentreX(ok), y = CentreY(ok);
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 1000);
    ASSERT_GE(y, 0);
    ASSERT_LT(y, 800) << "OK inside the GUI";
    ClickAt(x, y);
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(answers, std::vector<int>{MessageBoxForm::AnswerOK});
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageBoxLargeMessage, messageboxtest::LargeMessages(),
                         messageboxtest::LargeMessageName);
