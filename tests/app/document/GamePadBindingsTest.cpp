// The game pad's bindings to the scene: which button reaches what, the
// confocal band moved by the triggers within the scene's size, the sticks'
// 3D turn with and without the elevation clamp, the 2D rotation and both
// pans; nothing but the sticks before a scene exists; and a pan pair that
// no frame copy ever sees half changed.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/document/GamePadBindings.h"
#include "gl/view/LiveDrawSettings.h"

namespace {

// Sends button and stick reports to the game pad's bindings and checks where they end up: in the
// shared CurrentSettings or in one of the actions that a GamePadReach carries. The fixture fills
// the reach with functions that count their calls, and sets CurrentSettings to defaults before and
// after each test because the whole process shares them. Buttons and triggers are passed the reach
// with every report; the sticks are not, and work on the settings alone. A table covers the plain
// buttons, and single tests cover triggers, sticks and the pan under two threads.
const float EmptySetSize = std::sqrt(3.0f);

struct BindingsFixture : ::testing::Test {
    GamePadBindings bindings;
    std::map<std::string, int> calls;
    GamePadReach reach;

    BindingsFixture() {
        CurrentSettings.Set(CurrentDrawSettings{});
        reach.sceneReady = true;
        reach.sceneSize = EmptySetSize;
        reach.windowingFormExists = true;
        // The returned function holds its own copy of the name, since it runs long after this call
        // has ended. A first call creates the entry at 0 and makes it 1.
        const auto record = [this](const std::string& name) { return [this, name] { ++calls[name]; }; };
        reach.nextScanSlice = record("next slice");
        reach.previousScanSlice = record("previous slice");
        reach.resetView = record("reset view");
        reach.toggleKeyAlignForm = record("key align form");
        reach.previousPreset = record("previous preset");
        reach.nextPreset = record("next preset");
    }
    ~BindingsFixture() override { CurrentSettings.Set(CurrentDrawSettings{}); }

