// Form at tree level: its width and close box, the frame zones and the
// cursor each shows, move and resize drags with the clamps that keep it in
// reach, the layout around a content, toggling back into reach, and its
// place among the root's children when shown or clicked.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/frames/Form.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/WidgetFixture.h"
#include "platform/input/Cursors.h"

using guitest::BoxOf;
using widgettest::Click;

namespace {

// The GUI is 1000 x 800 units; forms are children of the fixture's root.
class FormTest : public widgettest::WidgetFixture {
protected:
    // The GUI size and the mouse cursor belong to no form and outlast a test, so both are set here
    // rather than taken as the previous test left them.
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        platform::SetMouseCursor(0);
    }
    void TearDown() override {
        platform::SetMouseCursor(0);
        // Puts the real window size back, as later tests in the same process would otherwise go on
        // with 1000 x 800.
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }
    // Top comes before left. The form has no close box and is still hidden when returned, so a
    // test that depends on visibility has to show it itself.
    std::shared_ptr<Form> MakeForm(int top = 100, int left = 100, int width = 200, int height = 150) {
        auto form = std::make_shared<Form>("Form", top, left, width, height, false);
        root->AddChild(form);
        return form;
    }
    static MouseEventArgs Move(double x, double y) { return MouseEventArgs(x, y, 0); }
    // The point is where the pointer is after the step, and dx and dy are that step alone, not the
    // way since the press.
    static MouseEventArgs Drag(double x, double y, double dx, double dy) {
        MouseEventArgs e(x, y, 0);
        e.type = MouseEventType::LeftDrag;
        e.leftButton = true;
        e.dx = dx;
        e.dy = dy;
        return e;
    }
    // A move over the point, then drags by (dx, dy) `steps` times.
    static void DragFrom(Form& form, double x, double y, double dx, double dy, int steps) {
        MouseEventArgs move = Move(x, y);
        // The move comes first because it sets hoverArea, the zone under the pointer, just as it
        // would before a real press.
        form.OnMouseMove(move);
        for (int i = 0; i < steps; ++i) {
            // Position and delta advance together: the last of three steps of (7, 5) from (150,
            // 110) is at (171, 125).
            MouseEventArgs drag = Drag(x + dx * (i + 1), y + dy * (i + 1), dx, dy);
            form.OnLeftDrag(drag);
        }
    }
};

}  // namespace

TEST_F(FormTest, TheWidthIsRoundedUpToFourAndTheCloseBoxMovesWithTheFirstLayout) {
    const auto form = std::make_shared<Form>("Form", 0, 0, 198, 100, true);
    EXPECT_EQ(form->width, 200);
    EXPECT_TRUE(form->hidden) << "made hidden";
    ASSERT_TRUE(form->closeBox);
    // The box reads top, left, width, height. The constructor leaves the close box at 158, and the
    // first layout moves it to 154, which is 46 short of the right edge.
    EXPECT_EQ(BoxOf(*form->closeBox), (Box{0, 158, 36, 20}));
    EXPECT_EQ(form->closeBox->GetTooltip(), "Close the report window.");
    form->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(form->closeBox->left, 154);
    EXPECT_EQ(std::make_shared<Form>("Form", 0, 0, 200, 100, false)->width, 200);
    // Rounding goes upwards for negative widths too: -3 becomes 0, not -4.
    EXPECT_EQ(std::make_shared<Form>("Form", 0, 0, -3, 100, false)->width, 0);

    // The form was made hidden, so without showing it first the check after the click would pass
    // by itself.
    form->Show(false);
    MouseEventArgs click = Click(5, 5);
    form->closeBox->OnLeftClick(click);
    EXPECT_TRUE(form->hidden) << "the close box hides the form";
}

TEST_F(FormTest, TheZonesExcludeTheirBounds) {
    // The form spans x 100 to 300 and y 100 to 250. Bounds are compared strictly, so the title bar
    // is 100 < y < 124 and the right edge 290 < x < 300. The top edge, 100 < y < 110, lies within
    // the title bar, so a point there is in both zones.
    const auto form = MakeForm(100, 100, 200, 150);
    EXPECT_FALSE(form->HitTitleBar(Move(150, 100)));
    EXPECT_TRUE(form->HitTitleBar(Move(150, 101)));
    EXPECT_TRUE(form->HitTitleBar(Move(150, 123)));
    EXPECT_FALSE(form->HitTitleBar(Move(150, 124)));
    EXPECT_TRUE(form->HitTopEdge(Move(150, 109)));
    EXPECT_FALSE(form->HitTopEdge(Move(150, 110)));
    EXPECT_TRUE(form->HitLeftEdge(Move(101, 150)));
    EXPECT_FALSE(form->HitLeftEdge(Move(100, 150)));
    EXPECT_TRUE(form->HitRightEdge(Move(299, 150)));
    EXPECT_FALSE(form->HitRightEdge(Move(300, 150)));
    EXPECT_FALSE(form->HitRightEdge(Move(290, 150)));
    EXPECT_TRUE(form->HitBottomEdge(Move(150, 249)));
    EXPECT_FALSE(form->HitBottomEdge(Move(150, 250)));
}

