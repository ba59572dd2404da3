// Menu at tree level: the size it takes from its entries and where it
// opens (flipped at the GUI's right and bottom edges), one menu open at a
// time, what the entries' clicks do, and the right click of labels and
// buttons that opens their menus.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"

using guitest::BoxOf;
using guitest::Keeps;
using widgettest::Click;

namespace {

// Exercises Menu without the input thread: tests set the current mouse event, call Show or a click
// handler themselves and read back boxes and flags. Show places the menu at that mouse event and
// makes it the one open menu, which GetOpenMenu, IsOpen and CloseOpenMenu all refer to. The open
// menu, the mouse event and the window size outlast a single test, so TearDown resets all three.
// Later tests open menus by right clicks on labels and buttons and use weak pointers to check who
// keeps whom alive.
class MenuTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The expected positions are worked out for a GUI of 1000 by 800, whatever size the test
        // window has.
        GL::ResizeWindow(1000, 800);
    }
    void TearDown() override {
        // An open menu is kept alive while it is open, so without this call it would live on into
        // the next test.
        Menu::CloseOpenMenu();
        SetCurrentMouseEvent(MouseEventArgs());
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }
    // A menu with entries 60 and 90 units wide, 15 high.
    static std::shared_ptr<Menu> MenuOf60And90() {
        auto menu = std::make_shared<Menu>();
        menu->items->AddItemDirect(Keeps(60, 15));
        menu->items->AddItemDirect(Keeps(90, 15));
        return menu;
    }
    static void MouseAt(double x, double y) { SetCurrentMouseEvent(MouseEventArgs(x, y, 0)); }
};

// A mouse position and the left and top the menu should open at; note that Box, used in the
// checks, puts top first.
struct OpeningCase {
    double mouseX, mouseY;
    int left, top;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << "mouse at " << c.mouseX << ", " << c.mouseY; }

class MenuOpening : public MenuTest, public ::testing::WithParamInterface<OpeningCase> {};

}  // namespace

TEST_P(MenuOpening, TheMenuFitsItsEntriesAndOpensAtTheMouseFlippedAtTheEdges) {
    const auto menu = MenuOf60And90();
    MouseAt(GetParam().mouseX, GetParam().mouseY);
    menu->Show(true);
    // The size is that of the entries plus a margin of 3 on each side: 90 + 6 = 96 wide and 15 +
    // 15 + 6 = 36 high.
    EXPECT_EQ(BoxOf(*menu), (Box{GetParam().top, GetParam().left, 96, 36}));
    const auto entries = menu->items->CopyChildren();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(BoxOf(*menu->items), (Box{3, 3, 90, 30})) << "the entries from (3, 3)";
    EXPECT_EQ(BoxOf(*entries[0]), (Box{0, 0, 60, 15})) << "each at its own width";
    EXPECT_EQ(BoxOf(*entries[1]), (Box{15, 0, 90, 15}));
    EXPECT_EQ(Menu::GetOpenMenu(), menu);
    EXPECT_TRUE(Menu::IsOpen());
}

// A menu that would reach the edge flips to the other side of the mouse. At x 904, 904 + 96 = 1000
// touches the edge, so left becomes 904 - 96 = 808, while 903 gives 999 and stays. Downwards,
// 764.2 flips to 764 - 36 = 728, and 763.9 drops its fraction and stays at 763.
INSTANTIATE_TEST_SUITE_P(GuiOf1000By800, MenuOpening,
                         ::testing::Values(OpeningCase{100, 100, 100, 100}, OpeningCase{950, 790, 854, 754},
                                           OpeningCase{100.7, 764.2, 100, 728}, OpeningCase{100, 763.9, 100, 763},
                                           OpeningCase{904, 100, 808, 100}, OpeningCase{903, 100, 903, 100}));

TEST_F(MenuTest, AMenuShownAgainNeverShrinks) {
    const auto menu = MenuOf60And90();
    menu->Show(true);
    // The remaining entry of 20 by 15 would need just 26 by 21, yet the menu keeps the 96 by 36 of
    // its first showing.
    menu->items->ClearChildren();
    menu->items->AddItemDirect(Keeps(20, 15));
    menu->Show(true);
    EXPECT_EQ(menu->width, 96);
    EXPECT_EQ(menu->height, 36);
}

