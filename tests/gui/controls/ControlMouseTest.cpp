// Mouse events reaching a control: which handler each event type calls for
// an enabled and a disabled control, drags ended by their release, and the
// mouse-over control's enter and leave.
#include <gtest/gtest.h>

#include <ostream>

#include "foundation/time/Clock.h"
#include "gui/controls/TreeState.h"
#include "gui/support/RecordingControl.h"

using guitest::Make;
using guitest::RecordingControl;

namespace {

// One row of the dispatch table: the event's type and wasDrag go in, and the lists are compared
// with everything Handlers() returns, so an extra call fails as much as a missing one.
struct DispatchCase {
    const char* name;
    std::int32_t type;
    bool wasDrag;
    std::vector<std::string> enabled;   // handlers of an enabled control
    std::vector<std::string> disabled;  // handlers of a disabled one
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class MouseDispatch : public guitest::WithDocument<::testing::TestWithParam<DispatchCase>> {
protected:
    // An event at (x, y) of the given type; inside the control by default.
    static MouseEventArgs Event(std::int32_t type, bool wasDrag, double x = 15, double y = 15) {
        // The control covers 10 to 29 both ways, so the default (15, 15) hits it.
        MouseEventArgs e(x, y, 0);
        e.type = type;
        e.wasDrag = wasDrag;
        return e;
    }

    std::shared_ptr<RecordingControl> control = Make("Control", 10, 10, 20, 20, doc);
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_P(MouseDispatch, EnabledControlCallsTheHandlerOfTheType) {
    MouseEventArgs e = Event(GetParam().type, GetParam().wasDrag);
    control->OnMouseEvent(e);
    EXPECT_EQ(control->Handlers(), GetParam().enabled);
}

TEST_P(MouseDispatch, DisabledControlTakesOnlyRightClicksAndRightDrags) {
    control->Disable();
    MouseEventArgs e = Event(GetParam().type, GetParam().wasDrag);
    control->OnMouseEvent(e);
    EXPECT_EQ(control->Handlers(), GetParam().disabled);
}

// For an enabled control wasDrag turns a release from a click into the drag handler; a disabled
// one gets RightClick for a right release either way. Types 0 and 9, just outside the handled 1 to
// 8, call nothing. The names become parts of test names, so each has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, MouseDispatch,
    ::testing::Values(DispatchCase{"None", 0, false, {}, {}},
                      DispatchCase{"Move", 1, false, {"Move"}, {}},
                      DispatchCase{"LeftRelease", 2, false, {"LeftClick"}, {}},
                      DispatchCase{"LeftReleaseEndingADrag", 2, true, {"LeftDrag"}, {}},
                      DispatchCase{"RightRelease", 3, false, {"RightClick"}, {"RightClick"}},
                      DispatchCase{"RightReleaseEndingADrag", 3, true, {"RightDrag"}, {"RightClick"}},
                      DispatchCase{"MiddleRelease", 4, false, {"MiddleClick"}, {}},
                      DispatchCase{"MiddleReleaseEndingADrag", 4, true, {"MiddleDrag"}, {}},
                      DispatchCase{"LeftDrag", 5, false, {"LeftDrag"}, {}},
                      DispatchCase{"RightDrag", 6, false, {"RightDrag"}, {"RightDrag"}},
                      DispatchCase{"MiddleDrag", 7, false, {"MiddleDrag"}, {}},
                      DispatchCase{"Wheel", 8, false, {"Wheel"}, {}},
                      DispatchCase{"UnknownType", 9, false, {}, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

namespace {

class MouseEvents : public guitest::WithDocument<> {
protected:
    static MouseEventArgs Event(std::int32_t type, double x, double y) {
        MouseEventArgs e(x, y, 0);
        e.type = type;
        return e;
    }

    std::shared_ptr<RecordingControl> control = Make("Control", 10, 10, 20, 20, doc);
};

}  // namespace

// While the mouse is over the control, a drag that leaves it still reaches
// it; the release outside ends nothing, since releases need a hit.
TEST_F(MouseEvents, ControlUnderTheMouseKeepsGettingDragsButNotReleasesOutside) {
    MouseEventArgs outsideDrag = Event(MouseEventType::LeftDrag, 90, 90);
    control->OnMouseEvent(outsideDrag);
    EXPECT_TRUE(control->calls.empty()) << "neither under the mouse nor hit";

    Control::SetMouseOver(control);
    // Becoming the mouse-over control calls Enter, which is wiped here so that only the drag and
    // the release count.
    control->calls.clear();
    control->OnMouseEvent(outsideDrag);
    MouseEventArgs outsideRelease = Event(MouseEventType::LeftRelease, 90, 90);
    // With wasDrag set, an accepted release would be recorded as a second LeftDrag; the single one
    // expected shows it was not.
    outsideRelease.wasDrag = true;
    control->OnMouseEvent(outsideRelease);
    EXPECT_EQ(control->Handlers(), Calls{"LeftDrag"});
}

TEST_F(MouseEvents, ConsumedAndHiddenControlsGetNothing) {
    MouseEventArgs consumed = Event(MouseEventType::LeftRelease, 15, 15);
    consumed.consumed = true;
    control->OnMouseEvent(consumed);
    control->Hide();
    // Even the mouse-over control gets nothing while hidden, though the click at (15, 15) lies
    // inside its rectangle.
    Control::SetMouseOver(control);
    control->calls.clear();
    MouseEventArgs click = Event(MouseEventType::LeftRelease, 15, 15);
    control->OnMouseEvent(click);
    EXPECT_TRUE(control->calls.empty());
}

TEST_F(MouseEvents, FirstEventOfADragIsKeptAsTheDragStart) {
    MouseEventArgs start = Event(MouseEventType::LeftDrag, 12, 13);
    // Only the event carrying this flag is kept: the next one leaves it false, so (12, 13) is
    // still there after the drag has moved to (20, 25).
    start.dragStart = true;
    control->OnMouseEvent(start);
    MouseEventArgs next = Event(MouseEventType::LeftDrag, 20, 25);
    control->OnMouseEvent(next);
    EXPECT_EQ(control->dragStartEvent.x, 12);
    EXPECT_EQ(control->dragStartEvent.y, 13);
    EXPECT_TRUE(control->dragStartEvent.dragStart);
}

TEST_F(MouseEvents, MoveDoesNotReorder) {
    // Added second and so behind Control; it covers 0 to 4, so (2, 2) hits it alone. A move leaves
    // it there, and the wheel event brings it to the front of the list.
    auto other = Make("Other", 0, 0, 5, 5, doc);
    MouseEventArgs move = Event(MouseEventType::Move, 2, 2);
    other->OnMouseEvent(move);
    EXPECT_EQ(guitest::Names(doc->CopyChildren()), (std::vector<std::string>{"Control", "Other"}));
    MouseEventArgs wheel = Event(MouseEventType::Wheel, 2, 2);
    other->OnMouseEvent(wheel);
    EXPECT_EQ(guitest::Names(doc->CopyChildren()), (std::vector<std::string>{"Other", "Control"}));
}

TEST_F(MouseEvents, MouseOverChangeLeavesTheOldEntersTheNewAndStampsTheTime) {
    ManualClock clock(1000);
    // Made without a parent, so this pointer is its only lasting owner and the reset at the end
    // really destroys it.
    auto other = Make("Other", 0, 0, 5, 5);
    Control::SetMouseOver(control);
    EXPECT_EQ(GetHoverStartTime(), 1000);
    EXPECT_TRUE(control->IsMouseOver());

    // Time moves on before the repeated call, so a new stamp would read 1250 and give itself away.
    clock.Advance(250);
    Control::SetMouseOver(control);
    EXPECT_EQ(GetHoverStartTime(), 1000) << "the same control changes nothing";
    Control::SetMouseOver(other);
    EXPECT_EQ(GetHoverStartTime(), 1250);
    // One Enter although the control was set twice: the repeat calls no handler either.
    EXPECT_EQ(control->Handlers(), (Calls{"Enter", "Leave"}));
    EXPECT_EQ(other->Handlers(), Calls{"Enter"});
    EXPECT_FALSE(control->IsMouseOver());

    other.reset();
    EXPECT_EQ(Control::GetMouseOver(), nullptr) << "the mouse-over control is not kept alive";
}

TEST(CurrentMouseEvent, ReaderGetsTheWholeLastEvent) {
    MouseEventArgs e(3, 4, 0);
    e.type = MouseEventType::RightDrag;
    e.rightButton = true;
    SetCurrentMouseEvent(e);
    const MouseEventArgs read = GetCurrentMouseEvent();
    EXPECT_EQ(read.x, 3);
    EXPECT_EQ(read.y, 4);
    EXPECT_EQ(read.type, MouseEventType::RightDrag);
    EXPECT_TRUE(read.rightButton);
    // The current event is shared state that outlives this test, so a blank one is put back for
    // the tests that follow.
    SetCurrentMouseEvent(MouseEventArgs(0, 0, 0));
}
