// Mouse events delivered by the root: which control each one reaches (a
// modal control, an open menu, a drag's origin, the current control for a
// middle release, the background for misses), the conversion to GUI units,
// the enter and leave notifications and the bubbling up the ancestors.
#include <gtest/gtest.h>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"

using guitest::Make;
using guitest::RecordingControl;
using Calls = std::vector<std::string>;

namespace {

// Takes every event it handles, so it does not bubble further.
class Consuming : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // Recording comes first, so the click still shows in Handlers(). The consumed flag set
    // afterwards is what keeps the click from the parent.
    void OnLeftClick(MouseEventArgs& e) override {
        RecordingControl::OnLeftClick(e);
        e.consumed = true;
    }
};

// Records every event that reaches it, whether or not a handler takes it.
class Receiver : public RecordingControl {
public:
    using RecordingControl::RecordingControl;
    // Stores a copy before the base handles the event, so received shows the event as it arrived,
    // with its position and flags not yet touched by a handler.
    void OnMouseEvent(MouseEventArgs& e) override {
        received.push_back(e);
        RecordingControl::OnMouseEvent(e);
    }
    std::vector<MouseEventArgs> received;
};

// Sets up a root with two children and a background on a window of 1000 x 800 at 100 percent,
// where one pixel is one GUI unit. Tests send events straight to the root and read back what the
// recording controls logged. The scale, the locked document, the open-menu source and the control
// under the mouse are global, so TearDown has to put them back for the next test.
class RootMouse : public ::testing::Test {
protected:
    void SetUp() override {
        savedScale_ = GL::GuiScalePercent;
        UseScale(100);
        SetLockedDocument(doc);
        // The background is no child of the root and has no size, so it needs alwaysHit to count
        // as hit at any point.
        doc->backgroundControl.Set(background);
        background->alwaysHit = true;
    }

    void TearDown() override {
        // The source set by the menu test holds a shared pointer to its menu. Clearing it stops
        // later tests from routing their events to that menu.
        HeadControl::SetOpenMenuSource(nullptr);
        SetLockedDocument(nullptr);
        Control::SetMouseOver(nullptr);
        GL::GuiScalePercent = savedScale_;
        GL::ResizeWindow(1000, 800);
    }

    static void UseScale(int percent) {
        // The percent is set before the resize, because the resize works out the GUI sizes from
        // it. Set afterwards, it would leave the old sizes in use.
        GL::GuiScalePercent = percent;
        GL::ResizeWindow(1000, 800);
    }

    // Sends an event of the type at window pixel (x, y).
    MouseEventArgs Send(std::int32_t type, double x, double y, bool wasDrag = false) {
        MouseEventArgs e(x, y, 0);
        e.type = type;
        e.wasDrag = wasDrag;
        // A release reports its button as already up, so of the types sent here a left drag is the
        // one that carries a held left button.
        e.leftButton = type == MouseEventType::LeftDrag;
        // The root works on this local event by reference, so the copy returned to the test shows
        // whether a handler consumed it.
        doc->OnMouseEvent(e);
        return e;
    }

    // Must stay declared before left and right: members are initialised in order of declaration,
    // and both take doc as their parent.
    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
    std::shared_ptr<RecordingControl> background = Make("Background", 0, 0, 0, 0);
    // The numbers are top, left, width and height. Left covers x 100 to 200 and y 100 to 200,
    // Right covers x 400 to 500 at the same height, and the gap between them belongs to neither.
    std::shared_ptr<RecordingControl> left = Make("Left", 100, 100, 100, 100, doc);
    std::shared_ptr<RecordingControl> right = Make("Right", 100, 400, 100, 100, doc);

private:
    std::int32_t savedScale_ = 100;
};

}  // namespace

TEST_F(RootMouse, ClickOnAControlReachesItAndBubblesToItsAncestors) {
    // Placed relative to Left, so it covers 110 to 130 in the window both ways, and the click at
    // (115, 115) lies inside it.
    auto button = Make("Button", 10, 10, 20, 20, left);
    Send(MouseEventType::LeftRelease, 115, 115);
    EXPECT_EQ(button->Handlers(), (Calls{"Enter", "Enter", "LeftClick"}));
    EXPECT_EQ(left->Handlers(), (Calls{"LeftClick"}));
    // Stops the test here if calls are missing, since the next check indexes the third one.
    ASSERT_EQ(button->calls.size(), 3u);
    // Window x 115 less Left's 100 gives 15. In the button's own frame it would be 5.
    EXPECT_EQ(button->calls[2].event.x, 15) << "the button gets the event in its parent's frame";
    EXPECT_TRUE(doc->handlers.empty());
    EXPECT_EQ(background->Handlers(), (Calls{"Leave"})) << "nothing was under the mouse before";
}

