// Panel: the margin around its content, the preferred size without the
// margins, the hit test that includes its children, the context menu a
// right click opens (the click goes on to the ancestors) and the drag that
// ends over it as a click.
#include <gtest/gtest.h>

#include <memory>

#include "gui/support/LayoutStandIns.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Panel.h"

using guitest::BoxOf;
using guitest::Keeps;
using widgettest::Click;

namespace {

// The open menu is static state of Menu, so it outlives the panel and the test that opened it;
// this fixture closes it after each test so that the next one starts with none open.
class PanelTest : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        // Done before the base teardown, while the widget fixture the menu was opened under is
        // still set up.
        Menu::CloseOpenMenu();
        WidgetFixture::TearDown();
    }
};

// Overriding OnLeftClick makes visible whether OnLeftDrag passes an event on as a click. The event
// itself is left unconsumed.
class ClickCountingPanel : public Panel {
public:
    using Panel::Panel;
    void OnLeftClick(MouseEventArgs&) override { ++clicks; }
    int clicks = 0;
};

}  // namespace

TEST_F(PanelTest, AMarginOfTenSurroundsTheContentAndThePanelGrowsToHoldIt) {
    const auto panel = std::make_shared<Panel>("Panel", 0, 0, 0, 0);
    const auto content = Keeps(100, 50);
    panel->SetContent(content);
    // The offer of 20 x 20 is too small, so the panel takes the content's size plus a margin on
    // both sides: 100 + 2 * 10 = 120 wide and 50 + 2 * 10 = 70 high.
    panel->SetBounds(0, 0, 20, 20);
    EXPECT_EQ(BoxOf(*panel), (Box{0, 0, 120, 70}));
    EXPECT_EQ(BoxOf(*content), (Box{10, 10, 100, 50}));
    EXPECT_EQ(panel->GetWidth(), 100) << "the preferred size leaves the margins out";
    EXPECT_EQ(panel->GetHeight(), 50);
    EXPECT_EQ(panel->CopyChildren(), Control::ChildList{content}) << "the content is the panel's child";

    panel->SetBounds(3, 4, 300, 200);
    EXPECT_EQ(BoxOf(*panel), (Box{3, 4, 300, 200})) << "a larger offer is taken";
}

TEST_F(PanelTest, WithoutContentItKeepsTheOfferedRectangleAndReportsItsOwnSize) {
    const auto panel = std::make_shared<Panel>("Panel", 0, 0, 0, 0);
    panel->SetBounds(5, 6, 70, 40);
    EXPECT_EQ(BoxOf(*panel), (Box{5, 6, 70, 40}));
    EXPECT_EQ(panel->GetWidth(), 70);
    EXPECT_EQ(panel->GetHeight(), 40);
    EXPECT_EQ(Color(panel->borderColor), Panel::DefaultPanelBorder);
    EXPECT_TRUE(panel->drawBorder);
}

TEST_F(PanelTest, IsHitInsideItsRectangleAndWhereAChildOutsideItIsHit) {
    const auto panel = std::make_shared<Panel>("Panel", 10, 10, 50, 50);
    // A child's position counts from its parent's corner: the panel covers 10 to 60 on both axes,
    // the child 70 to 90, so (85, 85) hits only the child.
    panel->AddChild(std::make_shared<Control>("Outside", 60, 60, 20, 20));
    EXPECT_TRUE(panel->HitTest(Click(30, 30)));
    EXPECT_TRUE(panel->HitTest(Click(85, 85))) << "over the child beyond the panel's edge";
    // x = 65 is past the panel's right edge at 60, and y = 30 is above the child's top at 70.
    EXPECT_FALSE(panel->HitTest(Click(65, 30)));
}

TEST_F(PanelTest, ARightClickOpensTheContextMenuAndLeavesTheClickUnconsumed) {
    const auto panel = std::make_shared<Panel>("Panel", 0, 0, 100, 100);
    MouseEventArgs withoutMenu = Click(5, 5, MouseEventType::RightRelease);
    panel->OnRightClick(withoutMenu);
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_FALSE(withoutMenu.consumed);

    panel->contextMenu = std::make_shared<Menu>();
    MouseEventArgs e = Click(5, 5, MouseEventType::RightRelease);
    panel->OnRightClick(e);
    EXPECT_EQ(Menu::GetOpenMenu(), panel->contextMenu);
    EXPECT_FALSE(e.consumed);

    // The menu opened above must be gone first, or the check below could not tell it from one
    // opened by the consumed click.
    Menu::CloseOpenMenu();
    MouseEventArgs consumed = Click(5, 5, MouseEventType::RightRelease);
    consumed.consumed = true;
    panel->OnRightClick(consumed);
    EXPECT_FALSE(Menu::IsOpen()) << "a consumed click opens nothing";
}

TEST_F(PanelTest, TheReleaseThatEndsADragOverThePanelIsAClick) {
    const auto panel = std::make_shared<ClickCountingPanel>("Panel", 0, 0, 100, 100);
    MouseEventArgs held = Click(5, 5, MouseEventType::LeftDrag);
    held.leftButton = true;
    panel->OnLeftDrag(held);
    EXPECT_EQ(panel->clicks, 0) << "still dragging";
    // Only the state of the button differs from the held event: the same OnLeftDrag call now ends
    // in one OnLeftClick.
    MouseEventArgs release = Click(5, 5, MouseEventType::LeftRelease);
    release.leftChanged = true;
    panel->OnLeftDrag(release);
    EXPECT_EQ(panel->clicks, 1);
}
