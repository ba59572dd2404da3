// The game-pad reader over a scripted pad source: what each poll reports for
// buttons, triggers and sticks, pads that come and go, the polling thread's
// life; and the mapping of SDL's controller onto the XInput layout.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Controller.h"
#include "platform/input/SdlPadSource.h"
#include "platform/support/ScriptedPads.h"
#include "support/Waiting.h"

namespace {

using platformtest::ScriptedPads;

struct Report {
    unsigned code;
    double x;
    double y;  // buttons: 0
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& report, std::ostream* out) {
    *out << "(" << report.code << ": " << report.x << ", " << report.y << ")";
}

// What the reader's two signals carried, in order.
struct Recorder {
    std::mutex lock;
    std::vector<Report> buttons;
    std::vector<Report> sticks;

    explicit Recorder(Controller& controller) {
        controller.buttonSignal.connect([this](Controller::ControllerButton code, double value) {
            std::lock_guard<std::mutex> hold(lock);
            buttons.push_back({code, value, 0.0});
        });
        controller.stickSignal.connect([this](Controller::ControllerButton code, double x, double y) {
            std::lock_guard<std::mutex> hold(lock);
            sticks.push_back({code, x, y});
        });
    }
    void Clear() {
        buttons.clear();
        sticks.clear();
    }
};

struct ControllerFixture : ::testing::Test {
    std::shared_ptr<ScriptedPads> pads = std::make_shared<ScriptedPads>();
};

TEST_F(ControllerFixture, EachConnectedPadReportsItsSticksAtRestEveryPoll) {
    pads->Set(0, {});
    pads->Set(2, {});
    Controller controller(pads);
    EXPECT_TRUE(controller.IsConnected(0));
    EXPECT_FALSE(controller.IsConnected(1));
    Recorder recorded(controller);
    for (int poll = 0; poll < 3; ++poll) controller.Poll();
    EXPECT_TRUE(recorded.buttons.empty());
    ASSERT_EQ(recorded.sticks.size(), 12u);  // 3 polls x 2 pads x 2 sticks
    for (std::size_t at = 0; at < recorded.sticks.size(); ++at) {
        const Report expected{at % 2 == 0 ? unsigned(Controller::LeftThumb) : unsigned(Controller::RightThumb), 0, 0};
        EXPECT_EQ(recorded.sticks[at], expected) << at;
    }
}

struct StickCase {
    std::string name;
    std::int16_t x;
    std::int16_t y;
    double deadZone;
    double length;     // of the reported position
    double direction;  // radians, when the length is above 0
};

void PrintTo(const StickCase& stick, std::ostream* out) { *out << stick.name; }

class StickDeadZone : public ::testing::TestWithParam<StickCase> {};

TEST_P(StickDeadZone, RescalesTheRadiusBeyondTheDeadZoneAndKeepsTheDirection) {
    const StickCase stick = GetParam();
    const auto position = StickPosition(stick.x, stick.y, stick.deadZone);
    const double length = std::hypot(position[0], position[1]);
    EXPECT_NEAR(length, stick.length, 1e-4);
    if (stick.length > 0) {
        EXPECT_NEAR(std::atan2(position[1], position[0]), stick.direction, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sticks, StickDeadZone,
    ::testing::Values(StickCase{"AtRest", 0, 0, Controller::LeftDeadZone, 0, 0},
                      StickCase{"ExactlyAtTheLeftDeadZone", 7849, 0, Controller::LeftDeadZone, 0, 0},
                      StickCase{"ExactlyAtTheRightDeadZone", 0, -8689, Controller::RightDeadZone, 0, 0},
                      StickCase{"FullyRight", 32767, 0, Controller::LeftDeadZone, 1, 0},
                      StickCase{"FullyUp", 0, 32767, Controller::RightDeadZone, 1, M_PI / 2},
                      // Halfway between the dead zone and the rim is half the length.
                      StickCase{"HalfwayOutDownwards", 0, -std::int16_t((7849 + 32767) / 2), Controller::LeftDeadZone,
                                0.5, -M_PI / 2},
                      StickCase{"DiagonalKeepsItsDirection", 20000, 20000, Controller::LeftDeadZone,
                                (std::hypot(20000.0, 20000.0) / 32767 - Controller::LeftDeadZone) /
                                    (1 - Controller::LeftDeadZone),
                                M_PI / 4}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return info.param.name; });

TEST_F(ControllerFixture, ATriggerReportsItsChangesAndEveryPollWhileHeldBeyondThirty) {
    pads->Set(0, {});
    Controller controller(pads);
    Recorder recorded(controller);
    const auto pollWithTrigger = [&](std::uint8_t value) {
        PadState state;
        state.leftTrigger = value;
        pads->Set(0, state);
        controller.Poll();
    };
    pollWithTrigger(20);
    pollWithTrigger(20);
    pollWithTrigger(0);
    pollWithTrigger(0);
    EXPECT_EQ(recorded.buttons, (std::vector<Report>{{Controller::LeftTrigger, 20 / 255.0, 0},
                                                     {Controller::LeftTrigger, 0.0, 0}}));
    recorded.Clear();
    pollWithTrigger(200);
    pollWithTrigger(200);
    pollWithTrigger(200);
    EXPECT_EQ(recorded.buttons, std::vector<Report>(3, Report{Controller::LeftTrigger, 200 / 255.0, 0}));
}

TEST_F(ControllerFixture, AButtonReportsItsPressAndReleaseOnceEach) {
    pads->Set(1, {});
    Controller controller(pads);
    Recorder recorded(controller);
    PadState pressed;
    pressed.buttons = Controller::A | Controller::DpadUp;
    pads->Set(1, pressed);
    controller.Poll();
    controller.Poll();
    pads->Set(1, {});
    controller.Poll();
    controller.Poll();
    EXPECT_EQ(recorded.buttons, (std::vector<Report>{{Controller::DpadUp, 1, 0},
                                                     {Controller::A, 1, 0},
                                                     {Controller::DpadUp, 0, 0},
                                                     {Controller::A, 0, 0}}));
}

TEST_F(ControllerFixture, APadThatComesBackReportsWhatItHoldsAsPressed) {
    PadState held;
    held.buttons = Controller::B;
    pads->Set(0, held);
    Controller controller(pads);
    Recorder recorded(controller);
    controller.Poll();
    pads->Unplug(0);
    controller.Poll();
    EXPECT_FALSE(controller.IsConnected(0));
    pads->Set(0, held);
    controller.Poll();
    EXPECT_TRUE(controller.IsConnected(0));
    EXPECT_EQ(recorded.buttons, (std::vector<Report>{{Controller::B, 1, 0}, {Controller::B, 1, 0}}));
    // The unplugged poll reported no sticks.
    EXPECT_EQ(recorded.sticks.size(), 4u);
}

TEST_F(ControllerFixture, WithoutPadsThePollingThreadGoesOnAndReportsNothing) {
    auto controller = std::make_unique<Controller>(pads);
    Recorder recorded(*controller);
    controller->StartPolling();
    const int before = pads->Reads();
    // Three more polls of four pads each.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return pads->Reads() >= before + 12; }));
    controller.reset();  // stops and joins
    const int after = pads->Reads();
    std::this_thread::sleep_for(Controller::PollInterval * 3);
    EXPECT_EQ(pads->Reads(), after) << "the polling thread outlived its reader";
    EXPECT_TRUE(recorded.buttons.empty());
    EXPECT_TRUE(recorded.sticks.empty());
}

TEST_F(ControllerFixture, ThePollingThreadReportsAPressedButton) {
    pads->Set(3, {});
    Controller controller(pads);
    std::atomic<int> presses{0};
    controller.buttonSignal.connect([&](Controller::ControllerButton code, double value) {
        if (code == Controller::Y && value == 1.0) ++presses;
    });
    controller.StartPolling();
    PadState pressed;
    pressed.buttons = Controller::Y;
    pads->Set(3, pressed);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return presses.load() == 1; }));
}

