// Sliders: binding and the position rules, clicks with the end-cap snap,
// the wheel, a disabled slider, and a zero range that must not turn into a
// NaN position.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Slider.h"

using widgettest::Click;

namespace {

// The shipped end caps are 18 units long along the track.
constexpr int EndCap = 18;

// The tests call the event handlers directly on sliders that are not in the root's tree, so no hit
// test or dispatch comes in between. Every valueChanged signal adds its value to fired, which
// shows both what was sent and how often.
class SliderTest : public widgettest::WidgetFixture {
protected:
    // Horizontal, 200 wide, at left 40.
    std::shared_ptr<Slider> Horizontal() {
        auto slider = std::make_shared<Slider>("Slider", 10, 40, 200, 16, true);
        // The handler captures the fixture and not the slider, so the slider does not keep itself
        // alive through its own signal.
        slider->valueChanged.connect([this](std::shared_ptr<Slider> s, float v) {
            EXPECT_EQ(s.get(), sender);
            fired.push_back(v);
        });
        // Set after connecting, which works because the handler reads it only when the signal
        // fires. A second Horizontal() in the same test would replace it, and a signal from the
        // first slider would then fail the check.
        sender = slider.get();
        return slider;
    }
    std::shared_ptr<Slider> Vertical() {
        auto slider = std::make_shared<Slider>("Slider", 10, 40, 16, 200, false);
        slider->valueChanged.connect([this](std::shared_ptr<Slider>, float v) { fired.push_back(v); });
        return slider;
    }
    // The coordinates lie outside the sliders; OnMouseWheel is called directly and acts on the
    // step alone. A positive step moves a vertical slider towards its start.
    static MouseEventArgs Wheel(double step) {
        MouseEventArgs e(0, 0, 0);
        e.type = MouseEventType::Wheel;
        e.wheel = step;
        return e;
    }

    // Used only for comparing addresses; the test holds the owning pointer.
    Slider* sender = nullptr;
    std::vector<float> fired;
};

// The handle's offset, which drawing converts to whole units.
class MeasuredSlider : public Slider {
public:
    using Slider::HandleOffset;
    using Slider::Slider;
};

// A bound value whose position no int offset can hold.
struct UnplaceableValue {
    const char* name;
    float value, minimum, maximum;
    bool beyondTheEnd;  // else before the start
    // GoogleTest finds this overload by argument lookup and prints the case's name instead of the
    // bytes of the struct.
    friend void PrintTo(const UnplaceableValue& c, std::ostream* os) { *os << c.name; }
};

}  // namespace

TEST_F(SliderTest, ANewSliderStandsInTheMiddle) {
    const auto slider = Horizontal();
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.5f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
}

TEST_F(SliderTest, ABoundSliderFollowsItsVariableAndAClickAtTheRightEndWritesTheMaximum) {
    float variable = 3.0f;
    const auto slider = Horizontal();
    // The variable's own value wins over the second argument: 3 gives (3 - 1) / (7 - 1) = 1/3,
    // where 2 would give 1/6, and the variable is not overwritten.
    slider->Bind(&variable, 2.0f, 1.0f, 7.0f);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.0f / 3.0f);

    // x = 239 is the last unit of the slider and within half an end cap of its right edge, so the
    // position becomes exactly 1 and the maximum is written.
    MouseEventArgs e = Click(40 + 200 - 1, 15);
    slider->OnLeftClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_FLOAT_EQ(variable, 7.0f);
    EXPECT_EQ(fired, (std::vector<float>{7.0f}));

    variable = 4.0f;
    // A change made directly to the variable is picked up by the update: (4 - 1) / 6 = 0.5.
    slider->OnUpdate();
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.5f);
    // Unbinding keeps the last position. GetValue now returns that position, not a value in the
    // range 1 to 7.
    slider->Bind(nullptr, 0, 1, 7);
    variable = 6.0f;
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f) << "unbound: the variable is left alone";
}

TEST_F(SliderTest, AClickWithinHalfAnEndCapSnapsToTheEnds) {
    const auto slider = Horizontal();
    struct Case {
        double x;
        float position;
    };
    // The handle's track runs from 49 to 231, which is 200 - 18 = 182 units.
    const int start = 40 + EndCap / 2, end = 40 + 200 - EndCap / 2;
    // 48.5 and 231.5 lie just outside the track and snap to the ends. The quarter point is 49 +
    // 182 / 4 = 94.5, and (94.5 - 49) / 182 gives 0.25 back.
    for (const Case c : {Case{double(start) - 0.5, 0.0f}, Case{double(end) + 0.5, 1.0f}, Case{double(start), 0.0f},
                         Case{start + (200 - EndCap) / 4.0, 0.25f}, Case{double(end), 1.0f}}) {
        MouseEventArgs e = Click(c.x, 15);
        slider->OnLeftClick(e);
        EXPECT_FLOAT_EQ(slider->GetPosition(), c.position) << "x " << c.x;
    }
}