    // A full press and its release. A binding that also acted on the release would count twice, or
    // flip its setting straight back.
    void Click(Controller::ControllerButton code) {
        bindings.OnButton(code, 1.0, reach);
        bindings.OnButton(code, 0.0, reach);
    }
};

// A row names an action, a setting or neither, never both; the two rows with neither stand for
// buttons that must stay without effect.
struct ButtonCase {
    std::string name;
    Controller::ControllerButton code;
    std::string call;                   // the action it reaches, if any
    bool CurrentDrawSettings::*flipped;  // the setting it flips, if any
};

void PrintTo(const ButtonCase& button, std::ostream* out) { *out << button.name; }

class ButtonBinding : public BindingsFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonBinding, APressActsOnceAndItsReleaseDoesNothing) {
    const ButtonCase button = GetParam();
    const CurrentDrawSettings before = CurrentSettings.Copy();
    Click(button.code);
    if (!button.call.empty()) {
        // Comparing the whole map also shows that no other action ran.
        EXPECT_EQ(calls, (std::map<std::string, int>{{button.call, 1}}));
    } else {
        EXPECT_TRUE(calls.empty());
    }
    const CurrentDrawSettings after = CurrentSettings.Copy();
    for (bool CurrentDrawSettings::*setting :
         {&CurrentDrawSettings::Enabled2D, &CurrentDrawSettings::Enabled3D, &CurrentDrawSettings::VolumeUseLuminance,
          &CurrentDrawSettings::VolumeUseNormals}) {
        // Each setting must differ exactly when it is the row's own. A null member pointer equals
        // none of the four, so for rows without a setting nothing may change.
        EXPECT_EQ(after.*setting != before.*setting, setting == button.flipped);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonBinding,
    ::testing::Values(ButtonCase{"DpadUpStepsToTheNextScanSlice", Controller::DpadUp, "next slice", nullptr},
                      ButtonCase{"DpadDownStepsBack", Controller::DpadDown, "previous slice", nullptr},
                      ButtonCase{"DpadLeftDoesNothing", Controller::DpadLeft, "", nullptr},
                      ButtonCase{"DpadRightDoesNothing", Controller::DpadRight, "", nullptr},
                      ButtonCase{"StartTogglesTheKeyAlignForm", Controller::Start, "key align form", nullptr},
                      ButtonCase{"BackResetsTheView", Controller::Back, "reset view", nullptr},
                      ButtonCase{"LeftShoulderTakesThePreviousPreset", Controller::LeftShoulder, "previous preset",
                                 nullptr},
                      ButtonCase{"RightShoulderTakesTheNextPreset", Controller::RightShoulder, "next preset", nullptr},
                      ButtonCase{"AFlipsThe2DView", Controller::A, "", &CurrentDrawSettings::Enabled2D},
                      ButtonCase{"BFlipsThe3DView", Controller::B, "", &CurrentDrawSettings::Enabled3D},
                      ButtonCase{"XFlipsLuminance", Controller::X, "", &CurrentDrawSettings::VolumeUseLuminance},
                      ButtonCase{"YFlipsNormals", Controller::Y, "", &CurrentDrawSettings::VolumeUseNormals}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(BindingsFixture, TheThumbButtonsFlipTheSticks2DModes) {
    Click(Controller::LeftThumb);
    EXPECT_TRUE(bindings.LeftStick2D());
    EXPECT_FALSE(bindings.RightStick2D());
    Click(Controller::RightThumb);
    // The second left click turns that stick's mode off again while the right one stays on, so the
    // two modes are independent toggles.
    Click(Controller::LeftThumb);
    EXPECT_FALSE(bindings.LeftStick2D());
    EXPECT_TRUE(bindings.RightStick2D());
}

TEST_F(BindingsFixture, TheLeftTriggerLowersTheConfocalBandWithinTheSceneSize) {
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.Confocal = 0.01f; });
    bindings.OnButton(Controller::LeftTrigger, 1.0, reach);
    // A full report lowers the band by a five-hundredth of the scene's size, about 0.00346, so
    // 0.01 becomes about 0.00654.
    EXPECT_FLOAT_EQ(CurrentSettings.Copy().Confocal, 0.01f - EmptySetSize / 500.0f);
    // Two more reports already pass zero; the rest show that the value stays there and does not
    // turn negative.
    for (int report = 0; report < 10; ++report) bindings.OnButton(Controller::LeftTrigger, 1.0, reach);
    EXPECT_EQ(CurrentSettings.Copy().Confocal, 0.0f);
    // The right trigger raises it, never beyond the scene's size.
    for (int report = 0; report < 600; ++report) bindings.OnButton(Controller::RightTrigger, 1.0, reach);
    // At the left trigger's step 500 reports would span the whole range, so 600 end on the upper
    // bound, which is met exactly.
    EXPECT_EQ(CurrentSettings.Copy().Confocal, EmptySetSize);
}

TEST_F(BindingsFixture, ATriggerBarelyPressedOrWithoutTheWindowingFormDoesNothing) {
    // A value well inside the range, so that a step in either direction would show.
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.Confocal = 1.0f; });
    bindings.OnButton(Controller::LeftTrigger, 0.05, reach);
    EXPECT_EQ(CurrentSettings.Copy().Confocal, 1.0f);
    reach.windowingFormExists = false;
    bindings.OnButton(Controller::LeftTrigger, 1.0, reach);
    EXPECT_EQ(CurrentSettings.Copy().Confocal, 1.0f);
}

TEST_F(BindingsFixture, BeforeASceneExistsOnlyTheSticksAct) {
    reach = GamePadReach{};
    // This action is supplied on purpose: the call map then stays empty because the scene is not
    // ready, and not because there was nothing to call.
    reach.nextScanSlice = [this] { ++calls["next slice"]; };
    Click(Controller::DpadUp);
    Click(Controller::A);
    bindings.OnButton(Controller::RightTrigger, 1.0, reach);
    bindings.OnStick(Controller::RightThumb, 1.0, 0.0);
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(settings.Enabled2D, CurrentDrawSettings{}.Enabled2D);
    EXPECT_EQ(settings.Confocal, CurrentDrawSettings{}.Confocal);
    // One full report pans by 2.5, which shows that the stick reaches the settings without a
    // scene.
    EXPECT_EQ(settings.Translate3D.x, 2.5);
}

