// MinimalForm at tree level with a manual clock: docking and the tab, the
// auto-hide machine (held while the mouse is over the form or a menu is
// open, the slide out and back in), the tab click, "Movable" and docking
// again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gui/controls/TreeState.h"
#include "gui/frames/MinimalForm.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Menu.h"

using guitest::BoxOf;
using widgettest::Click;

namespace {

// Steps a docked form through hiding and showing one simulated frame at a time. SetUp docks it at
// the top with auto-hide on and runs a first frame. Each Frame updates the tree and then advances
// the clock, so timing follows from the number of frames and not from real time. Tests say where
// the mouse is through SetMouseOver or hand events straight to the form, and mostly see the effect
// after the next update.
constexpr double FrameMilliseconds = 16;

class MinimalFormTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        // Somewhere for the mouse to be that is neither the form nor one of its children.
        elsewhere = std::make_shared<Control>("Elsewhere", 500, 500, 100, 100);
        root->AddChild(elsewhere);
        form = std::make_shared<MinimalForm>("Docked", 0, 100, 300, 200);
        form->SetTitle("Layers");
        root->AddChild(form);
        form->Show(false);
        form->SetAutoHideEdge(MinimalForm::EdgeTop, true);
        form->SetAutoHide(true);
        // The movable flags and the boxes shown follow from an update, so one runs before a test
        // looks at them.
        Frame();
    }
    void TearDown() override {
        // The open menu is reached without an object and would outlive the test that opened it.
        Menu::CloseOpenMenu();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }
    // One frame's update, then the clock moves on by a frame.
    void Frame() {
        root->Update();
        clock.Advance(FrameMilliseconds);
    }
    // Frames until the form reaches the state or `limit` frames passed.
    int FramesUntil(std::int32_t state, int limit = 200) {
        // The limit keeps a form that does not reach the state from hanging the test. The count
        // returned is then the limit itself, so a caller that needs the state has to check it.
        int frames = 0;
        while (form->autoHideState != state && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
    MouseEventArgs OnTab() const {
        // Three units below the rectangle and relative to the form, so it follows a slide: y is
        // 203 while shown and 6 when top is -197.
        return MouseEventArgs(form->left + 5, form->top + form->height + 3, 0);
    }

    ManualClock clock{10000};
    std::shared_ptr<Control> elsewhere;
    std::shared_ptr<MinimalForm> form;
};

}  // namespace

TEST_F(MinimalFormTest, DockedAtTheTopTheToggleSitsOnTheTabOnce) {
    EXPECT_EQ(form->top, 0) << "shown at its edge";
    // Top 202 is 2 below the form's height of 200, so the toggle lies outside the rectangle, on
    // the tab.
    EXPECT_EQ(BoxOf(*form->autoHideBox), (Box{202, 4, 12, 12}));
    EXPECT_TRUE(form->minimizeBox->hidden);
    EXPECT_FALSE(form->movableX) << "the update keeps a docked form in place";
    EXPECT_FALSE(form->movableY);
    form->SetAutoHideEdge(MinimalForm::EdgeTop, true);
    int toggles = 0;
    for (const auto& child : form->CopyChildren()) toggles += child == form->autoHideBox ? 1 : 0;
    EXPECT_EQ(toggles, 1) << "a second docking does not add the toggle again";
    EXPECT_EQ(form->tabLength, TextWidth("Layers") + 12 + 29);
    EXPECT_TRUE(form->HitTab(OnTab()));
    EXPECT_TRUE(form->HitTest(OnTab())) << "the tab below the rectangle is part of the form";
    EXPECT_FALSE(form->HitTab(MouseEventArgs(form->left + form->tabLength + 1, 203, 0)));
    EXPECT_FALSE(form->HitTitleBar(MouseEventArgs(150, 10, 0))) << "no title bar while docked";

    // Taking the edge away removes the toggle and ends auto-hide along with it.
    form->SetAutoHideEdge(MinimalForm::EdgeNone, true);
    EXPECT_FALSE(form->HasChild(form->autoHideBox));
    EXPECT_FALSE(form->IsAutoHide());
}

