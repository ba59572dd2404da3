// Menus through the real mouse input thread: opened by a right click at the
// mouse (flipped at the GUI's edges), the entry's action run once on that
// thread before the menu closes, a right click or a release outside only
// closing it, and a drag from one entry to another choosing the second.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "gui/support/InputThreadFixture.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/RecordingControl.h"
#include "gui/widgets/Button.h"

namespace mm = MouseMessage;

namespace {

// Sends mouse messages through the input thread and checks what an open menu does with them. A
// recording control lies beneath everything, and in front of it the opener button carries the menu
// under test as its context menu. OpenTwoEntryMenu opens that menu, EntryCentre gives the point to
// aim at, and the chosen entry's action calls Ran, which logs from the input thread. The log
// vectors are shared by two threads, so tests hold the lock while reading them.
class MenuInputThread : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        beneath = guitest::Make("Beneath", 0, 0, 1000, 800, doc);
        opener = std::make_shared<Button>("Opener", 90, 90, String("Menu"));
        doc->AddChild(opener);
        // The recording control covers the same spot, so the button has to lie in front of it for
        // the right click to reach it.
        opener->BringToFront();
    }

    // A menu of two entries that record their runs, opened by a right click
    // on the opener at (100, 100).
    std::shared_ptr<Menu> OpenTwoEntryMenu() {
        auto menu = std::make_shared<Menu>();
        menu->AddItem("First entry", [this] { Ran("First"); });
        menu->AddItem("Second entry", [this] { Ran("Second"); });
        opener->contextMenu = menu;
        RightClickAt(100, 100);
        EXPECT_EQ(Menu::GetOpenMenu(), menu);
        return menu;
    }

    // The middle of an entry, window pixels.
    static std::pair<int, int> EntryCentre(const Menu& menu, std::size_t index) {
        // Each position is relative to the parent, so the menu, its item group and the entry are
        // added up. With the menu at left 100, the group at 3 and an entry at 0 that is 60 wide, x
        // is 100 + 3 + 0 + 30 = 133.
        const Control::ControlPtr entry = menu.items->CopyChildren().at(index);
        return {menu.left + menu.items->left + entry->left + entry->width / 2,
                menu.top + menu.items->top + entry->top + entry->height / 2};
    }

    // Called from an entry's action. One run adds one element to each of the three vectors, so
    // equal indices belong to the same run.
    void Ran(const char* entry) {
        std::lock_guard hold(lock);
        runs.emplace_back(entry);
        openWhileRunning.push_back(Menu::IsOpen());
        threads.push_back(std::this_thread::get_id());
    }

    // Moves, enters and leaves are left out, because the pointer may cross the control on its way
    // without clicking it.
    long BeneathClicks() const {
        const std::vector<std::string> handlers = beneath->Handlers();
        return std::count_if(handlers.begin(), handlers.end(),
                             [](const std::string& h) { return h != "Move" && h != "Enter" && h != "Leave"; });
    }

    std::shared_ptr<guitest::RecordingControl> beneath;
    std::shared_ptr<Button> opener;
    std::mutex lock;
    std::vector<std::string> runs;
    std::vector<bool> openWhileRunning;
    std::vector<std::thread::id> threads;
};

}  // namespace

TEST_F(MenuInputThread, ARightClickOpensTheMenuAtTheMouseFlippedAtTheEdges) {
    const auto menu = std::make_shared<Menu>();
    menu->items->AddItemDirect(guitest::Keeps(60, 15));
    menu->items->AddItemDirect(guitest::Keeps(90, 15));
    opener->contextMenu = menu;
    RightClickAt(100, 100);
    ASSERT_EQ(Menu::GetOpenMenu(), menu);
    // Box lists top, left, width and height. The wider entry gives 90 + 6 = 96, and the two
    // heights give 15 + 15 + 6 = 36.
    EXPECT_EQ(guitest::BoxOf(*menu), (Box{100, 100, 96, 36}));

    // Moves the button under the next click: top 780 and left 940 put the point (950, 790) ten
    // units inside it.
    opener->SetPosition(780, 940);
    RightClickAt(950, 790);
    EXPECT_FALSE(Menu::IsOpen()) << "a release outside the menu only closes it";
    RightClickAt(950, 790);
    ASSERT_EQ(Menu::GetOpenMenu(), menu);
    // Flipped both ways, the menu ends at the mouse: left is 950 - 96 = 854 and top is 790 - 36 =
    // 754.
    EXPECT_EQ(guitest::BoxOf(*menu), (Box{754, 854, 96, 36}));
}

TEST_F(MenuInputThread, ALeftClickRunsTheActionOnceOnTheInputThreadAndThenCloses) {
    const auto menu = OpenTwoEntryMenu();
    const auto [x, y] = EntryCentre(*menu, 0);
    ClickAt(x, y);
    std::lock_guard hold(lock);
    EXPECT_EQ(runs, std::vector<std::string>{"First"});
    EXPECT_EQ(openWhileRunning, std::vector<bool>{true}) << "the action runs before the menu closes";
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_EQ(BeneathClicks(), 0);
}

TEST_F(MenuInputThread, ARightClickOnAnEntryClosesWithoutRunningIt) {
    const auto menu = OpenTwoEntryMenu();
    const auto [x, y] = EntryCentre(*menu, 1);
    RightClickAt(x, y);
    EXPECT_FALSE(Menu::IsOpen());
    std::lock_guard hold(lock);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(BeneathClicks(), 0);
}

TEST_F(MenuInputThread, AReleaseOutsideClosesTheMenuAndReachesNothingElse) {
    const auto menu = OpenTwoEntryMenu();
    // This point lies outside the menu but over the recording control, which would log a click if
    // the menu let it through.
    ClickAt(600, 500);
    EXPECT_FALSE(Menu::IsOpen());
    std::lock_guard hold(lock);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(BeneathClicks(), 0) << "the control under the pointer gets no click";

    ClickAt(600, 500);
    EXPECT_EQ(BeneathClicks(), 1) << "with the menu closed, the next click reaches it";
}

TEST_F(MenuInputThread, MovingAndPressingKeepTheMenuOpen) {
    const auto menu = OpenTwoEntryMenu();
    // The press alone, even outside the menu, does not close it; the release sent below does.
    Send({{mm::Move, 0, 600, 500}, {mm::LeftDown, mm::LeftButton, 600, 500}});
    EXPECT_TRUE(Menu::IsOpen());
    Send({{mm::LeftUp, 0, 600, 500}});
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(MenuInputThread, PressingOnOneEntryAndReleasingOnAnotherRunsTheSecond) {
    const auto menu = OpenTwoEntryMenu();
    const auto [x0, y0] = EntryCentre(*menu, 0);
    const auto [x1, y1] = EntryCentre(*menu, 1);
    // The move carries the held left button, so it counts as a drag. The entry under the pointer
    // at the release is chosen, not the one where the press began.
    Send({{mm::LeftDown, mm::LeftButton, x0, y0}, {mm::Move, mm::LeftButton, x1, y1}, {mm::LeftUp, 0, x1, y1}});
    EXPECT_FALSE(Menu::IsOpen());
    std::lock_guard hold(lock);
    EXPECT_EQ(runs, std::vector<std::string>{"Second"});
    EXPECT_EQ(BeneathClicks(), 0);
}