struct CursorCase {
    const char* what;
    bool movable;
    double x, y;
    int cursor;
    // The Form::Area flags expected in hoverArea: a corner is two edges combined, the body is 0.
    std::int32_t area;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.what; }

class FormCursors : public FormTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(FormCursors, AMoveShowsTheFirstMatchingZonesCursor) {
    const auto form = MakeForm(100, 100, 200, 150);
    form->movableX = form->movableY = GetParam().movable;
    form->resizableTop = form->resizableLeft = form->resizableRight = form->resizableBottom = true;
    // No zone's case expects cursor 3, so the body case can tell a cursor left alone from one that
    // was set.
    platform::SetMouseCursor(3);
    MouseEventArgs e = Move(GetParam().x, GetParam().y);
    form->OnMouseMove(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(platform::GetMouseCursor(), GetParam().cursor);
    EXPECT_EQ(form->hoverArea, GetParam().area);
}

// (150, 105) is in the title bar and the top edge at once, and movable decides which one wins.
// (105, 245) is within 10 of the left and the bottom edge, so both flags are set.
INSTANTIATE_TEST_SUITE_P(
    Zones, FormCursors,
    ::testing::Values(CursorCase{"MoveWinsOverTop", true, 150, 105, 9, Form::AreaMove},
                      CursorCase{"TopWhenNotMovable", false, 150, 105, 8, Form::AreaTop},
                      CursorCase{"LeftBottom", true, 105, 245, 6, Form::AreaLeft | Form::AreaBottom},
                      CursorCase{"Left", true, 105, 150, 7, Form::AreaLeft},
                      CursorCase{"RightBottom", true, 295, 245, 5, Form::AreaRight | Form::AreaBottom},
                      CursorCase{"Right", true, 295, 150, 7, Form::AreaRight},
                      CursorCase{"Bottom", true, 150, 245, 8, Form::AreaBottom},
                      CursorCase{"BodyKeepsTheCursor", true, 150, 150, 3, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FormTest, ATitleBarDragMovesTheFormOnlyAlongItsMovableDirections) {
    const auto form = MakeForm(100, 100, 200, 150);
    DragFrom(*form, 150, 110, 7, 5, 3);
    EXPECT_EQ(form->left, 121);
    EXPECT_EQ(form->top, 115);
    // No release was sent, so the drag is still active after its last step.
    EXPECT_EQ(form->activeDrag, Form::AreaMove);

    form->movableY = false;
    // Twenty steps of 3 take left from 121 to 181, while the 800 units of downward movement are
    // dropped.
    DragFrom(*form, 160, 120, 3, 40, 20);
    EXPECT_EQ(form->top, 115) << "movableY clear never changes top";
    EXPECT_EQ(form->left, 181);
}

TEST_F(FormTest, DraggingTheTopEdgeOfAFixedFormKeepsItsBottom) {
    const auto form = MakeForm(100, 100, 200, 150);
    // While the form can be moved, the title bar takes this point, so moving is switched off to
    // reach the top edge.
    form->movableX = form->movableY = false;
    form->resizableTop = true;
    // Five steps of 4 lower the top by 20 and take the same 20 off the height, 150 to 130.
    DragFrom(*form, 150, 105, 0, 4, 5);
    EXPECT_EQ(form->top, 120);
    EXPECT_EQ(form->height, 130);
    EXPECT_EQ(form->top + form->height, 250);

    form->resizableRight = true;
    // Each step counts as 6, so 200 + 6 + 6 = 212. Rounding to the nearest would give 214, and
    // truncating the sum of 13.8 would give 213.
    DragFrom(*form, 295, 160, 6.9, 0, 2);
    EXPECT_EQ(form->width, 212) << "deltas truncated towards zero";
}

TEST_F(FormTest, DragsKeepTheFormWithinReachOfTheGui) {
    const auto form = MakeForm(100, 100, 200, 150);
    // The 2000 units asked for stop at 990, where 10 units of the form are still in the GUI. The
    // other side keeps 10 as well: -190 + 200 = 10.
    DragFrom(*form, 150, 110, 400, 0, 5);
    EXPECT_EQ(form->left, 1000 - 10);
    DragFrom(*form, 995, 110, -2000, -400, 1);
    EXPECT_EQ(form->left, 10 - 200);
    // The title bar zone ends 24 below the top, so at -12 half of it can still be grabbed; at the
    // bottom 12 units of the form stay in view.
    EXPECT_EQ(form->top, -12);
    DragFrom(*form, -150, -5, 0, 2000, 1);
    EXPECT_EQ(form->top, 800 - 12);
}

TEST_F(FormTest, AContentIsPlacedBelowTheTitleBarAndTheFormSizedAroundIt) {
    const auto form = MakeForm(0, 0, 100, 100);
    const auto content = guitest::Keeps(400, 300);
    form->content = content;
    form->SetBounds(0, 0, 100, 100);
    // The size passed in gives way to the content: 400 + 2 * 10 wide and 34 + 300 + 10 high.
    EXPECT_EQ(BoxOf(*form), (Box{0, 0, 420, 344}));
    EXPECT_EQ(BoxOf(*content), (Box{34, 10, 400, 300}));

    const auto huge = guitest::Keeps(1200, 900);
    form->content = huge;
    form->SetBounds(0, 0, 100, 100);
    EXPECT_EQ(BoxOf(*form), (Box{0, 0, 1220, 944})) << "a content beyond the GUI widens the form all the same";
}

TEST_F(FormTest, ToggleVisibleBringsTheFormBackIntoReach) {
    const auto high = MakeForm(-5, 100, 200, 150);
    high->ToggleVisible(false);
    EXPECT_FALSE(high->hidden);
    // Just the direction out of reach is reset, and to 0 rather than to the nearest position in
    // reach.
    EXPECT_EQ(high->top, 0);
    EXPECT_EQ(high->left, 100);
    const auto leftOut = MakeForm(100, -150, 200, 150);
    // Shown first so that the toggle hides it: the position is corrected in that direction as
    // well.
    leftOut->Show(false);
    leftOut->ToggleVisible(false);
    EXPECT_TRUE(leftOut->hidden);
    EXPECT_EQ(leftOut->left, 0) << "the centre at -50 lay outside, also when hiding";
    const auto low = MakeForm(790, 100, 200, 150);
    low->ToggleVisible(false);
    EXPECT_EQ(low->top, 0);
    // The last positions left alone: 789 is one above the 790 that was reset, and with left at -99
    // the centre is at 1, just inside.
    const auto inside = MakeForm(789, -99, 200, 150);
    inside->ToggleVisible(false);
    EXPECT_EQ(inside->top, 789);
    EXPECT_EQ(inside->left, -99);
}

TEST_F(FormTest, AClickedFormComesToTheFrontButStaysBelowAHigherZOrder) {
    const auto progress = MakeForm();
    progress->zOrder = 1;
    const auto a = MakeForm(), b = MakeForm();
    // zOrder is set after the form was added, so the children are sorted to bring it into effect.
    // Index 0 is the front.
    root->SortChildren(Control::CompareZOrder);
    // Gives the click a focus to clear; with none set the check below would prove nothing.
    Control::SetFocused(a);
    MouseEventArgs click = Click(150, 150);
    b->OnLeftClick(click);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(Control::GetFocused(), nullptr) << "a click on a form clears the keyboard focus";
    const auto children = root->CopyChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], progress);
    EXPECT_EQ(children[1], b);
    EXPECT_EQ(children[2], a);

    // Show(true) raises a form as a click does: a passes b, but not the higher zOrder.
    a->Show(true);
    EXPECT_EQ(root->CopyChildren()[0], progress);
    EXPECT_EQ(root->CopyChildren()[1], a);
}

TEST_F(FormTest, TheFormIsHitOverAChildOutsideItsRectangle) {
    const auto form = MakeForm(100, 100, 200, 150);
    // The child starts at 160, below the form's height of 150. On the root it covers x 110 to 130
    // and y 260 to 280, so (115, 265) hits it while (150, 275) misses both.
    form->AddChild(std::make_shared<Control>("Outside", 160, 10, 20, 20));
    EXPECT_TRUE(form->HitTest(Move(115, 265)));
    EXPECT_FALSE(form->HitTest(Move(150, 275)));
}