TEST(SdlPadMapping, EachSdlButtonGivesItsXInputBit) {
    const std::vector<std::pair<int, unsigned>> table = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Controller::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Controller::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Controller::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Controller::DpadRight},
        {SDL_CONTROLLER_BUTTON_START, Controller::Start},
        {SDL_CONTROLLER_BUTTON_BACK, Controller::Back},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, Controller::LeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, Controller::RightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Controller::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Controller::RightShoulder},
        {SDL_CONTROLLER_BUTTON_A, Controller::A},
        {SDL_CONTROLLER_BUTTON_B, Controller::B},
        {SDL_CONTROLLER_BUTTON_X, Controller::X},
        {SDL_CONTROLLER_BUTTON_Y, Controller::Y},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    for (const auto& [sdl, bit] : table) EXPECT_EQ(XInputButtonBit(sdl), bit) << "SDL button " << sdl;
}

TEST(SdlPadMapping, TriggersSpanAByteAndYPointsUp) {
    EXPECT_EQ(XInputTriggerByte(0), 0);
    EXPECT_EQ(XInputTriggerByte(32767), 255);
    EXPECT_EQ(XInputTriggerByte(16384), 128);
    EXPECT_EQ(XInputStickY(32767), -32767);
    EXPECT_EQ(XInputStickY(-32768), 32767);
    EXPECT_EQ(XInputStickY(0), 0);
}

TEST(SdlPads, WithoutAPadNoneAnswers) {
    SdlPadSource source;
    PadState state;
    for (int pad = 0; pad < PadSource::MaximumPads; ++pad) EXPECT_FALSE(source.Read(pad, state)) << pad;
}

}  // namespace