TEST_F(MinimalFormTest, StaysWhileTheMouseIsOverItOrAChildAndStartsHidingASecondAfterItLeft) {
    Control::SetMouseOver(form->autoHideBox);
    // 200 frames are 3200 ms, well past the second after which a form left alone hides.
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(form->autoHideState, MinimalForm::StateShown) << "over a child";

    Control::SetMouseOver(elsewhere);
    const double left = clock.Now();
    Frame();
    while (clock.Now() - left <= 1000) {
        EXPECT_EQ(form->autoHideState, MinimalForm::StateShown) << clock.Now() - left;
        Frame();
    }
    // The loop ends once 63 frames have brought the clock to 1008 ms, but the last update ran at
    // 992. This frame is the first to update past the second.
    Frame();
    EXPECT_EQ(form->autoHideState, MinimalForm::StateHiding);
}

// The loop draws nothing while nothing changes: a pointer that rested on
// the form for a minute without a frame still leaves it a whole second.
TEST_F(MinimalFormTest, TheSecondCountsFromTheFirstFrameAfterTheLeavingHoweverLongTheRestBeforeIt) {
    Control::SetMouseOver(form);
    Frame();
    // Counted from the last update with the mouse over the form, 60016 ms would have passed by the
    // first frame below, and the form would hide at once.
    clock.Advance(60000);
    Control::SetMouseOver(elsewhere);
    const double left = clock.Now();
    while (clock.Now() - left <= 1000) {
        Frame();
        EXPECT_EQ(form->autoHideState, MinimalForm::StateShown) << clock.Now() - left;
    }
    Frame();
    EXPECT_EQ(form->autoHideState, MinimalForm::StateHiding);
}

TEST_F(MinimalFormTest, DoesNotHideWhileAMenuIsOpen) {
    const auto menu = std::make_shared<Menu>();
    // The menu alone has to hold the form, as the mouse is elsewhere for more than three seconds.
    menu->Show(true);
    Control::SetMouseOver(elsewhere);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(form->autoHideState, MinimalForm::StateShown);
    Menu::CloseOpenMenu();
    EXPECT_GT(FramesUntil(MinimalForm::StateHiding), 0);
}

TEST_F(MinimalFormTest, SlidesOutInHalvingStepsAndLeavesASliverThenSlidesBackOverTheTab) {
    Control::SetMouseOver(elsewhere);
    FramesUntil(MinimalForm::StateHiding);
    std::vector<int> remaining;
    // The size limit ends the loop if the slide does not finish.
    while (form->autoHideState == MinimalForm::StateHiding && remaining.size() < 50) {
        Frame();
        // The absolute value leaves the sign, and with it the direction of the slide, out of the
        // comparison.
        remaining.push_back(std::abs(int(form->slideRemaining)));
    }
    // The steps grow by 8 a frame, 9, 17, 25, 33 and 41, until a little over half of what is left
    // is the smaller step. From 72 on that gives 35, 17, 8, 3, 1 and 0.
    EXPECT_EQ(remaining, (std::vector<int>{188, 171, 146, 113, 72, 35, 17, 8, 3, 1, 0}))
        << "197 to go at 16 ms frames";
    EXPECT_EQ(form->autoHideState, MinimalForm::StateHidden);
    // 3 - 200: the form's last three rows stay in view.
    EXPECT_EQ(form->top, -197);
    Frame();
    EXPECT_EQ(form->top, -197) << "hidden stays hidden";

    // Taken after the slide, so the point is on the tab where it is now, at y 6.
    MouseEventArgs overTab = OnTab();
    form->OnMouseMove(overTab);
    EXPECT_EQ(form->autoHideState, MinimalForm::StateShowing);
    // With the mouse recorded over the form, nothing starts to hide it again once it is shown.
    Control::SetMouseOver(form);
    FramesUntil(MinimalForm::StateShown);
    EXPECT_EQ(form->top, 0);
}

