// The colour wheel: the conversion to and from hue, saturation and value,
// picks by click and drag, brightness and opacity, the marker's place, and
// the drawn wheel read back from the test window (rim colours by direction,
// counter-clockwise on screen).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "gui/controls/GuiColors.h"
#include "gui/root/MouseInput.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ColorKey.h"

using testsupport::Rgba;
using widgettest::Click;

namespace {

// Angles are written in degrees in the cases and turned into radians where cos and sin need them.
constexpr double Pi = 3.14159265358979;

::testing::AssertionResult Near(const Rgba& a, int r, int g, int b, int tolerance) {
    // The tolerance applies to each channel separately, bounds included; alpha is not compared.
    if (std::abs(a.r - r) <= tolerance && std::abs(a.g - g) <= tolerance && std::abs(a.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << ", " << int(a.g) << ", " << int(a.b)
                                         << ") instead of (" << r << ", " << g << ", " << b << ")";
}

// Top 10 and left 20 with sides of 200 put the centre at x = 120, y = 110 and the rim 100 away.
// The points in the tests below are worked out from these numbers.
std::shared_ptr<ColorKey> MakeKey() { return std::make_shared<ColorKey>("Key", 10, 20, 200, 200); }

// Everything the key fires, in order.
struct Recorder {
    // The slot captures this, so a Recorder has to stay where it was built and live until the
    // key's last change.
    explicit Recorder(const std::shared_ptr<ColorKey>& key) {
        key->colorChanged.connect([this](std::shared_ptr<ColorKey> sender, Color c) {
            senders.push_back(sender);
            colors.push_back(c);
        });
    }
    std::vector<std::shared_ptr<ColorKey>> senders;
    std::vector<Color> colors;
};

// Exercises the wheel at three levels: picks and setters called directly, the wheel drawn and read
// back, and a click sent through the real input queue. Direction from the centre gives the hue,
// distance gives the saturation, and brightness and opacity are set apart from the position.
// Screen y grows downwards while hue grows counter-clockwise, so the tests flip the sign of y
// where they compare the two.
class ColorWheel : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        // Takes out the wheel that the drawing test put in the root, before the base fixture is
        // torn down.
        root->ClearChildren();
        WidgetFixture::TearDown();
    }
};

}  // namespace

TEST(RgbToHsv, GivesHueSaturationAndValue) {
    struct Case {
        float r, g, b;
        float hue, saturation, value;
    };
    // Hue is 60 degrees per step between neighbouring pure colours: (1, 0.5, 0) lies half a step
    // past red at 30, and (1, 0, 0.5) half a step before it, which wraps to 330. Greys have no hue
    // and report 0; black also reports saturation 0 where a division by its value would fail.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},        {0, 1, 0, 120, 1, 1},     {0, 0, 1, 240, 1, 1},
        {1, 1, 0, 60, 1, 1},       {0, 1, 1, 180, 1, 1},     {1, 0, 1, 300, 1, 1},
        {1, 0.5f, 0, 30, 1, 1},    {1, 0, 0.5f, 330, 1, 1},  {0.5f, 0.25f, 0.25f, 0, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.r << ", " << c.g << ", " << c.b << ")");
        const HsvColor hsv = RgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.hue, c.hue, 1e-3);
        EXPECT_NEAR(hsv.saturation, c.saturation, 1e-5);
        EXPECT_NEAR(hsv.value, c.value, 1e-5);
    }
}

TEST_F(ColorWheel, SetColorThenGetColorGivesTheColourBack) {
    // The greys, black and white have no hue to keep, and the last two colours carry an alpha
    // below 255, so the round trip covers those as well.
    const Color cases[] = {ColorRed,   ColorGreen,     ColorBlue,     ColorYellow,    ColorCyan,
                           ColorPurple, ColorWhite,    ColorBlack,    ColorGrey,      ColorLightGrey,
                           ColorDarkGrey, Color(0, 0, 255, 128), Color(255, 255, 255, 0)};
    for (const Color& c : cases) {
        SCOPED_TRACE(c.ToHex());
        const auto key = MakeKey();
        Recorder fired(key);
        key->SetColor(c);
        // The hex forms are compared, so a mismatch prints as readable colours.
        EXPECT_EQ(key->GetColor().ToHex(), c.ToHex());
        EXPECT_TRUE(fired.colors.empty()) << "setting the colour fires nothing";
    }
}

