// Clicking buttons through the stand-in's input passes on a manual clock:
// the gaze dwell, touchpad clicks and who may click; and the pulsing fill.
#include <gtest/gtest.h>

#include <atomic>

#include <glm/gtx/color_space.hpp>

#include "foundation/time/Clock.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/panels/Button3D.h"
#include "vr/runtime/VRInputThread.h"

using namespace controltest;

namespace {

constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);

class ButtonClicks : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        // Off unless a test asks for it, so that hovering alone cannot click; the dwell test
        // switches it on.
        GazeTracking = false;
    }
    void TearDown() override {
        // The root is one object for the whole process, so a hover left behind would reach into
        // the next test.
        root->SetHovered(nullptr, kRightHand);
        GazeTracking = false;
        SimulatedHands::TearDown();
    }

    // The handler holds a reference to the counter, so the counter must outlive the button; the
    // tests declare it first for that reason.
    std::shared_ptr<Button3D> CountingButton(std::atomic<int>& clicks) {
        auto button = Control3D::Make<Button3D>(nullptr, glm::mat4(1.0f));
        button->SetClickHandler([&clicks] { ++clicks; });
        return button;
    }
    // The targets are left at their defaults, with no updateHover, so the hover stays what the
    // test set through SetHovered.
    void Pass() { RunVRInputPass(*Interaction3D::GetInstance(), VRInputTargets{}); }
    // The click interval starts when a click handler first runs; a pass with
    // nothing pressed starts it and the clock then moves past it.
    void PassTheFirstClickInterval() {
        vr::sim::Control().SetButtons(kRightHand, 0, 0);
        Pass();
        // 600 ms is past the 500 ms during which a further click is refused.
        clock.Advance(600);
    }

    // The last click time is shared by all buttons for the life of the
    // process (the VR document's buttons hear every pass of any test), so
    // each test starts later than any test before it, of this file or
    // another (their clocks stay below 2e9 ms).
    static double NextStart() {
        static double next = 2.0e9;
        // The step of 1e7 ms is far more than one test advances its clock; the dwell test, the
        // longest, moves it 12 seconds in all.
        next += 1e7;
        return next;
    }

    // GoogleTest builds a new fixture for each test, so NextStart runs once per test.
    ManualClock clock{NextStart()};
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
};

}  // namespace

TEST_F(ButtonClicks, ADwellOfMoreThanTwoSecondsClicksOnceAtTheNextGazePass) {
    GazeTracking = true;
    std::atomic<int> clicks{0};
    auto button = CountingButton(clicks);
    root->SetHovered(button.get(), kRightHand);
    Pass();
    clock.Advance(1900);
    Pass();
    root->SetHovered(nullptr, kRightHand);
    clock.Advance(3000);
    // 4.9 s have gone by since the first pass, but only 1.9 s of them on the button, so time away
    // must not count towards the dwell.
    Pass();
    EXPECT_EQ(clicks, 0) << "1.9 s and away";
    root->SetHovered(button.get(), kRightHand);
    Pass();
    // The dwell starts afresh after the return: 2100 ms passes the two seconds by itself, without
    // the earlier 1900.
    clock.Advance(2100);
    EXPECT_EQ(clicks, 0) << "nothing before the next gaze pass";
    Pass();
    EXPECT_EQ(clicks, 1);
    Pass();
    clock.Advance(5000);
    Pass();
    EXPECT_EQ(clicks, 1) << "not again while the gaze stays";
}

TEST_F(ButtonClicks, ASecondTouchpadClickWithinHalfASecondIsTakenWithoutFiring) {
    std::atomic<int> first{0}, second{0};
    auto a = CountingButton(first);
    auto b = CountingButton(second);
    // Without this the first click could fall inside the interval and be refused.
    PassTheFirstClickInterval();
    root->SetHovered(a.get(), kRightHand);
    vr::sim::Control().SetButtons(kRightHand, kPad, kPad);
    Pass();
    EXPECT_EQ(first, 1);
    vr::sim::Control().SetButtons(kRightHand, 0, 0);
    // A pass with the pad up separates the two presses, so that the one on the second button is a
    // new press.
    Pass();
    clock.Advance(300);
    root->SetHovered(b.get(), kRightHand);
    vr::sim::Control().SetButtons(kRightHand, kPad, kPad);
    Pass();
    EXPECT_EQ(second, 0) << "300 ms after the first click";
    // 300 + 201 = 501 ms after the first click. The refused press must not have restarted the
    // interval, or only 201 ms would have passed. The pad is still held, so the same press now
    // fires.
    clock.Advance(201);
    Pass();
    EXPECT_EQ(second, 1) << "more than 500 ms after the first click";
    EXPECT_EQ(first, 1);
}

