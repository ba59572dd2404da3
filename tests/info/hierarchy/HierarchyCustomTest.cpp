// The runtime-object tree built from the element groups, the saved
// expansion, and rebuilds asked for on the mouse input thread while the main
// thread drains.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "gl/meshes/ComplexObject.h"
#include "info/support/HierarchyFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Drives the fixture's tree through element groups, saved expansion and clicks, with the test
// itself acting as the main thread that empties RenderTaskQueue. Group signals, loads and clicks
// queue a named task instead of rebuilding on the spot, so rows and the runtime-object tree are
// inspected after RunAll, or after a direct call to DoUpdateCustomHierarchy. Waiting looks at the
// queue before it is emptied, to show that repeated requests collapse into one task. The last test
// adds a second thread that toggles a node while this one drains.
class HierarchyCustom : public hierarchytest::HierarchyFixture {
protected:
    static std::size_t Waiting(const char* name) {
        std::size_t count = 0;
        // Counts matches rather than stopping at the first, so a task queued twice would show as
        // 2.
        for (const String& waiting : RenderTaskQueue::WaitingNames()) count += waiting == name ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(HierarchyCustom, GroupsWithStructuresGetNodesFromUid100WithTheRootStructureFirst) {
    ElementGroup empty("Empty Group", true, 7100000);
    Element* dropped = Element::CreateCustom("Dropped");
    ElementGroup::AddElement(&empty, dropped, false);
    // Adding and removing leaves a group that exists but holds nothing, which is different from a
    // group never filled.
    ElementGroup::RemoveElement(&empty, dropped);

    ElementGroup group("Tools Group", true, 7200000);
    // Uses the same number as the group. It is added between the two tools, so its first place
    // among the children comes from the tree and not from the order of adding.
    Element* rootStructure = Element::FindOrCreate(7200000);
    Element* first = Element::CreateCustom("First Tool");
    Element* second = Element::CreateCustom("Second Tool");
    ElementGroup::AddElement(&group, first, false);
    ElementGroup::AddElement(&group, rootStructure, false);
    ElementGroup::AddElement(&group, second, false);

    // The elements were added with `false`, that is without the signal, so the test asks for the
    // update itself.
    tree->DoUpdateCustomHierarchy();
    const auto custom = tree->GetCustomHierarchy();
    ASSERT_TRUE(custom && custom->root);
    EXPECT_EQ(custom->root->uid, 1);
    EXPECT_EQ(std::string(custom->root->name), "Runtime Objects");
    ASSERT_EQ(custom->root->children.size(), 1u) << "the empty group gets no node";
    const HierarchyNode* groupNode = custom->root->children[0];
    EXPECT_EQ(groupNode->uid, 100);
    EXPECT_EQ(std::string(groupNode->name), "Tools Group");
    EXPECT_EQ(groupNode->element, group.GetOwnElement());
    ASSERT_EQ(groupNode->children.size(), 3u);
    EXPECT_EQ(groupNode->children[0]->element, rootStructure);
    EXPECT_EQ(groupNode->children[0]->order, 1);
    // Numbering runs on from the group's 100 in the order of listing: 101 for the root structure,
    // then 102 and 103 for the tools.
    EXPECT_EQ(groupNode->children[0]->uid, 101);
    EXPECT_EQ(groupNode->children[1]->uid, 102);
    EXPECT_EQ(groupNode->children[2]->uid, 103);
    // The tools have an order of their own that starts at 1 again, so the first tool and the root
    // structure both carry 1; `order` alone does not identify a child.
    EXPECT_EQ(groupNode->children[1]->order, 1);
    EXPECT_EQ(groupNode->children[2]->order, 2);

    // Rows need a body-area tree; the runtime objects follow its rule.
    HierarchyNode* area = Node(50, nullptr, nullptr, "Area");
    Node(51, area, nullptr, "Only Child");
    tree->SetCurrentRoot(area);
    RenderTaskQueue::RunAll();
    // The current root gets no row itself, so "Area" is missing. The runtime objects follow the
    // body area's rows, and the blank name stands where the root structure is listed.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Only Child", "Tools Group", "", "First Tool",
                                                    "Second Tool"}));
}

TEST_F(HierarchyCustom, AFiltersMeshInAScanVolumesGroupIsListedUnderThatGroup) {
    // A scan volume's group, as the body area's series names it; a mesh
    // filter adds its result there with the signal.
    auto scan = std::make_shared<BasicVolumeTexture>("Body Area Series");
    Element* mesh = Element::CreateCustom("Marching Cubes [Isosurface=0.100000]");
    Element::AttachObject(mesh, ComplexObject::MakeSphere(glm::dvec3(0.0), 5.0f, 16, 8), Element::KindCalculated);
    ElementGroup::AddElement(&scan->GetElementGroup(), mesh, true);
    // The signal sent by the `true` above has queued the update, so draining is enough and no
    // direct call is needed.
    RenderTaskQueue::RunAll();

    const auto custom = tree->GetCustomHierarchy();
    ASSERT_TRUE(custom && custom->root);
    const HierarchyNode* listed = nullptr;
    // Searches by name instead of taking the first child, so the check does not depend on which
    // other groups exist or where this one is listed.
    for (const HierarchyNode* group : custom->root->children)
        if (std::string(group->name) == "Body Area Series")
            for (const HierarchyNode* child : group->children)
                if (child->element == mesh) listed = child;
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::string(listed->name), "Marching Cubes [Isosurface=0.100000]");
    ElementGroup::RemoveElement(&scan->GetElementGroup(), mesh);
    Element::DetachObject(mesh);
}