TEST_F(SliderTest, AVerticalSliderMeasuresClicksAlongY) {
    const auto slider = Vertical();
    // The y is 10 + 9 + 136.5 = 155.5, three quarters along the 182-unit track. The x has no
    // influence on the position.
    MouseEventArgs e = Click(45, 10 + EndCap / 2 + (200 - EndCap) * 0.75);
    slider->OnLeftClick(e);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.75f);
}

TEST_F(SliderTest, EveryDragEventMovesTheHandleIncludingTheRelease) {
    const auto slider = Horizontal();
    MouseEventArgs held = Click(40 + EndCap / 2, 15, MouseEventType::LeftDrag);
    held.leftButton = true;
    slider->OnLeftDrag(held);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0f);
    // leftButton is not set here, as on a release, and x = 300 is past the slider's right edge at
    // 240. The event still moves the handle, to the end.
    MouseEventArgs released = Click(300, 15, MouseEventType::LeftDrag);
    slider->OnLeftDrag(released);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.0f);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(SliderTest, SetPositionClampsAndTurnsNaNIntoZeroWhileSetValueDoesNotClamp) {
    float variable = 0;
    const auto slider = Horizontal();
    slider->Bind(&variable, 0, 10, 20);
    // The flag controls only the signal. The variable is written either way: 1.5 is clamped to 1,
    // which is 20 in the range 10 to 20.
    slider->SetPosition(1.5f, false);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.0f);
    EXPECT_FLOAT_EQ(variable, 20.0f);
    // NaN compares false with everything, so a clamp made of comparisons alone can let it through.
    // It has to become 0, which writes the minimum.
    slider->SetPosition(std::numeric_limits<float>::quiet_NaN(), true);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(variable, 10.0f);
    EXPECT_EQ(fired, (std::vector<float>{10.0f}));

    // The position follows the unclamped value, (25 - 10) / 10 = 1.5, so code that reads
    // GetPosition cannot count on a result between 0 and 1.
    slider->SetValue(25.0f);
    EXPECT_FLOAT_EQ(variable, 25.0f);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 1.5f);
    EXPECT_EQ(fired.size(), 1u) << "SetValue fires nothing";
}

TEST_F(SliderTest, AnUnboundSliderWithARangeTakesValuesAsPositions) {
    const auto slider = Horizontal();
    slider->Bind(nullptr, 0, -45, 45);
    // The range is used on the way in but not on the way out: 0 becomes (0 + 45) / 90 = 0.5, and
    // GetValue then returns 0.5, not 0.
    slider->SetValue(0);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.5f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider->GetMinimum(), -45.0f);
}

TEST_F(SliderTest, AWheelStepMovesAVerticalSliderBySixteenthsAndFiresTwice) {
    const auto slider = Vertical();
    // Without the signal, so that fired holds only what the wheel causes. One step is 1/16 =
    // 0.0625, and 0.03 - 0.0625 is below zero, hence the clamp.
    slider->SetPosition(0.03f, false);
    MouseEventArgs up = Wheel(+1);
    slider->OnMouseWheel(up);
    EXPECT_TRUE(up.consumed);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0f) << "clamped at the start";
    EXPECT_EQ(fired, (std::vector<float>{0.0f, 0.0f}));
    MouseEventArgs down = Wheel(-1);
    slider->OnMouseWheel(down);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.0625f);
}

TEST_F(SliderTest, AWheelStepOnAHorizontalSliderOnlyFiresOnce) {
    const auto slider = Horizontal();
    slider->SetPosition(0.3f, false);
    MouseEventArgs e = Wheel(+1);
    slider->OnMouseWheel(e);
    EXPECT_TRUE(e.consumed);
    // The wheel leaves a horizontal handle where it is, yet the event is consumed and the
    // unchanged value is sent once.
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.3f);
    EXPECT_EQ(fired, (std::vector<float>{0.3f}));
}

