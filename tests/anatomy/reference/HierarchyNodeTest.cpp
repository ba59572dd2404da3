// The hierarchy tree's operations, one case per behaviour in one table:
// building from loaded entries, attaching, finding, sorting and filtering.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Builds small node trees from literal rows and checks what linking, lookup, sorting, filtering,
// expansion and element changes do to them. Each row becomes a node in a table, the table is
// linked from the root down, then siblings are sorted. The cases are plain functions in a list,
// and a single parametrised test runs one per instance. Nodes live only as long as their case, but
// elements are found again by number through static functions, so the cases that create them use
// separate number ranges.
struct Entry {
    // Several rows may share a key, while parent holds the uid of the node to hang below, not a
    // key.
    std::int32_t key, uid, parent, element, order;
};

// Nodes filed by key as the loader files them; the first entry's node is
// the root.
struct Tree {
    // Every node must be in the table before linking starts, as children are looked up there. The
    // root is taken from the table's beginning, so each list gives key 0 to its root row alone.
    explicit Tree(const std::vector<Entry>& entries) {
        for (const Entry& e : entries)
            table.emplace(e.key, std::make_unique<HierarchyNode>(e.uid, e.parent, e.element, e.order, ""));
        root = table.begin()->second.get();
        root->AttachLoadedChildren(table);
        root->SortChildren();
    }
    // The uid must exist in the tree, since the result of Find is dereferenced unchecked.
    std::vector<std::int32_t> Children(std::int32_t uid) {
        std::vector<std::int32_t> uids;
        for (const HierarchyNode* child : root->Find(uid)->children) uids.push_back(child->uid);
        return uids;
    }
    // Owns the nodes; root and the child lists are plain pointers into it, valid only while this
    // Tree lives.
    HierarchyNodeTable table;
    HierarchyNode* root = nullptr;
};

