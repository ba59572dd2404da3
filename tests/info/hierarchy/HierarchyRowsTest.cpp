// The rows of a four-level tree: their connector columns and arrows, the
// label colours, and the mouse (hover, plain, Shift, Ctrl and Alt clicks,
// the side boxes and the right click). The drawn rows are read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <ostream>
#include <algorithm>
#include <string>
#include <vector>

#include "gui/widgets/CheckBox.h"
#include "info/support/HierarchyFixture.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"

namespace {

// root (hidden)
//   Group            no structure
//     Branch         structure
//       Leaf A       structure
//       Leaf B       structure
//     Tail           structure, last child
//       Tail Leaf    structure, last child
//   Other            structure
class HierarchyRows : public hierarchytest::HierarchyFixture {
protected:
    // Nodes are made parents first, since each call takes its parent's pointer, and siblings in
    // the order in which their rows are expected.
    void SetUp() override {
        HierarchyFixture::SetUp();
        hidden = Node(900, nullptr, nullptr, "Root");
        group = Node(901, hidden, nullptr, "Group");
        // Structure and node names differ on purpose: rows are looked up as "Branch", so a row
        // with a structure must be labelled by it, while Group, which has none, falls back on its
        // node's name.
        branch = Node(902, group, Structure("Branch"), "Branch node");
        leafA = Node(903, branch, Structure("Leaf A"), "Leaf A node");
        leafB = Node(904, branch, Structure("Leaf B"), "Leaf B node");
        tail = Node(905, group, Structure("Tail"), "Tail node");
        tailLeaf = Node(906, tail, Structure("Tail Leaf"), "Tail Leaf node");
        other = Node(907, hidden, Structure("Other"), "Other node");
        // These are the four nodes with children. With all of them open the tree gives seven rows,
        // as the hidden root gets none.
        for (HierarchyNode* n : {hidden, group, branch, tail}) SetNodeExpanded(n, true);
        tree->SetCurrentRoot(hidden);
        Build();
    }
    static Element* Structure(const char* name) { return Element::CreateCustom(name); }
    // Rebuild just queues the work, so the rows change when the queue is drained.
    void Build() {
        tree->Rebuild();
        RenderTaskQueue::RunAll();
    }
    // ASSERT_TRUE cannot be used in a function that returns a value. A missing row is therefore
    // recorded as a failure with its text, and null is returned.
    std::shared_ptr<HierarchyItemControl> Row(const char* text) {
        auto row = RowNamed(text);
        EXPECT_TRUE(row) << text;
        return row;
    }
    static MouseEventArgs LeftClick() { return widgettest::Click(1, 1); }
    // A left click made with the modifier keys given held.
    static MouseEventArgs LeftClickWith(bool shift, bool control, bool alt) {
        MouseEventArgs e = LeftClick();
        e.shiftKey = shift;
        e.controlKey = control;
        e.altKey = alt;
        return e;
    }

    // SetUp assigns these anew for each test, so no expansion or visibility carries over through
    // them.
    HierarchyNode *hidden, *group, *branch, *leafA, *leafB, *tail, *tailLeaf, *other;
};

// Depth counts from 1 at the children of the hidden root, which are also the top-level rows.
struct ColumnCase {
    const char* row;
    // "line" or "blank" per connector column, outermost first.
    std::vector<std::string> columns;
    bool topLevel, lastChild, hasChildren;
    int relativeDepth;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.row; }

class HierarchyRowColumns : public HierarchyRows, public ::testing::WithParamInterface<ColumnCase> {};

}  // namespace

TEST_F(HierarchyRows, ExpandedNodesGiveTheirRowsInTreeOrder) {
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group", "Branch", "Leaf A", "Leaf B", "Tail", "Tail Leaf",
                                                    "Other"}));
    SetNodeExpanded(branch, false);
    Build();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Group", "Branch", "Tail", "Tail Leaf", "Other"}));
}

TEST_P(HierarchyRowColumns, ConnectorColumnsAndArrowFollowTheAncestors) {
    const ColumnCase& c = GetParam();
    const auto row = Row(c.row);
    ASSERT_TRUE(row);
    std::vector<std::string> columns;
    std::shared_ptr<HierarchyItemControl::ChildArrow> arrow;
    // Cells are visited in row order, so the bars are collected outermost first. A row without
    // bars leaves the vector empty, which is what the first two levels expect.
    for (const auto& cell : row->GetCells()) {
        if (const auto bar = std::dynamic_pointer_cast<HierarchyItemControl::ChildVerticalBar>(cell))
            columns.push_back(bar->blank ? "blank" : "line");
        if (const auto a = std::dynamic_pointer_cast<HierarchyItemControl::ChildArrow>(cell)) arrow = a;
    }
    EXPECT_EQ(columns, c.columns);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->topLevel, c.topLevel);
    EXPECT_EQ(arrow->lastChild, c.lastChild);
    EXPECT_EQ(arrow->hasChildren, c.hasChildren);
    EXPECT_EQ(arrow->relativeDepth, c.relativeDepth);
    // A top-level arrow is one line height wide, a deeper one two.
    EXPECT_EQ(arrow->GetWidth(), (c.topLevel ? 1 : 2) * LineHeight());
}