TEST_F(SliderTest, ADisabledSliderIgnoresInputButFollowsItsVariable) {
    float variable = 2.0f;
    const auto slider = Horizontal();
    slider->Bind(&variable, 0, 0, 4);
    slider->Disable();
    MouseEventArgs click = Click(40 + 200 - 1, 15);
    slider->OnLeftClick(click);
    MouseEventArgs drag = Click(40, 15, MouseEventType::LeftDrag);
    slider->OnLeftDrag(drag);
    MouseEventArgs wheel = Wheel(+1);
    slider->OnMouseWheel(wheel);
    // Unconsumed, so a disabled slider does not keep these events from other controls.
    EXPECT_FALSE(click.consumed || drag.consumed || wheel.consumed);
    EXPECT_TRUE(fired.empty());
    EXPECT_FLOAT_EQ(variable, 2.0f);

    variable = 3.0f;
    slider->OnUpdate();
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.75f);
}

TEST_F(SliderTest, AZeroRangeGivesPositionZeroNeverNaN) {
    float variable = 5.0f;
    const auto slider = Horizontal();
    // The position would be (5 - 5) / (5 - 5), which is 0 / 0 and therefore NaN in floating point;
    // the slider has to give 0 instead.
    slider->Bind(&variable, 5, 5, 5);
    EXPECT_EQ(slider->GetPosition(), 0.0f);
    slider->OnUpdate();
    EXPECT_FALSE(std::isnan(slider->GetPosition()));
    EXPECT_EQ(slider->GetPosition(), 0.0f);
    slider->SetValue(5.0f);
    EXPECT_EQ(slider->GetPosition(), 0.0f);
    slider->SetPosition(0.7f, true);
    // 5 + 0.7 * 0 is 5, so any position maps back to the same value.
    EXPECT_FLOAT_EQ(variable, 5.0f) << "the only value of the range";
}

TEST_F(SliderTest, SetBoundsGivesTheLineHeightAcrossTheTrack) {
    const auto horizontal = Horizontal();
    // The 99 offered across the track is ignored; the line height takes its place. Only the size
    // along the track is taken from the caller.
    horizontal->SetBounds(1, 2, 300, 99);
    EXPECT_EQ(horizontal->GetWidth(), 300);
    EXPECT_EQ(horizontal->GetHeight(), LineHeight());
    const auto vertical = Vertical();
    vertical->SetBounds(1, 2, 99, 300);
    EXPECT_EQ(vertical->GetWidth(), LineHeight());
    EXPECT_EQ(vertical->GetHeight(), 300);
}

class SliderUnplaceableValues : public SliderTest, public ::testing::WithParamInterface<UnplaceableValue> {};

// The track is 200 - 18 = 182 units: a handle beyond it stays within one
// track length of its end, drawn from a whole offset of the right side.
TEST_P(SliderUnplaceableValues, KeepTheHandleWithinOneTrackLengthOfTheTrack) {
    const UnplaceableValue& c = GetParam();
    float variable = c.value;
    const auto slider = std::make_shared<MeasuredSlider>("Slider", 10, 40, 200, 16, true);
    slider->Bind(&variable, 0, c.minimum, c.maximum);
    slider->OnUpdate();
    // Converting a float that is infinite or beyond the range of int to an int is undefined in
    // C++, so the offset has to be limited before it is converted.
    const int offset = slider->HandleOffset();
    // One track length on either side of the track: -182 before its start, and 182 + 182 = 364
    // past its end.
    EXPECT_GE(offset, -182);
    EXPECT_LE(offset, 2 * 182);
    if (c.beyondTheEnd)
        EXPECT_GE(offset, 182) << "at or past the track's end";
    else
        EXPECT_LE(offset, 0) << "at or before the track's start";
    // Exact equality also holds for the infinite cases, since an infinity equals itself.
    EXPECT_EQ(variable, c.value) << "drawing leaves the variable alone";
}

constexpr float Infinity = std::numeric_limits<float>::infinity();
// The cases reach the limit in different ways: the value is infinite from the start, or 3e38 /
// 1e-10 overflows float during the division, or 1e30 stays finite but is far too large for an int.
// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, SliderUnplaceableValues,
    ::testing::Values(UnplaceableValue{"PlusInfinity", Infinity, 0, 1, true},
                      UnplaceableValue{"MinusInfinity", -Infinity, 0, 1, false},
                      UnplaceableValue{"OverflowingTheRange", 3e38f, 0, 1e-10f, true},
                      UnplaceableValue{"NegativeOverflowingTheRange", -3e38f, 0, 1e-10f, false},
                      UnplaceableValue{"FiniteFarBeyond", 1e30f, 0, 1, true}),
    [](const ::testing::TestParamInfo<UnplaceableValue>& info) { return std::string(info.param.name); });
