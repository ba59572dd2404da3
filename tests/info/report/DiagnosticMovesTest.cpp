// The section moves of the report's heading rows: to the top and to the
// bottom past the first and last sections' orders to a free value, Up and
// Down as swaps with the neighbour, nothing for fewer than two items, and
// every move (and the heading click) ending in a posted rebuild.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/widgets/Menu.h"
#include "info/report/ReportFixture.h"

namespace {

using namespace reporttest;

// Placed at order 0 but given no item in the list, so it takes up an order without being a
// section.
constexpr std::int32_t OutsideHeading = 50;
// Used as the heading id of an item to form a section that has no heading of its own. It must not
// be used as a case's heading, since the test dereferences what Find returns.
constexpr std::int32_t MissingHeadingId = 999;

struct MoveCase {
    const char* name;
    // The four moves and OnHeadingClicked share this signature, so one test body can run them all
    // through the pointer.
    void (DiagnosticForm::*move)(const DiagHeader&);
    std::int32_t heading;
    // The list: the three headings' items, or one item only.
    bool oneItem;
    // A last section whose heading id has no heading.
    bool missingLast;
    std::vector<std::int32_t> expectedOrders;  // Heart, Kidneys, Ribs
    // The number of rebuilds waiting after the call, which can be two when a click also makes a
    // move.
    int expectedPosts;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class DiagnosticMoves : public ReportFixture, public ::testing::WithParamInterface<MoveCase> {
protected:
    // The base SetUp runs first, and the extra heading is then added to what it prepared.
    void SetUp() override {
        ReportFixture::SetUp();
        // A heading outside the list at 0: the top move steps past it.
        PlaceHeadings({{OutsideHeading, 0}});
    }
    std::vector<OverlapInfo> List(const MoveCase& c) const {
        if (c.oneItem) return {Item(heart, 3, HeartHeading, "heart")};
        std::vector<OverlapInfo> list{Item(heart, 3, HeartHeading, "heart"), Item(kidney, 1, KidneyHeading, "kidney"),
                                      Item(rib, 3, RibHeading, "rib")};
        // Appended after the three known headings' items, so that the section without a heading is
        // the one a move to the bottom meets last.
        if (c.missingLast) list.push_back(Item(aorta, 3, MissingHeadingId, "aorta"));
        return list;
    }
    // Returned in the fixed sequence Heart, Kidneys, Ribs whatever their current rank, to match
    // expectedOrders.
    static std::vector<std::int32_t> Orders() {
        return {DiagHeader::GetOrder(HeartHeading), DiagHeader::GetOrder(KidneyHeading),
                DiagHeader::GetOrder(RibHeading)};
    }
    static int PostedRebuilds() {
        int count = 0;
        // Each comparison adds 0 or 1. Only waiting tasks are seen, so this must be called before
        // RunAll empties the queue.
        for (const String& name : RenderTaskQueue::WaitingNames()) count += name == "DiagnosticForm::Reinitialize";
        return count;
    }
};

TEST_P(DiagnosticMoves, ChangeTheOrdersAndPostTheRebuild) {
    const MoveCase& c = GetParam();
    form->ShowForElements(List(c));
    // Showing the list must not itself leave a rebuild waiting, or the counts after the move would
    // be one too high.
    ASSERT_EQ(PostedRebuilds(), 0);
    // A copy, so that the argument stays as it was while the move changes the stored orders.
    const DiagHeader heading = *DiagHeader::Find(c.heading);
    (form.get()->*c.move)(heading);
    EXPECT_EQ(Orders(), c.expectedOrders);
    EXPECT_EQ(PostedRebuilds(), c.expectedPosts);
    EXPECT_EQ(DiagHeader::GetOrder(OutsideHeading), 0);
    // Runs what the move posted while the form still exists, and leaves no rebuild waiting for the
    // next test.
    RenderTaskQueue::RunAll();
}

// The orders start at 10, 20 and 30. Ribs moved to the top gets -1, because 0 is held by the
// outside heading; Heart moved to the bottom gets 30 + 10 = 40. A move that changes nothing still
// posts one rebuild. A click posts one of its own besides the move's: two for Kidneys, but one for
// a single item, where the move posts none. A last section without a heading is passed over, so
// Ribs at 30 counts as last.
INSTANTIATE_TEST_SUITE_P(
    Table, DiagnosticMoves,
    ::testing::Values(
        MoveCase{"ToTopStepsPastTheTakenOrder", &DiagnosticForm::MoveHeadingToTop, RibHeading, false, false,
                 {10, 20, -1}, 1},
        MoveCase{"ToBottomIsTenPastTheLast", &DiagnosticForm::MoveHeadingToBottom, HeartHeading, false, false,
                 {40, 20, 30}, 1},
        MoveCase{"ToTopOfTheFirstChangesNothing", &DiagnosticForm::MoveHeadingToTop, HeartHeading, false, false,
                 {10, 20, 30}, 1},
        MoveCase{"UpSwapsWithThePrevious", &DiagnosticForm::MoveHeadingUp, KidneyHeading, false, false,
                 {20, 10, 30}, 1},
        MoveCase{"UpOnTheFirstChangesNothing", &DiagnosticForm::MoveHeadingUp, HeartHeading, false, false,
                 {10, 20, 30}, 1},
        MoveCase{"DownSwapsWithTheNext", &DiagnosticForm::MoveHeadingDown, HeartHeading, false, false,
                 {20, 10, 30}, 1},
        MoveCase{"DownOnTheLastChangesNothing", &DiagnosticForm::MoveHeadingDown, RibHeading, false, false,
                 {10, 20, 30}, 1},
        MoveCase{"OneItemMovesNothingAndPostsNothing", &DiagnosticForm::MoveHeadingToBottom, HeartHeading, true,
                 false, {10, 20, 30}, 0},
        MoveCase{"OneItemClickStillPosts", &DiagnosticForm::OnHeadingClicked, HeartHeading, true, false,
                 {10, 20, 30}, 1},
        MoveCase{"ClickMovesToTheBottomAndPostsTwice", &DiagnosticForm::OnHeadingClicked, KidneyHeading, false,
                 false, {10, 40, 30}, 2},
        MoveCase{"ToBottomPassesALastKeyWithoutHeading", &DiagnosticForm::MoveHeadingToBottom, HeartHeading, false,
                 true, {40, 20, 30}, 1},
        MoveCase{"ToBottomOfTheLastHeadingBeforeAMissingOneChangesNothing", &DiagnosticForm::MoveHeadingToBottom,
                 RibHeading, false, true, {10, 20, 30}, 1}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ReportFixture, TheHeadingsSignalsReachTheMovesAndTheMenuListsThemInOrder) {
    form->ShowForElements({Item(heart, 3, HeartHeading, "heart"), Item(kidney, 3, KidneyHeading, "kidney")});
    const auto kidneys = HeadingRow(KidneyHeading);
    ASSERT_TRUE(kidneys);
    MouseEventArgs click = widgettest::Click(1, 1);
    // Kidneys at 20 swaps with Heart at 10, which shows that the Up button is wired to the move
    // and passes its own heading.
    kidneys->upButton->OnLeftClick(click);
    EXPECT_EQ(DiagHeader::GetOrder(KidneyHeading), 10);
    EXPECT_EQ(DiagHeader::GetOrder(HeartHeading), 20);
    RenderTaskQueue::RunAll();

    MouseEventArgs right = widgettest::Click(1, 1, MouseEventType::RightRelease);
    // The row is looked up again, because the rebuild that has just run may have replaced the one
    // shown before.
    HeadingRow(HeartHeading)->label->OnRightClick(right);
    // The click must be marked as consumed, so that it is not handled a second time elsewhere.
    EXPECT_TRUE(right.consumed);
    const std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> entries;
    for (const auto& entry : menu->items->CopyChildren()) entries.push_back(entry->GetText());
    EXPECT_EQ(entries, (std::vector<std::string>{"Move To Top", "Move Up", "Move Down", "Move To Bottom"}));
    // The open menu is reached through a static call and not through the fixture, so it is closed
    // here before the next test.
    Menu::CloseOpenMenu();
}

}  // namespace