TEST_F(HierarchyCustom, ABurstOfGroupChangesLeavesOneTask) {
    for (int i = 0; i < 20; ++i) ElementGroupChanged()(nullptr);
    // Must be read before RunAll empties the queue. Twenty signals leave a single task, since an
    // update covers all changes made before it runs.
    EXPECT_EQ(Waiting("HierarchyControl::DoUpdateCustomHierarchy"), 1u);
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(tree->GetCustomHierarchy());
}

TEST_F(HierarchyCustom, SavedExpansionHoldsOneItemPerExpandedNodeAndLoadsBack) {
    HierarchyNode* area = Node(20, nullptr, nullptr, "Area");
    HierarchyNode* child = Node(27, area, nullptr, "Child");
    Node(28, child, nullptr, "Grandchild");
    tree->SetCurrentRoot(area);
    // The area alone is expanded. The child has a child of its own and could be expanded too, but
    // is not, so a single item is expected.
    SetNodeExpanded(area, true);

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* top = document.NewElement("Info");
    document.InsertFirstChild(top);
    // Saving has nowhere to write without a parent element and reports that by returning false.
    EXPECT_FALSE(tree->SerializeExpanded(true, 0, nullptr));
    ASSERT_TRUE(tree->SerializeExpanded(true, 0, top));
    const tinyxml2::XMLElement* items = top->FirstChildElement("HierarchyItems");
    ASSERT_TRUE(items);
    int count = 0;
    for (const auto* item = items->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
        EXPECT_EQ(item->IntAttribute("HUID"), 20);
        ++count;
    }
    EXPECT_EQ(count, 1);

    // A document without "HierarchyItems" changes nothing but still rebuilds.
    SetNodeExpanded(child, true);
    // Empties the queue so that the task found below can come from the load alone.
    RenderTaskQueue::RunAll();
    tinyxml2::XMLElement* bare = document.NewElement("Bare");
    EXPECT_TRUE(tree->SerializeExpanded(false, 0, bare));
    EXPECT_TRUE(IsNodeExpanded(child));
    // Compares the whole list, so a second task of any name would fail as well.
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"HierarchyControl::Rebuild"});

    // Loading the saved part restores exactly its nodes.
    EXPECT_TRUE(tree->SerializeExpanded(false, 0, top));
    EXPECT_TRUE(IsNodeExpanded(area));
    // The child was expanded after saving and is not among the items, so loading collapses it: the
    // saved set replaces the current one and is not merged into it.
    EXPECT_FALSE(IsNodeExpanded(child));
}

TEST_F(HierarchyCustom, ExpandsOnTheMouseThreadBuildTheRowsOnceAtEachDrain) {
    HierarchyNode* area = Node(30, nullptr, nullptr, "Area");
    HierarchyNode* branch = Node(31, area, nullptr, "Branch");
    // Twenty leaves make the two states easy to tell apart: 21 rows with the branch expanded, 1
    // with it collapsed.
    for (int i = 0; i < 20; ++i) Node(40 + i, branch, nullptr, "Leaf");
    tree->SetCurrentRoot(area);
    // A first build is needed to have a row that can be clicked.
    tree->Rebuild();
    RenderTaskQueue::RunAll();
    auto branchRow = RowNamed("Branch");
    ASSERT_TRUE(branchRow);

    // Written here and read by the mouse thread, hence atomic. It ends the clicking early if the
    // drains are done first.
    std::atomic<bool> stop{false};
    std::thread mouse([&] {
        // The row of the first build: rows are replaced meanwhile, and an
        // old row still toggles its node safely.
        for (int i = 0; i < 400 && !stop; ++i) {
            MouseEventArgs e = widgettest::Click(1, 1);
            branchRow->OnLeftClick(e);
        }
    });
    int drains = 0;
    while (drains < 200) {
        // Taken anew in each pass. However many clicks arrived since the last drain, the count may
        // rise by one at most; it stays the same if nothing was queued.
        const std::uint64_t before = tree->GetBuildCount();
        RenderTaskQueue::RunAll();
        EXPECT_LE(tree->GetBuildCount() - before, 1u);
        ++drains;
    }
    // The order matters: after the join no click can come, so the final drain handles whatever the
    // last clicks queued. Without it the rows could lag behind the node's state.
    stop = true;
    mouse.join();
    RenderTaskQueue::RunAll();
    // Every build ran in a drain: at most one per drain, never one per click.
    EXPECT_LE(tree->GetBuildCount(), std::uint64_t(drains) + 2);
    const std::size_t rows = RowNames().size();
    // How many clicks got through depends on timing, so the expected count is taken from the
    // node's final state.
    EXPECT_EQ(rows, IsNodeExpanded(branch) ? 21u : 1u);
}