// A bar column tells whether an ancestor has a later sibling. Leaf A lies under Branch, which Tail
// follows, so its column is a line; Tail Leaf lies under Tail, the last child, so its column is
// blank. Columns begin at depth 3.
INSTANTIATE_TEST_SUITE_P(Rows, HierarchyRowColumns,
                         ::testing::Values(ColumnCase{"Group", {}, true, false, true, 1},
                                           ColumnCase{"Branch", {}, false, false, true, 2},
                                           ColumnCase{"Leaf A", {"line"}, false, false, false, 3},
                                           ColumnCase{"Leaf B", {"line"}, false, true, false, 3},
                                           ColumnCase{"Tail", {}, false, true, true, 2},
                                           ColumnCase{"Tail Leaf", {"blank"}, false, true, false, 3},
                                           ColumnCase{"Other", {}, true, true, false, 1}),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) {
                             std::string name = info.param.row;
                             // Test names may not contain blanks, so "Leaf A" becomes "LeafA".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST_F(HierarchyRows, DrawnRowsShowConnectorsAndIconsInGreen) {
    // Blending is context state that outlasts this test, so it is switched off again after the
    // draw.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClear(GL_COLOR_BUFFER_BIT);
    root->DrawGui();
    SaveWindowPng("hierarchy-rows.png");
    glDisable(GL_BLEND);
    // Green: the connector colour (4, 231, 56) and the icons' triangles.
    auto greenIn = [this](const Control::ControlPtr& cell, const std::shared_ptr<HierarchyItemControl>& row) {
        int count = 0;
        // A cell's position is relative to its row and the row's to the tree, so the three offsets
        // add up to window pixels.
        const int x0 = tree->GetLeft() + row->GetLeft() + cell->GetLeft();
        const int y0 = tree->GetTop() + row->GetTop() + cell->GetTop();
        for (int y = y0; y < y0 + cell->GetHeight(); ++y)
            for (int x = x0; x < x0 + cell->GetWidth(); ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The connector colour passes with 231 > 150, 4 < 100 and 56 < 120. White label
                // text fails on its red value, so it is not counted.
                count += (p.g > 150 && p.r < 100 && p.b < 120) ? 1 : 0;
            }
        return count;
    };
    const auto leafA = Row("Leaf A");
    const auto tailLeaf = Row("Tail Leaf");
    const auto groupRow = Row("Group");
    const auto otherRow = Row("Other");
    // Cell 0 is the first bar column in a row that has one, as here and for Tail Leaf. For Group
    // and Other, which have no bars, it is the arrow.
    EXPECT_GT(greenIn(leafA->GetCells().at(0), leafA), 0) << "the tee column of Leaf A";
    EXPECT_EQ(greenIn(tailLeaf->GetCells().at(0), tailLeaf), 0) << "the blank column of Tail Leaf";
    EXPECT_GT(greenIn(groupRow->GetCells().at(0), groupRow), 10) << "the expanded icon of Group";
    EXPECT_EQ(greenIn(otherRow->GetCells().at(0), otherRow), 0) << "a top-level leaf draws nothing";
}

TEST_F(HierarchyRows, LabelColourFollowsMouseHighlightAndShownColour) {
    // The label is the last cell of a row, after the bars and the arrow.
    const auto label = std::dynamic_pointer_cast<HierarchyItemControl::ChildLabel>(Row("Branch")->GetCells().back());
    ASSERT_TRUE(label);
    Element* s = branch->element;
    // Black is set while the structure is still hidden, so the white that follows shows that a
    // hidden structure's colour is not used.
    s->SetColor(Color(0, 0, 0, 255));
    EXPECT_EQ(label->LabelColour(), Color(255, 255, 255, 255)) << "hidden";
    // Sides left out of the braces are false. One shown side is enough for the label to take the
    // structure's colour, with black replaced by a grey.
    Element::SetVisible(s, {.left = true});
    EXPECT_EQ(label->LabelColour(), HierarchyItemControl::ShownBlackGrey) << "shown black";
    s->SetColor(Color(10, 200, 30, 255));
    EXPECT_EQ(label->LabelColour(), Color(10, 200, 30, 255)) << "shown in its colour";
    // The structure is still shown in its own colour, so the blue that follows shows that the
    // highlight takes precedence.
    Element::Highlight(s, false, false);
    EXPECT_EQ(label->LabelColour(), HierarchyItemControl::LinkBlue) << "highlighted";
}

