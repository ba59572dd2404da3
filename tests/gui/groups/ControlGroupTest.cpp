// The control groups: how the column, row and wrapping groups place their
// items and take the items' extent, the stretch wrapping of indirect items,
// the sort function applied at the next pass, clearing, layout items, and
// the batch add that ends in the same layout with a single pass.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "gui/support/LayoutStandIns.h"
#include "gui/support/RecordingControl.h"

using guitest::BoxOf;
using guitest::Keeps;

namespace {

// Items that keep their size when placed, as labels and buttons do.
std::vector<std::shared_ptr<guitest::StandIn>> ItemsOfWidths(const std::vector<int>& widths, int height) {
    std::vector<std::shared_ptr<guitest::StandIn>> items;
    for (const int w : widths) items.push_back(Keeps(w, height));
    return items;
}

// A strict less-than: two items with equal texts compare false both ways, as a sorting comparator
// must.
bool ByText(const Control::ControlPtr& a, const Control::ControlPtr& b) { return a->GetText() < b->GetText(); }

std::vector<std::string> Texts(const Control::ChildList& list) {
    std::vector<std::string> texts;
    for (const auto& c : list) texts.push_back(c->GetText());
    return texts;
}

// Counts the layout passes that reach it.
class CountingItem : public guitest::StandIn {
public:
    // Every counting item is the same 30 x 10 and keeps its size, so the boxes of two groups
    // filled with five of them can be compared pair by pair.
    CountingItem() : StandIn(guitest::Kind::KeepsSize, 30, 10) {}
    // Counts and then places as the base does, so the item ends where an uncounted one would. The
    // arguments run top, left, width, height, the same order as the Box values below.
    void SetBounds(int t, int l, int w, int h) override {
        ++passes;
        StandIn::SetBounds(t, l, w, h);
    }
    int passes = 0;
};

}  // namespace

TEST(VerticalControlGroup, IndirectItemsStandOneUnderTheOtherStretchedToTheGroupsWidth) {
    const auto group = std::make_shared<VerticalControlGroup>("Group", 5, 7, 100, 0, false);
    const auto items = ItemsOfWidths({50, 80, 60}, 10);
    for (const auto& item : items) group->AddItem(item);
    // The boxes are relative to the group, so its own top 5 and left 7 do not show in them. Each
    // top is the sum of the heights above it (0, 10, 20), and the widths 50, 80 and 60 all give
    // way to the group's 100.
    EXPECT_EQ(BoxOf(*items[0]), (Box{0, 0, 100, 10}));
    EXPECT_EQ(BoxOf(*items[1]), (Box{10, 0, 100, 10}));
    EXPECT_EQ(BoxOf(*items[2]), (Box{20, 0, 100, 10}));
    EXPECT_EQ(BoxOf(*group), (Box{5, 7, 100, 30})) << "the group takes the items' extent";
    EXPECT_EQ(group->CopyChildren().size(), 3u);
}

// The width offered to a group of direct items 50, 80 and 60 wide, and the width it must end with.
struct DirectCase {
    int width;
    bool fitToItems;
    int expectedWidth;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const DirectCase& c, std::ostream* os) {
    *os << "width " << c.width << (c.fitToItems ? ", fitted to its items" : "");
}

class DirectItems : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectItems, KeepTheirWidthsAndTheGroupIsAtLeastAsWideAsTheWidest) {
    const auto group = std::make_shared<VerticalControlGroup>("Group", 0, 0, GetParam().width, 0, true);
    group->fitToItems = GetParam().fitToItems;
    const auto items = ItemsOfWidths({50, 80, 60}, 10);
    for (const auto& item : items) group->AddItemDirect(item);
    // Offers the case's width again now that the three items are in, so the sizes checked below
    // come from a pass over the full list. The height offered is 0 and the group still ends at 3 x
    // 10 = 30.
    group->SetBounds(0, 0, GetParam().width, 0);
    EXPECT_EQ(group->width, GetParam().expectedWidth);
    EXPECT_EQ(group->height, 30);
    EXPECT_EQ(BoxOf(*items[0]), (Box{0, 0, 50, 10}));
    EXPECT_EQ(BoxOf(*items[1]), (Box{10, 0, 80, 10}));
    EXPECT_EQ(BoxOf(*items[2]), (Box{20, 0, 60, 10}));
}