TEST_F(ButtonClicks, TheHeadsetAndAHandWithAnotherToolDoNotClick) {
    std::atomic<int> clicks{0};
    auto button = CountingButton(clicks);
    root->SetHovered(button.get(), kRightHand);
    vr::VRControllerState001_t pressed{};
    pressed.ulButtonPressed = kPad;
    // Pressed and touched are both set, which would do for a hand; only the device is left as the
    // reason for refusal.
    pressed.ulButtonTouched = kPad;
    vr::VREvent_t fromHeadset{};
    fromHeadset.trackedDeviceIndex = kHeadset;
    Interaction3D::GetInstance()->CallControllerHandlers(fromHeadset, vr::TrackedDevicePose_t{}, pressed);
    EXPECT_EQ(clicks, 0) << "device 0";
    // Moves past the click interval, so that the next refusal is due to the tool and not to the
    // time.
    clock.Advance(1000);
    RightHandTool = 4;
    vr::sim::Control().SetButtons(kRightHand, kPad, kPad);
    Pass();
    EXPECT_EQ(clicks, 0) << "the right hand holds another tool";
    RightHandTool = 0;
    // Nothing but the tool has changed since the refused pass: the pad is still down and the
    // button still hovered.
    Pass();
    EXPECT_EQ(clicks, 1) << "the pointer again";
}

TEST_F(ButtonClicks, APressWithoutTouchOrTriggerAndAnUnhoveredButtonDoNotClick) {
    std::atomic<int> clicks{0};
    auto button = CountingButton(clicks);
    vr::sim::Control().SetButtons(kRightHand, kPad, kPad);
    Pass();
    EXPECT_EQ(clicks, 0) << "not hovered";
    root->SetHovered(button.get(), kRightHand);
    vr::sim::Control().SetButtons(kRightHand, kPad, 0);
    Pass();
    EXPECT_EQ(clicks, 0) << "pressed but neither touched nor the trigger";
    // Clears the click interval, so that the last pass depends on the buttons alone.
    clock.Advance(600);
    vr::sim::Control().SetButtons(kRightHand, kPad | vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger), 0);
    Pass();
    EXPECT_EQ(clicks, 1) << "pressed with the trigger";
}

TEST_F(ButtonClicks, TheHoveredFillPulsesByTheValueAndKeepsAlpha) {
    auto button = Control3D::Make<Button3D>(nullptr, glm::mat4(1.0f));
    button->Color = glm::vec4(0.5f, 0.25f, 0.25f, 0.7f);
    EXPECT_EQ(button->GetFillColor(), button->Color) << "not hovered";
    root->SetHovered(button.get(), kRightHand);
    clock.Advance(1500);
    const glm::vec4 fill = button->GetFillColor();
    // The value rises by 0.2, from 0.5 to 0.7, and the saturation stays 0.5, so green and blue
    // become 0.7 * 0.5 = 0.35. Adding 0.2 to each channel would give 0.45 instead.
    EXPECT_NEAR(fill.r, 0.7f, 1e-4f);
    EXPECT_NEAR(fill.g, 0.35f, 1e-4f);
    EXPECT_NEAR(fill.b, 0.35f, 1e-4f);
    EXPECT_EQ(fill.a, 0.7f);
    // 0.9 + 0.2 exceeds 1 and is kept; at 2000 ms, below, the rise is back to zero.
    const glm::vec4 bright = Button3D::PulsedColor(glm::vec4(0.9f, 0.0f, 0.0f, 1.0f), 500);
    EXPECT_NEAR(bright.r, 1.1f, 1e-4f) << "not clamped";
    EXPECT_NEAR(Button3D::PulsedColor(glm::vec4(0.9f, 0.0f, 0.0f, 1.0f), 2000).r, 0.9f, 1e-4f);
}