TEST_F(MenuTest, OpeningASecondMenuClosesTheFirst) {
    std::weak_ptr<Menu> first;
    {
        const auto menu = MenuOf60And90();
        // The weak pointer watches the menu without owning it. Once the block ends the local
        // pointer is gone, so whatever keeps the menu alive is its being open.
        first = menu;
        menu->Show(true);
    }
    EXPECT_FALSE(first.expired()) << "the open menu is kept alive while open";
    const auto second = MenuOf60And90();
    second->Show(true);
    EXPECT_EQ(Menu::GetOpenMenu(), second);
    EXPECT_TRUE(first.expired()) << "replaced, so closed and released";
    Menu::CloseOpenMenu();
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_EQ(Menu::GetOpenMenu(), nullptr);
}

TEST_F(MenuTest, AMenuNoSharedPointerOwnsCannotOpen) {
    // A menu on the stack has no shared owner, so Show cannot obtain the shared pointer it needs;
    // it throws and leaves no menu open.
    Menu menu;
    EXPECT_THROW(menu.Show(true), std::bad_weak_ptr);
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(MenuTest, EntriesAreLabelsSizedToTheirTextInTheOrderOfAddition) {
    const auto menu = std::make_shared<Menu>();
    menu->AddItem("Copy");
    // An empty lambda still counts as an action, which sets this entry apart from the first, added
    // with none.
    menu->AddItem("Paste all", [] {});
    const auto entries = menu->items->CopyChildren();
    ASSERT_EQ(entries.size(), 2u);
    const auto first = std::dynamic_pointer_cast<MenuItem>(entries[0]);
    const auto second = std::dynamic_pointer_cast<MenuItem>(entries[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetText(), "Copy");
    EXPECT_FALSE(first->action);
    EXPECT_TRUE(second->action);
    // Entries round their width as labels do: a text 61 wide gives 69, rounded down to 68, plus 4
    // is 72.
    EXPECT_EQ(second->width, (TextWidth("Paste all") + 8) / 4 * 4 + 4);
    EXPECT_EQ(second->top, first->height);
}

TEST_F(MenuTest, ALeftClickOnAnEntryRunsItsActionBeforeClosingARightClickOnlyCloses) {
    const auto menu = std::make_shared<Menu>();
    std::vector<bool> openWhileRunning;
    // Records the menu's state while the action runs, so one element of true shows both a single
    // run and a menu that was still open.
    menu->AddItem("Run", [&] { openWhileRunning.push_back(Menu::IsOpen()); });
    const auto entry = std::dynamic_pointer_cast<MenuItem>(menu->items->GetFirst());
    menu->Show(true);
    MouseEventArgs right = Click(5, 5, MouseEventType::RightRelease);
    entry->OnRightClick(right);
    EXPECT_TRUE(right.consumed);
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_TRUE(openWhileRunning.empty());

    // The right click closed the menu, so it is shown again for the left click.
    menu->Show(true);
    MouseEventArgs left = Click(5, 5);
    entry->OnLeftClick(left);
    EXPECT_TRUE(left.consumed);
    EXPECT_EQ(openWhileRunning, std::vector<bool>{true});
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(MenuTest, AClickOnAHeadingOrTheMarginOnlyCloses) {
    const auto menu = std::make_shared<Menu>();
    menu->AddItem("Heading");
    menu->Show(true);
    MouseEventArgs onHeading = Click(5, 5);
    std::dynamic_pointer_cast<MenuItem>(menu->items->GetFirst())->OnLeftClick(onHeading);
    EXPECT_FALSE(Menu::IsOpen());
    menu->Show(true);
    // The point (1, 1) lies in the margin of 3 around the entries, where the menu's own handler
    // answers and not an entry's.
    MouseEventArgs onMargin = Click(1, 1, MouseEventType::RightRelease);
    menu->OnRightClick(onMargin);
    EXPECT_TRUE(onMargin.consumed);
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(MenuTest, ALabelsRightClickOpensANewReadThisMenuEachTime) {
    const auto label = std::make_shared<Label>("Label", 0, 0, 0, String("Femur"), Label::AlignLeft);
    MouseEventArgs first = Click(3, 3, MouseEventType::RightRelease);
    label->OnRightClick(first);
    EXPECT_TRUE(first.consumed);
    const std::shared_ptr<Menu> menu = label->contextMenu;
    ASSERT_TRUE(menu);
    EXPECT_EQ(Menu::GetOpenMenu(), menu);
    const auto entries = menu->items->CopyChildren();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->GetText(), "Read This");

    MouseEventArgs second = Click(3, 3, MouseEventType::RightRelease);
    label->OnRightClick(second);
    // The test still holds the old menu, so its address cannot be reused and different pointers do
    // mean a new menu.
    EXPECT_NE(label->contextMenu, menu) << "replaced by a new one-entry menu";
    EXPECT_EQ(label->contextMenu->items->CopyChildren().size(), 1u);

    MouseEventArgs consumed = Click(3, 3, MouseEventType::RightRelease);
    consumed.consumed = true;
    const std::shared_ptr<Menu> kept = label->contextMenu;
    label->OnRightClick(consumed);
    EXPECT_EQ(label->contextMenu, kept) << "a consumed click changes nothing";
}

TEST_F(MenuTest, AButtonsRightClickShowsItsContextMenuAndIsConsumed) {
    const auto button = std::make_shared<Button>("Button", 0, 0, String("OK"));
    button->contextMenu = MenuOf60And90();
    // The menu opens at the current mouse event, (40, 50), and not at the (5, 5) carried by the
    // click passed to the button.
    MouseAt(40, 50);
    MouseEventArgs e = Click(5, 5, MouseEventType::RightRelease);
    button->OnRightClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(Menu::GetOpenMenu(), button->contextMenu);
    EXPECT_EQ(button->contextMenu->left, 40);
    EXPECT_EQ(button->contextMenu->top, 50);
}

TEST_F(MenuTest, ALabelAndItsReadThisMenuAreReleasedTogether) {
    std::weak_ptr<Label> weakLabel;
    std::weak_ptr<Menu> weakMenu;
    {
        const auto label = std::make_shared<Label>("Label", 0, 0, 0, String("Femur"), Label::AlignLeft);
        MouseEventArgs right = Click(3, 3, MouseEventType::RightRelease);
        label->OnRightClick(right);
        weakLabel = label;
        weakMenu = label->contextMenu;
        // Closing drops the hold that an open menu has on itself. What remains is the label owning
        // its menu; if the entry owned the label in turn, the two would form a cycle and neither
        // pointer would expire.
        Menu::CloseOpenMenu();
    }
    EXPECT_TRUE(weakLabel.expired()) << "the menu's entry does not keep its label";
    EXPECT_TRUE(weakMenu.expired());
}

TEST_F(MenuTest, ReadThisOfALabelGoneWhileItsMenuIsOpenSpeaksNothing) {
    std::shared_ptr<Menu> menu;
    {
        const auto label = std::make_shared<Label>("Label", 0, 0, 0, String("Femur"), Label::AlignLeft);
        MouseEventArgs right = Click(3, 3, MouseEventType::RightRelease);
        label->OnRightClick(right);
        // Holds the menu past the end of the block, while the label, whose last owner is the local
        // pointer, is destroyed there.
        menu = Menu::GetOpenMenu();
    }
    ASSERT_TRUE(menu);
    MouseEventArgs choose = Click(2, 2);
    // The entry's action now finds its label gone and speaks nothing, but choosing it still closes
    // the menu.
    std::dynamic_pointer_cast<MenuItem>(menu->items->GetFirst())->OnLeftClick(choose);
    EXPECT_TRUE(speech->Spoken().empty());
    EXPECT_FALSE(Menu::IsOpen());
}