TEST_F(MinimalFormTest, SwitchingAutoHideOffWhileHiddenShowsTheForm) {
    Control::SetMouseOver(elsewhere);
    FramesUntil(MinimalForm::StateHidden);
    ASSERT_EQ(form->autoHideState, MinimalForm::StateHidden);
    form->SetAutoHide(false);
    // The mouse is still elsewhere, so it is the switched-off auto-hide, acted on by this update,
    // that brings the form back.
    Frame();
    EXPECT_EQ(form->autoHideState, MinimalForm::StateShowing);
    FramesUntil(MinimalForm::StateShown);
    EXPECT_EQ(form->top, 0);
}

TEST_F(MinimalFormTest, AClickOnTheTabFlipsAutoHideAndTheToggleShowsIt) {
    EXPECT_FALSE(form->autoHideBox->IsChecked()) << "ticked means auto-hide off";
    MouseEventArgs click = OnTab();
    form->OnLeftClick(click);
    EXPECT_FALSE(form->IsAutoHide());
    EXPECT_TRUE(form->autoHideBox->IsChecked());
    EXPECT_TRUE(click.consumed);
    // Inside the rectangle, which spans x 100 to 400 and y 0 to 200, and so not on the tab.
    MouseEventArgs body(150, 100, 0);
    form->OnLeftClick(body);
    EXPECT_FALSE(form->IsAutoHide()) << "a click on the body leaves it";
}

TEST_F(MinimalFormTest, MovableDetachesIntoATallerMovableFormAndTheMinimizeBoxDocksItAgain) {
    // Kept to show later that docking again restores place and size, the added height of 20
    // included.
    const Box docked = BoxOf(*form);
    MouseEventArgs right = Click(150, 100, MouseEventType::RightRelease);
    form->OnRightClick(right);
    EXPECT_TRUE(right.consumed);
    const std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    const auto entry = std::dynamic_pointer_cast<MenuItem>(menu->items->GetFirst());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetText(), "Movable");
    MouseEventArgs choose = Click(2, 2);
    entry->OnLeftClick(choose);
    EXPECT_TRUE(form->detached);
    EXPECT_EQ(form->height, docked.height + 20);
    // Detaching changes the height at once, but the boxes and movable flags are looked at after an
    // update.
    Frame();
    EXPECT_FALSE(form->minimizeBox->hidden);
    EXPECT_TRUE(form->autoHideBox->hidden);
    EXPECT_TRUE(form->movableX && form->movableY);
    EXPECT_TRUE(form->HitTitleBar(MouseEventArgs(150, form->top + 10, 0))) << "a title bar now";

    MouseEventArgs again = Click(150, 100, MouseEventType::RightRelease);
    // The first menu is closed before the second right click, so that IsOpen tells about that
    // click alone.
    Menu::CloseOpenMenu();
    form->OnRightClick(again);
    EXPECT_FALSE(Menu::IsOpen()) << "no menu while detached";

    MouseEventArgs minimize = Click(5, 5);
    form->minimizeBox->OnLeftClick(minimize);
    EXPECT_FALSE(form->detached);
    EXPECT_EQ(BoxOf(*form), docked);
    // Auto-hide was on before detaching; docking again leaves it off, so the form stays shown.
    EXPECT_FALSE(form->IsAutoHide());
    EXPECT_EQ(form->autoHideState, MinimalForm::StateShown);
}

TEST_F(MinimalFormTest, WithoutAllowDetachARightClickOpensNoMenu) {
    form->allowDetach = false;
    MouseEventArgs right = Click(150, 100, MouseEventType::RightRelease);
    form->OnRightClick(right);
    EXPECT_FALSE(Menu::IsOpen());
    // With no menu to open, the right click is left unconsumed, unlike the one that opens
    // "Movable".
    EXPECT_FALSE(right.consumed);
}

TEST_F(MinimalFormTest, ADockedLayoutKeepsAMarginOfTenAroundTheContent) {
    const auto content = guitest::Keeps(400, 300);
    form->content = content;
    form->SetBounds(0, 100, 100, 100);
    EXPECT_EQ(form->width, 420);
    // 300 + 2 * 10: a docked form has no title bar, so the content starts at 10 from the top,
    // where a Form puts it at 34.
    EXPECT_EQ(form->height, 320);
    EXPECT_EQ(BoxOf(*content), (Box{10, 10, 400, 300}));
}