TEST_F(ColorWheel, ANewWheelReportsOpaqueWhite) {
    const auto key = MakeKey();
    EXPECT_EQ(key->GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(key->GetRadius(), 100);
    // The radius is half the shorter side, rounded down: 81 / 2 gives 40, and the height of 300
    // plays no part.
    EXPECT_EQ(std::make_shared<ColorKey>("Narrow", 0, 0, 81, 300)->GetRadius(), 40);
}

TEST_F(ColorWheel, ClicksPickByDirectionAndDistanceAndAreConsumed) {
    struct Case {
        const char* what;
        double x, y;  // parent frame; the centre is at (120, 110)
        float brightness;
        Color expected;
        float saturation;
    };
    // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 127. The point (219, 209) is 99
    // right and 99 down, 140 from the centre, so the saturation stops at 1. Its direction is hue
    // 315, that is red 1 and blue 0.75, and 0.75 * 255 gives 191.
    const Case cases[] = {
        {"the centre is grey at the brightness", 120, 110, 0.5f, Color(127, 127, 127), 0.0f},
        {"the rim to the right is red", 220, 110, 1.0f, Color(255, 0, 0), 1.0f},
        {"up on screen is hue 90", 120, 10, 1.0f, Color(127, 255, 0), 1.0f},
        {"outside the disc the saturation clamps to 1", 219, 209, 1.0f, Color(255, 0, 191), 1.0f},
        {"half way right is pale red", 170, 110, 1.0f, Color(255, 127, 127), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto key = MakeKey();
        key->SetBrightness(c.brightness);
        // Connected after SetBrightness, which fires the signal itself and would spoil the count
        // of one below.
        Recorder fired(key);
        MouseEventArgs e = Click(c.x, c.y);
        key->OnLeftClick(e);
        EXPECT_TRUE(e.consumed);
        EXPECT_NEAR(key->GetSaturation(), c.saturation, 1e-4);
        ASSERT_EQ(fired.colors.size(), 1u);
        EXPECT_EQ(fired.colors[0].ToHex(), c.expected.ToHex());
        EXPECT_EQ(fired.senders[0], key);
    }
}

TEST_F(ColorWheel, AConsumedClickIsLeftAloneAndEveryDragPicks) {
    const auto key = MakeKey();
    // Disabled for the whole test: a consumed click must do nothing, while the drags that follow
    // must still pick.
    key->disabled = true;
    Recorder fired(key);
    MouseEventArgs consumed = Click(220, 110);
    consumed.consumed = true;
    key->OnLeftClick(consumed);
    EXPECT_TRUE(fired.colors.empty());
    // A new wheel is white, so saturation 0 means that the click at the rim was not taken.
    EXPECT_EQ(key->GetSaturation(), 0.0f);

    // The rim first and then half way in, so the second colour differs from the first and shows
    // that the drag was followed.
    for (const double x : {220.0, 170.0}) {
        MouseEventArgs drag = Click(x, 110, MouseEventType::LeftDrag);
        drag.leftButton = true;
        key->OnLeftDrag(drag);
        EXPECT_TRUE(drag.consumed);
    }
    ASSERT_EQ(fired.colors.size(), 2u) << "a disabled wheel still picks, on every drag event";
    EXPECT_EQ(fired.colors[1].ToHex(), Color(255, 127, 127).ToHex());
}

TEST_F(ColorWheel, BrightnessAndOpacityFireTheColour) {
    const auto key = MakeKey();
    key->SetColor(ColorRed);
    Recorder fired(key);
    key->SetBrightness(0.5f);
    key->SetOpacity(0.25f);
    ASSERT_EQ(fired.colors.size(), 2u);
    EXPECT_EQ(fired.colors[0].ToHex(), Color(127, 0, 0, 255).ToHex());
    // Brightness holds when the opacity changes: 127 is still there, and the alpha is 0.25 * 255 =
    // 63.75 cut to 63.
    EXPECT_EQ(fired.colors[1].ToHex(), Color(127, 0, 0, 63).ToHex());
    EXPECT_EQ(fired.senders[1], key);
}

TEST_F(ColorWheel, TheMarkerOfRedIsRightOfTheCentreAndOfGreenAt120DegreesCounterClockwise) {
    struct Case {
        Color color;
        double screenDegrees;  // counter-clockwise from the right, y up
    };
    for (const Case& c : {Case{ColorRed, 0}, Case{ColorGreen, 120}, Case{ColorBlue, 240}}) {
        SCOPED_TRACE(c.color.ToHex());
        const auto key = MakeKey();
        key->SetColor(c.color);
        // The marker's offset from the centre (y down), as drawn.
        const double dx = std::cos(key->GetAngle()) * key->GetSaturation();
        // These are fractions of the radius, and pure colours have saturation 1, so the marker
        // sits on the rim.
        const double dy = std::sin(key->GetAngle()) * key->GetSaturation();
        EXPECT_NEAR(dx, std::cos(c.screenDegrees * Pi / 180), 1e-4);
        // For green dy is about -0.866, above the centre on screen, and the flipped sign makes it
        // match sin 120.
        EXPECT_NEAR(-dy, std::sin(c.screenDegrees * Pi / 180), 1e-4);
    }
}

TEST_F(ColorWheel, TheDrawnRimIsRedAtZeroGreenAt120AndBlueAt240DegreesCounterClockwise) {
    const auto key = MakeKey();
    // Decides only where the marker goes, on the rim at 120 degrees; the colours of the wheel are
    // checked all the way round.
    key->SetColor(ColorGreen);
    root->AddChild(key);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    root->DrawGui();
    SaveWindowPng("color-wheel.png");
    // Just inside the rim, in the key's frame the centre is (100, 100).
    const auto rim = [](double degrees) {
        const double a = degrees * Pi / 180;
        // The wheel's left and top plus its radius give the centre, and y is subtracted because it
        // grows downwards. At 120 degrees the offsets are -47 and 81, so the pixel read is (73,
        // 29).
        return WindowPixel(20 + 100 + int(std::lround(std::cos(a) * 94)), 10 + 100 - int(std::lround(std::sin(a) * 94)));
    };
    // The fans blend from the rim colour to the grey centre: 94 % of the
    // way out, 6 % of white is mixed in.
    EXPECT_TRUE(Near(rim(0), 255, 15, 15, 5)) << "red at 0 degrees";
    EXPECT_TRUE(Near(rim(120), 15, 255, 15, 5)) << "green at 120 degrees";
    EXPECT_TRUE(Near(rim(240), 15, 15, 255, 5)) << "blue at 240 degrees";
    // The rim blends evenly from red to green, so half way each has 127.5 and not 255. With 6 % of
    // white mixed in that is 127.5 * 0.94 + 15.3, about 135.
    EXPECT_TRUE(Near(rim(60), 135, 135, 15, 5)) << "half red, half green at 60 degrees";
    EXPECT_TRUE(Near(rim(300), 135, 15, 135, 5)) << "half blue, half red at 300 degrees";
    EXPECT_TRUE(Near(WindowPixel(120, 110), 255, 255, 255, 5)) << "the centre is grey at full brightness";
    // The marker's cross on the rim at 120 degrees, over green.
    const int mx = 120 + int(std::lround(std::cos(2 * Pi / 3) * 100)) + 2;
    // The marker's centre is 50 left of and 87 above the wheel's, so with the 2 pixels added to x
    // the pixel read is (72, 23), on an arm of the cross.
    const int my = 110 - int(std::lround(std::sin(2 * Pi / 3) * 100));
    // The wide tolerance still tells the marker from the rim beneath it, whose red and blue are
    // only about 15.
    EXPECT_TRUE(Near(WindowPixel(mx, my), 255, 255, 255, 60)) << "the marker";
}

TEST_F(ColorWheel, ARealClickPicksOnTheInputThread) {
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->SetBounds(0, 0, 1000, 800);
    SetLockedDocument(doc);
    // The input thread is stopped while the document and the queue are prepared, so it handles
    // neither message early and the count read for the target stands still.
    MouseInputThread::StopAndJoin();
    // Forgets the last event of earlier input, so the press below is not judged against it.
    TheMouseInput().previous = MouseEventArgs();
    const auto key = MakeKey();
    doc->AddChild(key);
    // Guards the colours and the thread id, which the slot writes on the input thread and the test
    // reads on its own.
    std::mutex lock;
    std::vector<Color> colors;
    std::thread::id firedOn;
    key->colorChanged.connect([&](std::shared_ptr<ColorKey>, Color c) {
        std::lock_guard hold(lock);
        colors.push_back(c);
        firedOn = std::this_thread::get_id();
    });
    namespace mm = MouseMessage;
    // Two more than already processed: one for the press and one for the release queued below.
    const std::uint64_t target = TheMouseInput().Processed() + 2;
    HeadControl::QueueMouseMessage(mm::LeftDown, mm::LeftButton, mm::Position(220, 110));
    HeadControl::QueueMouseMessage(mm::LeftUp, 0, mm::Position(220, 110));
    MouseInputThread::Start();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
    MouseInputThread::StopAndJoin();
    std::lock_guard hold(lock);
    // At least one colour is asked for, not exactly one; only the last has to be the red of the
    // rim.
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors.back().ToHex(), Color(255, 0, 0).ToHex());
    // Shows that the slot ran on the input thread, so slots of this signal must guard what they
    // share with other threads.
    EXPECT_NE(firedOn, std::this_thread::get_id());
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "consumed by the wheel";
    // The key's slot refers to locals of this test, so the key is taken out of the document before
    // they go.
    doc->ClearChildren();
}
