// The tree shared between the drawing thread and the mouse input thread:
// one thread adds, removes, moves and brings controls to the front and
// changes the mouse-over control while the main thread draws, updates and
// hit-tests. Run under ThreadSanitizer, it shows the locks and atomics cover
// every shared field; in any build it shows the lock order cannot deadlock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "gl/window/GLState.h"
#include "gui/support/RecordingControl.h"
#include "support/GuiFixture.h"

using guitest::Make;

namespace {

class ControlThreads : public testsupport::GuiFixture {};

// Counts updates, which run on the drawing thread only.
class Counting : public Control {
public:
    using Control::Control;
    void OnUpdate() override { ++updates; }
    int updates = 0;
};

}  // namespace

TEST_F(ControlThreads, MouseThreadChangesTheTreeWhileItIsDrawnAndHitTested) {
    auto form = Make("Form", 10, 10, 200, 200, root);
    form->drawBackground = true;
    form->drawBorder = true;
    auto counting = std::make_shared<Counting>("Counting", 0, 0, 5, 5);
    root->AddChild(counting);
    std::vector<std::shared_ptr<guitest::RecordingControl>> buttons;
    for (int i = 0; i < 6; ++i) {
        auto button = Make("Button" + std::to_string(i), 10 * i, 10 * i, 30, 20);
        button->drawBackground = true;
        buttons.push_back(button);
    }

    const std::int32_t pushCount = GL::MatrixPushCount;
    std::atomic<bool> done{false};
    std::thread mouse([&] {
        for (int round = 0; round < 400; ++round) {
            auto& button = buttons[std::size_t(round) % buttons.size()];
            form->AddChild(button);
            MouseEventArgs click(25 + round % 50, 25, 0);
            click.type = MouseEventType::LeftRelease;
            button->OnMouseEvent(click);
            button->SetBounds(round % 40, round % 30, 30 + round % 7, 20);
            button->zOrder = round % 3;
            Control::SetMouseOver(round % 2 ? std::shared_ptr<Control>(button) : nullptr);
            button->SetTooltip("Button " + String(round));
            if (round % 3 == 0) form->RemoveChild(buttons[std::size_t(round + 3) % buttons.size()]);
            form->BringToFront();
        }
        done = true;
    });

    // At least one frame even when the mouse thread is already done: the
    // frame count and the update count are what the test compares.
    int frames = 0;
    do {
        root->Update();
        root->DrawGui();
        const MouseEventArgs at(40, 40, 0);
        const auto hit = root->GetControlAt(at);
        EXPECT_NE(hit, nullptr);
        for (const auto& b : buttons) (void)b->GetTooltip();
        ++frames;
    } while (!done);
    mouse.join();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(counting->updates, frames);
    EXPECT_EQ(GL::MatrixPushCount, pushCount);
}

TEST_F(ControlThreads, BringingAControlToTheFrontNeverWaitsForTheDrawLockAFrameHolds) {
    auto form = Make("Form", 10, 10, 100, 100, root);
    auto pressed = Make("Pressed", 5, 5, 20, 20, form);
    auto other = Make("Other", 30, 30, 20, 20, form);
    form->MoveToFront(other);
    ASSERT_EQ(form->GetFirst(), other);

    // A frame in progress on the main thread, drawing the tree.
    std::atomic<bool> held{false}, release{false};
    std::thread frame([&] {
        std::lock_guard drawing(DrawLock);
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    std::atomic<bool> brought{false};
    std::thread mouse([&] {
        pressed->BringToFront();
        brought = true;
    });
    // The press is handled while the frame still holds the lock; a wait for
    // it would hang here until the frame lets go.
    for (int i = 0; i < 5000 && !brought; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool broughtDuringTheFrame = brought.load();
    release = true;
    frame.join();
    mouse.join();
    EXPECT_TRUE(broughtDuringTheFrame);
    EXPECT_EQ(form->GetFirst(), pressed) << "in front of its sibling";
}