// A group narrower (40) and one wider (200) than the widest item, each with and without
// fitToItems. All four end at 80, the widest item, so neither the offered width nor the flag shows
// in the result.
INSTANTIATE_TEST_SUITE_P(Widths, DirectItems,
                         ::testing::Values(DirectCase{40, false, 80}, DirectCase{200, false, 80},
                                           DirectCase{200, true, 80}, DirectCase{40, true, 80}));

class SortedGroup : public ::testing::TestWithParam<bool> {};

// The parameter is the group's last constructor argument: true leaves the items' widths alone,
// false stretches them to 100. In items, index 0 is "b", 1 is "a" and 2 is "c"; the indices keep
// that meaning after the sort, because only the group's lists are reordered.
TEST_P(SortedGroup, ItemsAddedAsBACStandAsABCAfterTheNextPass) {
    const bool direct = GetParam();
    const auto group = std::make_shared<VerticalControlGroup>("Group", 0, 0, 100, 0, direct);
    const auto items = ItemsOfWidths({30, 30, 30}, 10);
    const char* texts[] = {"b", "a", "c"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->SetText(texts[i]);
        group->AddItem(items[i]);
    }
    EXPECT_EQ(Texts(group->CopyChildren()), (std::vector<std::string>{"b", "a", "c"}));
    group->SetSortFunction(ByText);
    EXPECT_EQ(items[0]->top, 0) << "the order changes only at the next pass";
    group->Relayout();
    EXPECT_EQ(Texts(group->CopyChildren()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(items[1]->top, 0) << "a";
    EXPECT_EQ(items[0]->top, 10) << "b";
    EXPECT_EQ(items[2]->top, 20) << "c";
    EXPECT_EQ(items[0]->width, direct ? 30 : 100) << "indirect items stay stretched after the rebuild";
    // The pass that sorts also rebuilds the layout's list. Were the old entries kept while the
    // sorted ones were added, there would be 6.
    EXPECT_EQ(group->layout->CopyChildren().size(), 3u) << "one layout entry per item";
}

INSTANTIATE_TEST_SUITE_P(DirectAndIndirect, SortedGroup, ::testing::Bool());

// The group starts 0 wide and 5 high and grows to 20 + 30 + 40 = 90 by 12. Sorted, the 40 wide "a"
// comes first, so "b" starts at 40 and "c" at 40 + 30 = 70.
TEST(HorizontalControlGroup, PlacesItemsLeftToRightAndSortsBothLists) {
    const auto group = std::make_shared<HorizontalControlGroup>("Row", 0, 0, 0, 5);
    const auto items = ItemsOfWidths({20, 30, 40}, 12);
    const char* texts[] = {"c", "b", "a"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->SetText(texts[i]);
        group->AddItem(items[i]);
    }
    EXPECT_EQ(BoxOf(*items[1]), (Box{0, 20, 30, 12}));
    EXPECT_EQ(BoxOf(*group), (Box{0, 0, 90, 12})) << "as high as the highest direct item";
    group->SetSortFunction(ByText);
    group->Relayout();
    EXPECT_EQ(items[2]->left, 0);
    EXPECT_EQ(items[1]->left, 40);
    EXPECT_EQ(items[0]->left, 70);
    // A row holds its items without a wrapper, so their texts can be read straight from the
    // layout's list, which must follow the same order as the group's children.
    EXPECT_EQ(Texts(group->layout->CopyChildren()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DynamicControlGroup, FlowsItemsIntoRowsAndTakesTheirRightAndBottomEnds) {
    const auto group = std::make_shared<DynamicControlGroup>("Flow", 0, 0, 100, 0);
    const auto items = ItemsOfWidths({40, 40, 40}, 10);
    for (const auto& item : items) group->AddItem(item);
    group->SetBounds(0, 0, 100, 0);
    // Two items fill 80 of the 100, and a third would end at 120, so it starts a new row at top
    // 10. The group then shrinks to the right end of the longer row, 80, and to the bottom of the
    // second row, 20.
    EXPECT_EQ(BoxOf(*items[2]), (Box{10, 0, 40, 10})) << "the third wraps";
    EXPECT_EQ(group->width, 80);
    EXPECT_EQ(group->height, 20);
    EXPECT_EQ(group->GetWidth(), 80);
    EXPECT_EQ(group->GetHeight(), 20);
}

TEST(ControlGroup, ReportsItsLayoutsPreferredSize) {
    const auto column = std::make_shared<VerticalControlGroup>("Group", 0, 0, 0, 0, true);
    EXPECT_EQ(column->GetWidth(), 0);
    for (const auto& item : ItemsOfWidths({50, 80}, 10)) column->AddItemDirect(item);
    EXPECT_EQ(column->GetWidth(), 80);
    EXPECT_EQ(column->GetHeight(), 20);
    // The same two items in a stretching group: their widths 50 and 80 no longer reach the group's
    // preferred width, because the wrapper around each answers for it.
    const auto stretched = std::make_shared<VerticalControlGroup>("Group", 0, 0, 0, 0, false);
    for (const auto& item : ItemsOfWidths({50, 80}, 10)) stretched->AddItem(item);
    EXPECT_EQ(stretched->GetWidth(), 16) << "a stretch wrapper prefers 16 whatever its item";
}

TEST(ControlGroup, ClearChildrenEmptiesTheGroupAndItsLayoutAndShrinksIt) {
    const auto group = std::make_shared<VerticalControlGroup>("Group", 0, 0, 0, 0, true);
    const auto item = Keeps(50, 10);
    // A grandchild, there to show that clearing reaches below the group's own items.
    item->AddChild(Keeps(5, 5));
    group->AddItemDirect(item);
    group->ClearChildren();
    // The group and its layout hold separate lists, so both have to be emptied; the sizes checked
    // at the end then fall back to 0 x 0.
    EXPECT_TRUE(group->CopyChildren().empty());
    EXPECT_TRUE(group->layout->CopyChildren().empty());
    EXPECT_TRUE(item->CopyChildren().empty()) << "each item's own children are cleared too";
    EXPECT_EQ(group->width, 0);
    EXPECT_EQ(group->height, 0);
}

TEST(ControlGroup, AddItemLetsALayoutAddItsChildrenWhileAddItemDirectAddsTheLayout) {
    const auto row = std::make_shared<HorizontalControlGroup>("Row", 0, 0, 0, 0);
    const auto a = Keeps(10, 10), b = Keeps(20, 10);
    const auto inner = std::make_shared<VerticalControlGroup>("Inner", 0, 0, 0, 0, true);
    // The one layout with two children is passed to both groups below, so the difference in their
    // child lists comes from the method used: two controls after AddItem, the layout itself after
    // AddItemDirect.
    const auto layoutItem = inner->layout;
    layoutItem->AddChild(a);
    layoutItem->AddChild(b);
    row->AddItem(layoutItem);
    EXPECT_EQ(guitest::Names(row->CopyChildren()), (std::vector<std::string>{"KeepsSize", "KeepsSize"}));
    const auto direct = std::make_shared<HorizontalControlGroup>("Row", 0, 0, 0, 0);
    direct->AddItemDirect(layoutItem);
    EXPECT_EQ(direct->CopyChildren(), Control::ChildList{layoutItem});
}

TEST(ControlGroup, AddItemsEndsInTheSameLayoutAsAddingOneByOneWithOnePass) {
    const auto oneByOne = std::make_shared<VerticalControlGroup>("Group", 0, 0, 100, 0, false);
    const auto batch = std::make_shared<VerticalControlGroup>("Group", 0, 0, 100, 0, false);
    // The typed pointers are kept to read passes later; AddItems itself takes a list of plain
    // control pointers, hence the third vector.
    std::vector<std::shared_ptr<CountingItem>> single, batched;
    std::vector<Control::ControlPtr> batchItems;
    for (int i = 0; i < 5; ++i) {
        single.push_back(std::make_shared<CountingItem>());
        oneByOne->AddItem(single.back());
        batched.push_back(std::make_shared<CountingItem>());
        batchItems.push_back(batched.back());
    }
    batch->AddItems(batchItems);
    for (std::size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(BoxOf(*batched[i]), BoxOf(*single[i])) << i;
        EXPECT_EQ(batched[i]->passes, 1) << i;
    }
    // The first item sits in the group during all five adds, its own included, and each add lays
    // out the whole group again. In the batch the same item is placed once.
    EXPECT_EQ(single.front()->passes, 5) << "one pass per item added after it";
    EXPECT_EQ(BoxOf(*batch), BoxOf(*oneByOne));
    EXPECT_EQ(guitest::Names(batch->CopyChildren()), guitest::Names(oneByOne->CopyChildren()));
}