TEST_F(HierarchyRows, ARowsLabelGoesBackToItsColourWhenThePointerLeaves) {
    const auto label = std::dynamic_pointer_cast<HierarchyItemControl::ChildLabel>(Row("Branch")->GetCells().back());
    ASSERT_TRUE(label);
    Element* s = branch->element;
    s->SetColor(Color(10, 200, 30, 255));
    Element::SetVisible(s, {.left = true});
    // The pointer is moved through Control, not by calling the row's handlers, so this covers the
    // way from the label under the pointer to the structure's highlight.
    Control::SetMouseOver(label);
    EXPECT_EQ(label->LabelColour(), HierarchyItemControl::LinkBlue) << "under the pointer";
    Control::SetMouseOver(nullptr);
    EXPECT_FALSE(s->highlighted);
    EXPECT_EQ(label->LabelColour(), Color(10, 200, 30, 255)) << "the pointer gone";
}

TEST_F(HierarchyRows, APlainClickExpandsOrCollapsesAndRebuildsAtTheNextDrain) {
    MouseEventArgs e = LeftClick();
    Row("Branch")->OnLeftClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_FALSE(IsNodeExpanded(branch));
    // The click changes the node's state at once but leaves the rows to the queue. Until it is
    // drained, the leaves' rows still exist.
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"HierarchyControl::Rebuild"});
    RenderTaskQueue::RunAll();
    EXPECT_EQ(RowNamed("Leaf A"), nullptr);

    MouseEventArgs leaf = LeftClick();
    Row("Other")->OnLeftClick(leaf);
    EXPECT_TRUE(leaf.consumed) << "a leaf consumes the click";
    // With no children there is nothing to open, so no rebuild is queued.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(HierarchyRows, ShiftShowsTheWholeSubtreeOnBothSidesAndAgainHidesIt) {
    // Collapsed first, so the leaves have no rows. That they are shown all the same proves that
    // the click walks the nodes and not the visible rows.
    SetNodeExpanded(branch, false);
    Build();
    MouseEventArgs e = LeftClickWith(true, false, false);
    Row("Branch")->OnLeftClick(e);
    for (HierarchyNode* n : {branch, leafA, leafB})
        EXPECT_TRUE(n->element->shownLeft && n->element->shownRight) << n->name;
    // Tail is a sibling of Branch and lies outside the clicked subtree.
    EXPECT_FALSE(tail->element->shownLeft);
    // Both sides are now shown throughout the subtree, which turns the same click into a hide. It
    // gets fresh arguments because the first ones are already marked as consumed.
    MouseEventArgs again = LeftClickWith(true, false, false);
    Row("Branch")->OnLeftClick(again);
    for (HierarchyNode* n : {branch, leafA, leafB})
        EXPECT_FALSE(n->element->shownLeft || n->element->shownRight) << n->name;
}

TEST_F(HierarchyRows, ASideBoxSetsItsSideOfTheSubtreeOnly) {
    // The right side starts shown throughout, so a left box that also touched the right would be
    // noticed.
    for (HierarchyNode* n : {branch, leafA, leafB, tail, tailLeaf})
        Element::SetVisible(n->element, {.right = true});
    // A group without a structure: its subtree takes the box's own state.
    const auto groupLeft = Row("Group")->GetLeftBox();
    MouseEventArgs e = LeftClick();
    groupLeft->OnLeftClick(e);
    for (HierarchyNode* n : {branch, leafA, leafB, tail, tailLeaf}) {
        EXPECT_TRUE(n->element->shownLeft) << n->name;
        EXPECT_TRUE(n->element->shownRight) << n->name;
    }
    // A structure row's box: its structure's flag, then the subtree's.
    MouseEventArgs off = LeftClick();
    // Branch was shown on the left by the click on Group, so this click turns the left side off
    // for it and its leaves, while the right side stays on.
    Row("Branch")->GetLeftBox()->OnLeftClick(off);
    for (HierarchyNode* n : {branch, leafA, leafB}) {
        EXPECT_FALSE(n->element->shownLeft) << n->name;
        EXPECT_TRUE(n->element->shownRight) << n->name;
    }
    // Tail keeps what the Group click gave it, since it is not below Branch.
    EXPECT_TRUE(tail->element->shownLeft);
}

