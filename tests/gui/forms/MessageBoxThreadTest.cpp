// Show from three threads while the mouse input thread presses the box's
// buttons and the main thread draws it: every answer reaches a callback
// that asked for it, the box ends in one Show's whole state, and it still
// answers properly afterwards. Meant for the ThreadSanitizer build too.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/support/MessageBoxFixture.h"

namespace {

class MessageBoxThreads : public messageboxtest::MessageBoxFixture {
protected:
    void DrawBox() {
        GL::SelectViewportCell(GL::PackCell(0, 0));
        GL::ApplyCellViewport();
        GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        box->Draw();
        glFinish();
    }
};

}  // namespace

TEST_F(MessageBoxThreads, ShowFromThreeThreadsWhileButtonsArePressed) {
    // Types 6 and 10 with one message lay the box out alike, so Yes stays
    // where the clicks go whichever Show came last.
    const String message = "Are you sure you want to quit?";
    box->Show("Quit?", message, 6, nullptr);
    const int yesX = CentreX(ButtonOf(MessageBoxForm::AnswerYes)), yesY = CentreY(ButtonOf(MessageBoxForm::AnswerYes));

    constexpr int Clicks = 60, ShowsPerThread = 200;
    const std::uint64_t target = TheMouseInput().Processed() + 2 * Clicks;
    for (int i = 0; i < Clicks; ++i) {
        HeadControl::QueueMouseMessage(MouseMessage::LeftDown, MouseMessage::LeftButton,
                                       MouseMessage::Position(yesX, yesY));
        HeadControl::QueueMouseMessage(MouseMessage::LeftUp, 0, MouseMessage::Position(yesX, yesY));
    }

    std::atomic<int> answers{0}, wrongAnswers{0};
    std::atomic<bool> showing{true};
    MouseInputThread::Start();
    std::vector<std::thread> askers;
    for (int t = 0; t < 3; ++t) {
        askers.emplace_back([&, t] {
            for (int i = 0; i < ShowsPerThread; ++i) {
                const int type = (i + t) % 2 ? 6 : 10;
                const int other = type == 6 ? 2 : 3;
                box->Show("Asker " + String(t), message, type, [&, other](int answer) {
                    ++answers;
                    if (answer != 1 && answer != other) ++wrongAnswers;
                });
                if (i % 3 == 0) box->ShowMessage("Note " + String(t), message);
            }
        });
    }
    std::thread stopper([&] {
        for (std::thread& asker : askers) asker.join();
        showing = false;
    });
    while (showing) DrawBox();
    stopper.join();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 10000));
    MouseInputThread::StopAndJoin();

    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_LE(answers, Clicks);
    // Whatever came last, the box shows that Show's buttons.
    if (box->IsShown()) {
        const int visible = box->GetVisibleButtons();
        for (int i = 0; i < MessageBoxForm::ButtonCount; ++i)
            EXPECT_EQ(bool(ButtonOf(i).hidden), !(visible & (1 << i))) << i;
    }

    // Afterwards one question answers once, through its own callback.
    std::atomic<int> last{-1}, lastCalls{0};
    box->Show("Quit?", message, 6, [&](int answer) {
        last = answer;
        ++lastCalls;
    });
    ClickAt(yesX, yesY);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(lastCalls, 1);
    EXPECT_FALSE(box->IsShown());
}
