// The main controls panel's threads: the real mouse input thread clicks the
// tool toggles and moves the distance, roll and rotation sliders while the
// main thread runs the panel's frames (the camera flag, the bindings, the
// sync, the drain that shows the tool forms) and copies the live settings.
// Run under ThreadSanitizer, this shows the handlers reach the settings
// only through their lock and the camera map only through the frame's flag;
// here it also checks that at most one tool form ends up open.
#include <gtest/gtest.h>

#include <vector>

#include "gui/root/HeadControl.h"
#include "gui/root/MouseInput.h"
#include "gui/root/MouseMessages.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/support/ControlsFixture.h"

namespace {

using controlstest::ControlsFixture;

class OpacityFormThreads : public ControlsFixture {
protected:
    void Queue(std::vector<Message>& messages, const Control::ControlPtr& control, int dx) {
        const auto [x, y] = WindowCorner(control);
        const int px = x + dx, py = y + control->height / 2;
        messages.push_back({MouseMessage::LeftDown, MouseMessage::LeftButton, px, py});
        messages.push_back({MouseMessage::LeftUp, 0, px, py});
    }
};

constexpr int Rounds = 40;

}  // namespace

TEST_F(OpacityFormThreads, HandlersOnTheMouseThreadWhileTheMainThreadRunsFrames) {
    Frame();
    std::vector<Message> messages;
    for (int i = 0; i < Rounds; ++i) {
        Queue(messages, form->buttonDrill, form->buttonDrill->width / 2);
        Queue(messages, form->buttonSmudge, form->buttonSmudge->width / 2);
        Queue(messages, form->buttonAOI, form->buttonAOI->width / 2);
        Queue(messages, form->centerDistanceSlider, 1 + i * (form->centerDistanceSlider->width - 2) / Rounds);
        Queue(messages, form->sliderRoll, 1 + i * (form->sliderRoll->width - 2) / Rounds);
        Queue(messages, form->rotationSlider, 1 + i * (form->rotationSlider->width - 2) / Rounds);
    }
    const std::uint64_t target = TheMouseInput().Processed() + messages.size();
    for (const Message& m : messages)
        HeadControl::QueueMouseMessage(m.message, m.wParam, MouseMessage::Position(m.x, m.y));
    MouseInputThread::Start();
    int frames = 0;
    while (TheMouseInput().Processed() < target && frames < 100000) {
        Frame();
        CurrentSettings.BeginFrame();
        ++frames;
    }
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
    MouseInputThread::StopAndJoin();
    Frame();
    Frame();

    int open = 0;
    for (const auto& tool : tools) open += tool->IsHidden() ? 0 : 1;
    EXPECT_LE(open, 1) << "one tool form at a time";
    const CurrentDrawSettings s = Settings();
    EXPECT_GE(s.Translate3D.z, 25.4);
    EXPECT_LE(s.Translate3D.z, 1024.0);
    EXPECT_GT(s.Rotate3D.z, 0.0) << "the last roll was near the right end";
    EXPECT_GT(s.Rotate2DDegrees, 0.0) << "the last rotation was near the right end";
}