TEST_F(HierarchyRows, CtrlOpensTheStructuresPageAndOnStructureUidZeroActsAsAPlainClick) {
    testsupport::LogCapture log;
    MouseEventArgs e = LeftClickWith(false, true, false);
    Row("Branch")->OnLeftClick(e);
    EXPECT_EQ(selected, std::vector<std::int32_t>{branch->elementUid});
    EXPECT_TRUE(log.HasMessage("Info Item: Info Item Clicked - URL=" + std::to_string(branch->elementUid)));
    // Opening the page replaces the plain click's action, so the branch must not collapse as well.
    EXPECT_TRUE(IsNodeExpanded(branch));

    MouseEventArgs plain = LeftClickWith(false, true, false);
    // Group has no structure and so no page to open. The click collapses it instead, and the list
    // of selected uids stays at one entry.
    Row("Group")->OnLeftClick(plain);
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_FALSE(IsNodeExpanded(group));
}

TEST_F(HierarchyRows, AltOpensTheColourFormOnTheStructure) {
    ASSERT_TRUE(colourForm->IsHidden());
    MouseEventArgs none = LeftClickWith(false, false, true);
    Row("Group")->OnLeftClick(none);
    // The click is used up even though no form opens, so it does not turn into a plain click
    // either.
    EXPECT_TRUE(none.consumed);
    EXPECT_TRUE(colourForm->IsHidden()) << "a row without a structure opens nothing";
    // Alt pressed only after a click, before it is handled, is not part
    // of it.
    Hold(platform::VK_MENU, true);
    // The key is held now, but the arguments say it was not when the click was made. The form
    // staying hidden shows that the handler goes by the arguments.
    MouseEventArgs late = LeftClick();
    Row("Branch")->OnLeftClick(late);
    Hold(platform::VK_MENU, false);
    EXPECT_TRUE(colourForm->IsHidden());
    MouseEventArgs e = LeftClickWith(false, false, true);
    Row("Branch")->OnLeftClick(e);
    EXPECT_FALSE(colourForm->IsHidden());
    // Changing the form's example colour reaches Branch's structure, which proves that the form
    // was opened for this row and not merely shown.
    colourForm->SetExample(Color(1, 2, 3, 255));
    EXPECT_EQ(branch->element->GetColor(), Color(1, 2, 3, 255));
}

TEST_F(HierarchyRows, HoverHighlightsTheSubtreeAndLeavingClearsIt) {
    Row("Branch")->OnMouseEnter();
    // The hovered uid is the node's own, 902 for Branch, and not that of its structure.
    EXPECT_EQ(HoveredHierarchyUid(), branch->uid);
    for (HierarchyNode* n : {branch, leafA, leafB}) EXPECT_TRUE(n->element->highlighted) << n->name;
    EXPECT_FALSE(tail->element->highlighted);
    // Leaf A is entered without leaving Branch first, so entering a row has to replace the former
    // highlight and not add to it.
    Row("Leaf A")->OnMouseEnter();
    EXPECT_TRUE(leafA->element->highlighted);
    EXPECT_FALSE(branch->element->highlighted);
    EXPECT_FALSE(leafB->element->highlighted);
    Row("Leaf A")->OnMouseLeave();
    EXPECT_EQ(HoveredHierarchyUid(), 0);
    // Leaving must also empty the shared highlight list, not just reset the hovered uid.
    EXPECT_TRUE(Element::GetHighlightList().empty());
}

TEST_F(HierarchyRows, ARightClickLogsItsScopeAndAsksForTheMenuOfStructureRowsOnly) {
    testsupport::LogCapture log;
    MouseEventArgs e = widgettest::Click(1, 1, MouseEventType::RightRelease);
    Row("Branch")->OnRightClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(menuAskedFor, std::vector<HierarchyNode*>{branch});
    const auto messages = log.Messages();
    // One right click writes the same text twice, so the exact count is checked. It is taken
    // before the click on Group, which is not part of it.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Info Item: Info Item Right Clicked (Text=Branch)"), 2);
    MouseEventArgs onGroup = widgettest::Click(1, 1, MouseEventType::RightRelease);
    Row("Group")->OnRightClick(onGroup);
    EXPECT_TRUE(onGroup.consumed);
    // The size is still 1 from Branch: a row without a structure consumes the right click but asks
    // for no menu.
    EXPECT_EQ(menuAskedFor.size(), 1u);
}