// The same layout and click as in the bubbling test, but the button takes the event, so Left's log
// stays empty.
TEST_F(RootMouse, ConsumedEventStopsBubbling) {
    auto button = std::make_shared<Consuming>("Button", 10, 10, 20, 20);
    left->AddChild(button);
    const MouseEventArgs e = Send(MouseEventType::LeftRelease, 115, 115);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(button->Handlers(), (Calls{"Enter", "Enter", "LeftClick"}));
    EXPECT_TRUE(left->Handlers().empty());
}

TEST_F(RootMouse, MissGoesToTheBackgroundNeverToTheRoot) {
    Send(MouseEventType::LeftRelease, 700, 700);
    // The second miss adds no Enter or Leave, because the root is already the control under the
    // mouse after the first.
    Send(MouseEventType::Wheel, 700, 700);
    EXPECT_EQ(background->Handlers(), (Calls{"Leave", "LeftClick", "Wheel"}));
    EXPECT_TRUE(doc->handlers.empty());
    EXPECT_EQ(Control::GetMouseOver(), doc) << "a miss ends at the root, which hits everywhere";
}

TEST_F(RootMouse, MissWithoutBackgroundIsDropped) {
    doc->backgroundControl.Set(nullptr);
    const MouseEventArgs e = Send(MouseEventType::LeftRelease, 700, 700);
    EXPECT_FALSE(e.consumed);
    EXPECT_TRUE(doc->handlers.empty());
}

// Prompt covers x 300 to 500 and y 300 to 400, so the first click lies well outside it yet is
// delivered to it, with its position unchanged. OK, a child of Prompt, covers x 380 to 420 and y
// 360 to 380, which shows that controls inside the modal one are still found by position.
TEST_F(RootMouse, ModalControlCapturesEveryClickOutsideToItself) {
    auto prompt = std::make_shared<Receiver>("Prompt", 300, 300, 200, 100);
    doc->AddChild(prompt);
    auto ok = Make("OK", 60, 80, 40, 20, prompt);
    doc->modalControl.Set(prompt);

    Send(MouseEventType::LeftRelease, 150, 150);  // over Left
    EXPECT_TRUE(left->Handlers().empty());
    ASSERT_EQ(prompt->received.size(), 1u);
    EXPECT_EQ(prompt->received[0].x, 150);
    EXPECT_EQ(Control::GetMouseOver(), prompt);

    Send(MouseEventType::LeftRelease, 390, 370);  // on OK
    EXPECT_EQ(ok->Handlers(), (Calls{"Enter", "Enter", "LeftClick"}));
    EXPECT_EQ(background->Handlers(), (Calls{"Leave"}));
}

TEST_F(RootMouse, OpenMenuRoutesEventsToItsItemsOrItself) {
    // A menu is drawn over the tree but is no child of it.
    auto menu = std::make_shared<Receiver>("Menu", 50, 50, 100, 200);
    auto item = Make("Item", 20, 0, 100, 20, menu);
    // The menu covers x 50 to 150 and y 50 to 250 and overlaps Left. Its item covers y 70 to 90,
    // so the click at (100, 80) must reach the item although Left is not yet reached at that
    // height.
    HeadControl::SetOpenMenuSource([menu] { return menu; });

    Send(MouseEventType::LeftRelease, 460, 160);  // over Right, outside the menu
    EXPECT_TRUE(right->Handlers().empty());
    EXPECT_EQ(menu->received.size(), 1u);
    EXPECT_EQ(Control::GetMouseOver(), menu);

    Send(MouseEventType::LeftRelease, 100, 80);  // on the item
    EXPECT_EQ(item->Handlers(), (Calls{"Enter", "Enter", "LeftClick"}));
    // Window y 80 less the menu's top of 50 gives 30. The item's own top of 20 is not taken off.
    EXPECT_EQ(item->calls.back().event.y, 30) << "in the menu's frame";
}

TEST_F(RootMouse, DragAndItsEndingReleaseStayWithTheirOrigin) {
    // Makes Left the current control. The drags that follow go to the current control and not to
    // the one under the pointer, so without this move they would have no origin.
    Send(MouseEventType::Move, 150, 150);
    Send(MouseEventType::LeftDrag, 300, 150);
    Send(MouseEventType::LeftDrag, 450, 150);  // over Right now
    // The last argument marks the release as the end of a drag. That keeps it with Left, and since
    // the point is outside Left no LeftClick is logged, nor does Right get an Enter.
    Send(MouseEventType::LeftRelease, 450, 150, true);
    EXPECT_EQ(left->Handlers(), (Calls{"Enter", "Enter", "Move", "LeftDrag", "LeftDrag"}))
        << "a release outside the control is no click of it";
    EXPECT_TRUE(right->Handlers().empty());
    EXPECT_EQ(Control::GetMouseOver(), left);
}