TEST_F(BindingsFixture, TheLeftStickTurnsTheElevationUpToTheClamp) {
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.ClampRotationToggle = true; });
    // At 1.25 degrees a poll, 100 polls would turn 125 degrees, so the result rests on the clamp.
    // Pushing the stick to negative y raises the elevation.
    for (int poll = 0; poll < 100; ++poll) bindings.OnStick(Controller::LeftThumb, 0.0, -1.0);
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Rotate3D.y, 89.9);
}

TEST_F(BindingsFixture, WithoutTheClampTheElevationWrapsAndTurnsTheOtherWayUpsideDown) {
    CurrentSettings.Update([](CurrentDrawSettings& settings) {
        settings.ClampRotationToggle = false;
        settings.Rotate3D = {10.0, 270.0, 0.0};
    });
    bindings.OnStick(Controller::LeftThumb, 0.0, -1.0);
    // 270 + 1.25 is 271.25, which wraps to 271.25 - 360 = -88.75.
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Rotate3D.y, -88.75);
    // Upright now: right turns right.
    bindings.OnStick(Controller::LeftThumb, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Rotate3D.x, 11.25);
    // Upside down: right turns left.
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.Rotate3D = {10.0, 180.0, 0.0}; });
    bindings.OnStick(Controller::LeftThumb, 1.0, 0.0);
    // At an elevation of 180 the horizontal step changes sign: 10 - 1.25 instead of 10 + 1.25.
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Rotate3D.x, 8.75);
}

TEST_F(BindingsFixture, TheLeftStickIn2DPointsTheRotation) {
    Click(Controller::LeftThumb);
    // The angles agree with atan2(x, y) in degrees. The centred stick comes last, after -90, so it
    // has to bring the rotation back to 0 and not keep the last direction.
    const std::vector<std::tuple<double, double, double>> table = {
        {1.0, 0.0, 90.0}, {0.0, -1.0, 180.0}, {0.0, 1.0, 0.0}, {-1.0, 0.0, -90.0}, {0.0, 0.0, 0.0}};
    for (const auto& [x, y, degrees] : table) {
        bindings.OnStick(Controller::LeftThumb, x, y);
        EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Rotate2DDegrees, degrees) << x << ", " << y;
    }
    // In its 2D mode the left stick must leave the 3D turn alone.
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D, CurrentDrawSettings{}.Rotate3D);
}

TEST_F(BindingsFixture, TheRightStickPansTheViews) {
    // 500 polls at 2.5 would pan 1250 each way, so both axes stop at their limit of 1024.
    for (int poll = 0; poll < 500; ++poll) bindings.OnStick(Controller::RightThumb, 1.0, -1.0);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D.x, 1024.0);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D.y, -1024.0);
    Click(Controller::RightThumb);
    // The 2D pan is checked as a difference, so the test does not depend on its default.
    const glm::dvec2 before = CurrentSettings.Copy().Translate2D;
    bindings.OnStick(Controller::RightThumb, 0.4, 0.8);
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Translate2D.x, before.x + 1.0);
    // The 2D pan takes the same 2.5 a report (0.4 gives 1.0, 0.8 gives 2.0) but reverses y, unlike
    // the 3D pan above.
    EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Translate2D.y, before.y - 2.0);
}

// The pad's thread pans diagonally while this thread takes frame copies.
TEST_F(BindingsFixture, AFrameCopyNeverSeesHalfAPanPair) {
    std::atomic<bool> done{false};
    std::thread pad([&] {
        // Equal input on both axes keeps x and y equal after each complete change, so a copy where
        // they differ was taken between two separate writes. All polls together pan 20000 * 0.001
        // * 2.5 = 50, far below the limit, so the pair keeps moving to the end.
        for (int poll = 0; poll < 20000; ++poll) bindings.OnStick(Controller::RightThumb, 0.001, 0.001);
        done = true;
    });
    int copies = 0;
    while (!done) {
        const CurrentDrawSettings copy = CurrentSettings.Copy();
        ASSERT_EQ(copy.Translate3D.x, copy.Translate3D.y);
        ++copies;
    }
    pad.join();
    // Without a single copy taken during the pan, the comparison in the loop would have shown
    // nothing.
    EXPECT_GT(copies, 0);
    EXPECT_GT(CurrentSettings.Copy().Translate3D.x, 0.0);
}

}  // namespace
