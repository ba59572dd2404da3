// Building a mouse event from a raw one and the event before it: the type
// table (one button alone released or held, everything else a move), the
// changed flags, the deltas, the previous type and the drag flags.
#include <gtest/gtest.h>

#include <ostream>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/root/HeadControl.h"

namespace {

// The defaults mean that an empty initialiser stands for no button held, as in kNone.
struct Buttons {
    bool left = false, right = false, middle = false;
};

// One row of the table. The fields before and previousType describe the earlier event, now gives
// the buttons of the raw one, and the last three are the expected results.
struct BuildCase {
    const char* name;
    Buttons before;
    std::int32_t previousType;
    Buttons now;
    std::int32_t type;
    bool wasDrag;
    bool dragStart;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

// Leaves the type at its default. The test sets it by hand for the earlier event, because that
// type decides wasDrag.
MouseEventArgs WithButtons(double x, double y, Buttons b) {
    MouseEventArgs e(x, y, 0);
    e.leftButton = b.left;
    e.rightButton = b.right;
    e.middleButton = b.middle;
    return e;
}

class BuildMouseEvent : public ::testing::TestWithParam<BuildCase> {};

constexpr Buttons kNone{};
constexpr Buttons kLeft{true, false, false};
constexpr Buttons kRight{false, true, false};
constexpr Buttons kMiddle{false, false, true};
constexpr Buttons kLeftRight{true, true, false};

}  // namespace

TEST_P(BuildMouseEvent, TypeAndFlagsFollowTheButtons) {
    const BuildCase& c = GetParam();
    // The positions give a step of 13 - 10 = 3 across and 16 - 20 = -4 down, so one delta is
    // positive and the other negative, and swapped operands would be caught.
    MouseEventArgs previous = WithButtons(10, 20, c.before);
    previous.type = c.previousType;
    MouseEventArgs raw = WithButtons(13, 16, c.now);
    // A wheel value in the raw event must be copied through without changing the type, which here
    // follows the buttons alone.
    raw.wheel = -1;
    const MouseEventArgs e = HeadControl::BuildMouseEvent(raw, previous);

    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.previousType, c.previousType);
    EXPECT_EQ(e.wasDrag, c.wasDrag);
    EXPECT_EQ(e.dragStart, c.dragStart);
    // The changed flags are not in the table. They are worked out from the two button states, so a
    // new row needs no extra columns for them.
    EXPECT_EQ(e.leftChanged, c.before.left != c.now.left);
    EXPECT_EQ(e.rightChanged, c.before.right != c.now.right);
    EXPECT_EQ(e.middleChanged, c.before.middle != c.now.middle);
    EXPECT_EQ(e.leftButton, c.now.left);
    EXPECT_EQ(e.rightButton, c.now.right);
    EXPECT_EQ(e.middleButton, c.now.middle);
    EXPECT_EQ(e.x, 13);
    EXPECT_EQ(e.y, 16);
    EXPECT_EQ(e.dx, 3);
    EXPECT_EQ(e.dy, -4);
    EXPECT_EQ(e.wheel, -1);
    EXPECT_FALSE(e.consumed);
}

// A button held alone before gives a release if nothing is held now and a drag if it is still held
// alone. The rows with two buttons, or with a change from one to another, give a move. The flag
// wasDrag follows the previous type: it is set in the rows with 5, 6 or 7 and clear in those with
// 1 or 8. A drag with wasDrag clear is a start, so a right button held after type 8 gives
// RightDrag with dragStart true.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildMouseEvent,
    ::testing::Values(
        BuildCase{"LeftReleased", kLeft, 1, kNone, MouseEventType::LeftRelease, false, false},
        BuildCase{"RightReleased", kRight, 1, kNone, MouseEventType::RightRelease, false, false},
        BuildCase{"MiddleReleased", kMiddle, 1, kNone, MouseEventType::MiddleRelease, false, false},
        BuildCase{"LeftHeldStartsADrag", kLeft, 1, kLeft, MouseEventType::LeftDrag, false, true},
        BuildCase{"RightHeldStartsADrag", kRight, 1, kRight, MouseEventType::RightDrag, false, true},
        BuildCase{"MiddleHeldStartsADrag", kMiddle, 1, kMiddle, MouseEventType::MiddleDrag, false, true},
        BuildCase{"LeftDragGoesOn", kLeft, 5, kLeft, MouseEventType::LeftDrag, true, false},
        BuildCase{"ReleaseEndingALeftDrag", kLeft, 5, kNone, MouseEventType::LeftRelease, true, false},
        BuildCase{"ReleaseEndingAMiddleDrag", kMiddle, 7, kNone, MouseEventType::MiddleRelease, true, false},
        BuildCase{"RightAfterAWheelIsNoDrag", kRight, 8, kRight, MouseEventType::RightDrag, false, true},
        BuildCase{"NothingHeld", kNone, 1, kNone, MouseEventType::Move, false, false},
        BuildCase{"MoveAfterADragKeepsWasDrag", kNone, 6, kNone, MouseEventType::Move, true, false},
        BuildCase{"LeftPressed", kNone, 1, kLeft, MouseEventType::Move, false, false},
        BuildCase{"LeftReleasedWhileRightHeld", kLeftRight, 1, kRight, MouseEventType::Move, false, false},
        BuildCase{"TwoHeld", kLeftRight, 5, kLeftRight, MouseEventType::Move, true, false},
        BuildCase{"LeftPressedWhileRightHeld", kRight, 6, kLeftRight, MouseEventType::Move, true, false},
        BuildCase{"LeftToRightAtOnce", kLeft, 1, kRight, MouseEventType::Move, false, false}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST(MouseUnits, GuiUnitsAndWindowPixelsConvertBothWays) {
    // This test has no fixture, so it saves the global scale itself and puts it back at the end,
    // followed by a resize so that the sizes match again.
    const std::int32_t savedScale = GL::GuiScalePercent;
    GL::GuiScalePercent = 125;
    GL::ResizeWindow(1000, 800);
    MouseEventArgs pixels(400, 200, 7);
    pixels.wheel = 1;
    // At 125 percent, 400 becomes 500 and 200 becomes 250. Only the position is scaled: z and the
    // wheel value come through as they were.
    const MouseEventArgs units = HeadControl::ToGuiUnits(pixels);
    EXPECT_NEAR(units.x, 500, 1e-4);
    EXPECT_NEAR(units.y, 250, 1e-4);
    EXPECT_EQ(units.z, 7);
    EXPECT_EQ(units.wheel, 1);
    // Starts from the converted event, so the check covers the round trip. The small tolerance
    // allows for rounding in the scale factors.
    const MouseEventArgs back = HeadControl::ToWindowPixels(units);
    EXPECT_NEAR(back.x, 400, 1e-4);
    EXPECT_NEAR(back.y, 200, 1e-4);
    GL::GuiScalePercent = savedScale;
    GL::ResizeWindow(1000, 800);
}