struct Case {
    const char* name;
    // Returns void because the ASSERT macros leave the function with a bare return.
    std::function<void()> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HierarchyCases : public testing::TestWithParam<Case> {};

TEST_P(HierarchyCases, Behave) { GetParam().check(); }

// Node 2 has order 5 and node 3 order 2, so sorting must reverse the order in which they are
// listed.
const std::vector<Entry> Family = {{0, 1, 0, 0, 0}, {1, 2, 1, 0, 5}, {1, 3, 1, 0, 2}};

// A root 1 with children 2 (itself with child 4) and 3 (a leaf).
std::vector<Entry> ThreeLevels() { return {{0, 1, 0, 0, 0}, {1, 2, 1, 0, 1}, {1, 3, 1, 0, 2}, {2, 4, 2, 0, 0}}; }

const std::vector<Case> Cases = {
    {"ChildrenSortedByOrderAtDepthOne",
     [] {
         Tree tree(Family);
         EXPECT_EQ(tree.Children(1), (std::vector<std::int32_t>{3, 2}));
         EXPECT_EQ(tree.root->Find(2)->depth, 1);
         EXPECT_EQ(tree.root->Find(3)->depth, 1);
         EXPECT_EQ(tree.root->depth, 0);
         EXPECT_TRUE(tree.root->hasChildren);
     }},
    {"EntryNamingAGrandchildHangsBelowIt",
     [] {
         // The root's entries hang 2, 3 below 2 and 4 below 3; the entry
         // filed under 2 names 2's grandchild 4 as its parent.
         Tree tree({{0, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 2, 0, 0}, {1, 4, 3, 0, 0}, {2, 9, 4, 0, 0}});
         EXPECT_EQ(tree.Children(4), (std::vector<std::int32_t>{9}));
         ASSERT_NE(tree.root->Find(9), nullptr);
         // Depth counts the links from the root: 1 is at 0, 2 at 1, 3 at 2, 4 at 3 and 9 at 4.
         EXPECT_EQ(tree.root->Find(9)->depth, 4);
     }},
    {"SixteenthChildRaisesTheCapacityTo30",
     [] {
         HierarchyNode parent(1, 0, 0, 0, "");
         std::vector<std::unique_ptr<HierarchyNode>> children;
         for (int i = 0; i < 16; ++i) {
             children.push_back(std::make_unique<HierarchyNode>(100 + i, 1, 0, i, ""));
             ASSERT_TRUE(parent.AttachChild(children.back().get()));
             // Indices 0 to 14 fit the first block of 15; index 15, the sixteenth child, doubles
             // it to 30.
             EXPECT_EQ(parent.children.capacity(), i < 15 ? 15u : 30u) << "child " << i + 1;
         }
         for (int i = 0; i < 16; ++i) EXPECT_EQ(parent.children[i]->uid, 100 + i);
     }},
    {"FindOfADoubledUidReturnsTheOneFromTheLastChild",
     [] {
         Tree tree({{0, 1, 0, 0, 0}, {1, 2, 1, 0, 1}, {1, 3, 1, 0, 2}, {2, 7, 2, 0, 0}, {3, 7, 3, 0, 0}});
         // Both 2 and 3 have a child 7. Node 3 sorts last with order 2, so its child is the one
         // found.
         EXPECT_EQ(tree.root->Find(7)->parent->uid, 3);
         EXPECT_EQ(tree.root->Find(8), nullptr);
     }},
    {"FilterZeroMatchesALeafWithoutMarkingIt",
     [] {
         HierarchyNode leaf(5, 0, 0, 0, "");
         EXPECT_TRUE(leaf.MatchesFilter(0));
         EXPECT_EQ(leaf.expanded, 0);
     }},
    {"FilterZeroOnAParentStopsAfterTheLastChild",
     [] {
         Tree tree(ThreeLevels());
         EXPECT_TRUE(tree.root->MatchesFilter(0));
         EXPECT_EQ(tree.root->expanded, 1);
         // Leaf 3 matches zero and ends the visit. Had node 2 been visited, its leaf 4 would have
         // matched and marked it.
         EXPECT_EQ(tree.root->Find(2)->expanded, 0) << "the first child was visited";
     }},
    {"PositiveCodeExpandsThePathToItsElement",
     [] {
         Tree tree({{0, 1, 0, 0, 0}, {1, 2, 1, 0, 1}, {1, 3, 1, 0, 2}, {2, 4, 2, 44, 0}});
         EXPECT_TRUE(tree.root->MatchesFilter(44));
         EXPECT_EQ(tree.root->expanded, 1);
         EXPECT_EQ(tree.root->Find(2)->expanded, 1);
         // Only the ancestors of the match are marked; the matching node keeps its flag at 0.
         EXPECT_EQ(tree.root->Find(4)->expanded, 0);
         EXPECT_EQ(tree.root->Find(3)->expanded, 0);
         HierarchyNode other(1, 0, 0, 0, "");
         EXPECT_FALSE(other.MatchesFilter(44));
     }},
    {"NegativeCodeExpandsThePathToAShownElement",
     [] {
         Tree tree(ThreeLevels());
         Element* shown = Element::FindOrCreate(-91000004);
         Element::SetVisible(shown, {false, true, false});
         tree.root->Find(4)->element = shown;
         EXPECT_TRUE(tree.root->MatchesFilter(-1));
         EXPECT_EQ(tree.root->expanded, 1);
         EXPECT_EQ(tree.root->Find(2)->expanded, 1);
         EXPECT_EQ(tree.root->Find(3)->expanded, 0);
     }},
    {"SmallestCodeClearsEveryFlagWithNothingShown",
     [] {
         Tree tree(ThreeLevels());
         tree.root->ExpandToDepth(5);
         // Depth 5 exceeds the tree, so even leaf 4 is marked. This proves there were flags for
         // the filter to clear.
         ASSERT_EQ(tree.root->Find(4)->expanded, 1);
         EXPECT_FALSE(tree.root->MatchesFilter(INT_MIN));
         std::unordered_set<std::int32_t> expanded;
         tree.root->CollectExpanded(expanded);
         EXPECT_TRUE(expanded.empty());
     }},
    {"FlagLeftByAnEarlierCallEndsTheVisit",
     [] {
         Tree tree(ThreeLevels());
         // No node carries element 12345, so the true result comes from this flag alone. A caller
         // wanting a fresh answer has to clear old flags first.
         tree.root->expanded = 1;
         EXPECT_TRUE(tree.root->MatchesFilter(12345));
     }},
    {"NodesNamingTheirOwnUidAsParentHangOnceWithoutACycle",
     [] {
         // A second node 2 filed under 2 and a second node 1 filed under 1:
         // each hangs once below the first of its uid, never below itself.
         Tree tree({{0, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {2, 2, 2, 0, 0}, {1, 1, 1, 0, 1}});
         EXPECT_EQ(tree.Children(1), (std::vector<std::int32_t>{2, 1}));
         // Reached by index because two nodes have uid 2, and Find could return the nested one.
         const HierarchyNode* first2 = tree.root->children[0];
         ASSERT_EQ(first2->children.size(), 1u);
         EXPECT_TRUE(first2->children[0]->children.empty());
         EXPECT_TRUE(tree.root->children[1]->children.empty());
     }},
    {"ExpansionIsCollectedAndRestored",
     [] {
         Tree tree(ThreeLevels());
         tree.root->ExpandToDepth(0);
         std::unordered_set<std::int32_t> expanded;
         tree.root->CollectExpanded(expanded);
         EXPECT_EQ(expanded, (std::unordered_set<std::int32_t>{1}));
         // Restoring replaces the flags instead of adding to them: the root was expanded but is
         // not in the set, so it drops to 0.
         tree.root->RestoreExpanded({2, 4});
         EXPECT_EQ(tree.root->expanded, 0);
         EXPECT_EQ(tree.root->Find(2)->expanded, 1);
         tree.root->CollapseAll();
         expanded.clear();
         tree.root->CollectExpanded(expanded);
         EXPECT_TRUE(expanded.empty());
     }},
    {"VisibilityAndColourReachEveryDescendant",
     [] {
         Tree tree(ThreeLevels());
         for (std::int32_t uid : {1, 2, 3, 4}) tree.root->Find(uid)->element = Element::FindOrCreate(-92000000 - uid);
         tree.root->Find(2)->SetVisibleRecursive(true, false, true, false, false);
         EXPECT_TRUE(Element::Find(-92000002)->shownLeft);
         EXPECT_TRUE(Element::Find(-92000004)->shownLeft);
         EXPECT_FALSE(Element::Find(-92000004)->shownRight);
         // Nodes 3 and 1 are a sibling and the parent of 2, outside the subtree that was switched
         // on.
         EXPECT_FALSE(Element::Find(-92000003)->shownLeft);
         EXPECT_FALSE(Element::Find(-92000001)->shownLeft);
         tree.root->SetColorRecursive(Color(1, 2, 3, 4));
         for (std::int32_t uid : {1, 2, 3, 4}) EXPECT_EQ(Element::Find(-92000000 - uid)->GetColor(), Color(1, 2, 3, 4));
     }},
    {"HighlightReachesTheSubtreeFirstToLastWithoutTextOrSignal",
     [] {
         Tree tree(ThreeLevels());
         for (std::int32_t uid : {1, 2, 3, 4}) tree.root->Find(uid)->element = Element::FindOrCreate(-92000100 - uid);
         // The highlight list outlives a case, so it is emptied first, and before the counter is
         // connected so that clearing is not counted.
         Element::ClearHighlights(false);
         int signals = 0;
         // The scoped connection ends with the case; the slot refers to the local counter and must
         // not outlive it.
         const boost::signals2::scoped_connection counting = ElementHighlightChanged().connect([&] { ++signals; });
         tree.root->HighlightRecursive();
         // Parents come before their children and each subtree is finished before the next
         // sibling, hence 1, 2, 4, 3.
         EXPECT_EQ(Element::GetHighlightList(),
                   (std::vector<Element*>{Element::Find(-92000101), Element::Find(-92000102), Element::Find(-92000104),
                                          Element::Find(-92000103)}));
         EXPECT_TRUE(Element::Find(-92000104)->highlighted);
         EXPECT_EQ(Element::GetHighlightText(), "");
         EXPECT_EQ(signals, 0);
         Element::ClearHighlights(false);
     }},
};

// Case names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tree, HierarchyCases, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