// Calls the lookup directly with Left passed in as the current control, so no event is delivered
// and the global control under the mouse plays no part. The two left releases in the table differ
// in wasDrag alone: without it the position decides and Right is found, with it the current
// control is kept.
TEST_F(RootMouse, FindControlAtFollowsTheEventType) {
    struct Case {
        const char* name;
        std::int32_t type;
        bool wasDrag;
        std::shared_ptr<Control> expected;
    };
    // The point is over Right, the current control is Left.
    const Case cases[] = {
        {"move", MouseEventType::Move, false, right},
        {"left release", MouseEventType::LeftRelease, false, right},
        {"right release", MouseEventType::RightRelease, false, right},
        {"wheel", MouseEventType::Wheel, false, right},
        {"middle release", MouseEventType::MiddleRelease, false, left},
        {"left drag", MouseEventType::LeftDrag, false, left},
        {"right drag", MouseEventType::RightDrag, false, left},
        {"middle drag", MouseEventType::MiddleDrag, false, left},
        {"release ending a drag", MouseEventType::LeftRelease, true, left},
    };
    for (const Case& c : cases) {
        MouseEventArgs e(450, 150, 0);
        e.type = c.type;
        e.wasDrag = c.wasDrag;
        EXPECT_EQ(doc->FindControlAt(left, e), c.expected) << c.name;
    }
}

TEST_F(RootMouse, MiddleReleaseGoesToTheCurrentControl) {
    Send(MouseEventType::Move, 150, 150);
    // Left ends at y 200, so a lookup by position would find nothing at y 450 and move the current
    // control to the root.
    Send(MouseEventType::MiddleRelease, 150, 450);  // below Left, over nothing
    EXPECT_EQ(Control::GetMouseOver(), left);
    EXPECT_EQ(background->Handlers(), (Calls{"Leave"})) << "the miss is no miss: it belongs to Left";
}

TEST_F(RootMouse, EnterAndLeaveAreEachNotifiedTwicePerChange) {
    Send(MouseEventType::Move, 150, 150);
    Send(MouseEventType::Move, 450, 150);
    EXPECT_EQ(left->Handlers(), (Calls{"Enter", "Enter", "Move", "Leave", "Leave"}));
    EXPECT_EQ(right->Handlers(), (Calls{"Enter", "Enter", "Move"}));
    // Still inside Right, so the control under the mouse stays the same and just the Move is
    // added.
    Send(MouseEventType::Move, 460, 160);
    EXPECT_EQ(right->Handlers(), (Calls{"Enter", "Enter", "Move", "Move"})) << "no change, no notice";
}

TEST_F(RootMouse, LeavingTheBackgroundNotifiesIt) {
    Send(MouseEventType::Move, 150, 150);
    EXPECT_EQ(background->Handlers(), (Calls{"Leave"})) << "nothing was under the mouse before";
}

TEST_F(RootMouse, EventsAreConvertedToGuiUnitsAtTheGuiScale) {
    UseScale(125);  // 1250 x 1000 units in a 1000 x 800 window
    // At 125 percent, pixel 400 becomes 400 x 1.25 = 500 units, the middle of Target, which covers
    // 495 to 505. Decoy covers 395 to 405 and would take the click if the pixels were used as they
    // are.
    auto target = Make("Target", 495, 495, 10, 10, doc);
    auto decoy = Make("Decoy", 395, 395, 10, 10, doc);
    Send(MouseEventType::LeftRelease, 400, 400);
    ASSERT_FALSE(target->calls.empty());
    // The scale factors are single precision.
    EXPECT_NEAR(target->calls.back().event.x, 500, 1e-4);
    EXPECT_NEAR(target->calls.back().event.y, 500, 1e-4);
    // The globally readable mouse event is in GUI units as well, not in window pixels.
    EXPECT_NEAR(GetCurrentMouseEvent().x, 500, 1e-4);
    EXPECT_TRUE(decoy->Handlers().empty()) << "pixel (400, 400) is not GUI (400, 400)";
}

TEST_F(RootMouse, AfterMouseEventOfTheRootDoesNothing) {
    // The event is passed in directly, so an unchanged x and an empty handler log show that the
    // root's version has no effect of its own.
    MouseEventArgs e(1, 2, 0);
    doc->AfterMouseEvent(e);
    EXPECT_EQ(e.x, 1);
    EXPECT_TRUE(doc->handlers.empty());
}
