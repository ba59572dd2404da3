// Loading a body area's tree from the tiny phantom's hierarchy: the four
// messages, a number without a tree, an unknown node, "--no-infoform",
// tumour mode, and that a load hides the new tree's structures only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/support/PhantomManifest.h"
#include "gui/widgets/CheckBox.h"
#include "info/support/HierarchyFixture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/TumorStages.h"

namespace {

namespace fs = std::filesystem;

// The phantom's roots of body areas 1 and 2, from its own list.
std::vector<std::int32_t> PhantomRoots() {
    // If the file cannot be opened, nothing reaches the stream and the result is empty, which the
    // size check in SetUp then reports. std::stoi skips leading white space and throws on a piece
    // without a number, so this reader is more lenient about line breaks than the list reading
    // under test.
    std::ifstream in(phantom::Dir + "/Viewer/Data/Hierarchies.dat");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::int32_t> roots;
    std::string piece;
    while (std::getline(text, piece, ',')) roots.push_back(std::stoi(piece));
    return roots;
}

// The fixture itself writes neither data file. Each test decides which of Hierarchies.dat and
// Hierarchies.ykd exist before it loads, so a missing file can be a case of its own.
class HierarchyLoad : public hierarchytest::HierarchyFixture {
protected:
    void SetUp() override {
        HierarchyFixture::SetUp();
        // The scope member is constructed with the fixture, before SetUp runs, so WorkingDirectory
        // is read with the scope already in place.
        data = fs::path(std::string(WorkingDirectory)) / "Viewer" / "Data";
        fs::create_directories(data);
        roots = PhantomRoots();
        // The tests index roots[0] and roots[1] without a check of their own. A fatal failure here
        // keeps gtest from running the test body.
        ASSERT_GE(roots.size(), 2u);
    }
    void TearDown() override {
        // The switch is set through a free function and not held by the fixture, so it is put back
        // for the tests that follow in the same process.
        SetInfoFormDisabled(false);
        HierarchyFixture::TearDown();
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a load reads it. Binary mode keeps line breaks as given, and an earlier list is
    // replaced, not extended.
    void WriteList(const std::string& text) { std::ofstream(data / "Hierarchies.dat", std::ios::binary) << text; }
    void CopyHierarchy() {
        fs::copy_file(phantom::Dir + "/Viewer/Data/Hierarchies.ykd", data / "Hierarchies.ykd",
                      fs::copy_options::overwrite_existing);
    }
    std::string List(std::initializer_list<std::int32_t> uids) {
        std::string text;
        // The comma is chosen while text still lacks the new number, so the first one gets none:
        // {10, 20} gives "10,20".
        for (std::int32_t uid : uids) text += (text.empty() ? "" : ",") + std::to_string(uid);
        return text;
    }
    // A hidden box gives the empty string, so comparing with "" checks that no message is up.
    std::string Message() const { return box->IsShown() ? std::string(box->GetMessage()) : std::string(); }

    testsupport::WorkingDirectoryScope scope;
    fs::path data;
    // The root of body area n is roots[n - 1].
    std::vector<std::int32_t> roots;
};

// The two flags say which files exist before the load. An empty message means that no box is
// expected.
struct MessageCase {
    const char* name;
    bool list, hierarchy;
    int listKind;  // 0: the phantom's two roots, 1: three entries
    std::int32_t area;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class HierarchyLoadMessages : public HierarchyLoad, public ::testing::WithParamInterface<MessageCase> {};

}  // namespace

TEST_P(HierarchyLoadMessages, EndTheLoadWithTheirTextAndLeaveNoTree) {
    const MessageCase& c = GetParam();
    // The third entry just repeats the first root. With the 0 kept in front, the list then has
    // indices 0 to 3, so area 4 is the first one past its end.
    if (c.list) WriteList(c.listKind == 0 ? List({roots[0], roots[1]}) : List({roots[0], roots[1], roots[0]}));
    if (c.hierarchy) CopyHierarchy();
    tree->LoadHierarchy(c.area);
    EXPECT_EQ(Message(), c.message);
    if (*c.message) EXPECT_EQ(std::string(box->GetTitle()), "Hierarchy Loading...");
    EXPECT_EQ(tree->GetCurrentRoot(), nullptr);
    // A load that ends early must not leave a rebuild behind in the queue.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

// Both files are present in the cases about the area number, so their outcome comes from the
// number alone. The two file cases use the valid area 1 and take away one file each.
INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyLoadMessages,
    ::testing::Values(MessageCase{"AreaZeroDoesNothing", true, true, 0, 0, ""},
                      MessageCase{"AreaBeyondThreeEntries", true, true, 1, 4,
                                  "Unable to load the list of body areas hierarchies."},
                      MessageCase{"NegativeArea", true, true, 0, -1,
                                  "Unable to load the list of body areas hierarchies."},
                      MessageCase{"NoListFile", false, true, 0, 1,
                                  "Unable to load the file containing the hierarchy list."},
                      MessageCase{"NoHierarchyFile", true, false, 0, 1,
                                  "Unable to load the file containing the hierarchy."}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(HierarchyLoad, AnUnsoundHierarchyFileGivesTheThirdMessage) {
    WriteList(List({roots[0]}));
    // The list is sound and this file exists, so the load gets past the checks behind the other
    // messages and fails on the content.
    std::ofstream(data / "Hierarchies.ykd", std::ios::binary) << "not a hierarchy";
    tree->LoadHierarchy(1);
    EXPECT_EQ(Message(), "Unable to load the hierarchies.");
    EXPECT_EQ(tree->GetCurrentRoot(), nullptr);
}

TEST_F(HierarchyLoad, WithTheInformationFormDisabledNothingHappens) {
    SetInfoFormDisabled(true);
    // No file has been written, so a load that went ahead would show the message about the missing
    // list. The empty message and the empty list together show that it stopped before reading.
    tree->LoadHierarchy(1);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(tree->GetBodyAreaList(), std::vector<std::int32_t>{});
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(HierarchyLoad, AnAreaShowsItsTreeAndTheListIsReadAgainOnEveryLoad) {
    WriteList(List({roots[0], roots[1]}));
    CopyHierarchy();
    tree->LoadHierarchy(2);
    ASSERT_NE(tree->GetCurrentRoot(), nullptr);
    EXPECT_EQ(tree->GetCurrentRoot()->uid, roots[1]);
    // The list starts with a 0 that is not in the file, which lets an area number serve directly
    // as the index: area 2 finds roots[1] at index 2.
    EXPECT_EQ(tree->GetBodyAreaList(), (std::vector<std::int32_t>{0, roots[0], roots[1]}));
    RenderTaskQueue::RunAll();
    // The root has no row of its own, and the count matches its direct children because none of
    // them is opened yet.
    EXPECT_EQ(tree->GetRows().size(), tree->GetCurrentRoot()->children.size());

    // A line break before the second number makes that entry 0: no tree.
    WriteList(std::to_string(roots[0]) + ",\n" + std::to_string(roots[1]));
    // Area 1 is still valid in the new text, so the load succeeds. The changed last entry, 0 in
    // place of roots[1], shows that the file was read again.
    tree->LoadHierarchy(1);
    EXPECT_EQ(tree->GetCurrentRoot()->uid, roots[0]);
    EXPECT_EQ(tree->GetBodyAreaList(), (std::vector<std::int32_t>{0, roots[0], 0}));
}

TEST_F(HierarchyLoad, AnUnknownNodeClearsTheRootAndTheRowsGoAtTheNextRebuild) {
    // 424242 reads as a proper number but belongs to no node in the phantom's hierarchy, so the
    // second area passes the list check and fails at the lookup, without a message.
    WriteList(List({roots[0], 424242}));
    CopyHierarchy();
    tree->LoadHierarchy(1);
    RenderTaskQueue::RunAll();
    const std::size_t shown = tree->GetRows().size();
    // Without rows at this point, the final comparison with 0 would prove nothing.
    ASSERT_GT(shown, 0u);
    tree->LoadHierarchy(2);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(tree->GetCurrentRoot(), nullptr);
    RenderTaskQueue::RunAll();
    // Draining the queue after the failed load changes nothing: the rows of the former tree stay
    // although the root is already null.
    EXPECT_EQ(tree->GetRows().size(), shown);
    tree->Rebuild();
    RenderTaskQueue::RunAll();
    EXPECT_EQ(tree->GetRows().size(), 0u);
}

TEST_F(HierarchyLoad, LoadingAnotherAreaHidesTheNewTreesStructuresAndLeavesTheRest) {
    WriteList(List({roots[0], roots[1]}));
    CopyHierarchy();
    tree->LoadHierarchy(1);
    HierarchyNode* first = tree->GetCurrentRoot();
    ASSERT_TRUE(first && !first->children.empty());
    Element* kept = first->children.front()->element;
    tree->LoadHierarchy(2);
    HierarchyNode* second = tree->GetCurrentRoot();
    ASSERT_TRUE(second && !second->children.empty());
    Element* hidden = second->children.front()->element;
    ASSERT_TRUE(kept && hidden);
    // Visibility is set after both areas have been loaded, because a load hides the structures of
    // the tree it shows and would undo it.
    Element::SetVisible(kept, {.left = true, .right = true});
    Element::SetVisible(hidden, {.left = true, .right = false});
    // Opened so that the reload has something to collapse. The node pointer is used again after
    // that load, so the test relies on nodes outliving it.
    SetNodeExpanded(second->children.front(), true);

    tree->LoadHierarchy(2);
    EXPECT_FALSE(hidden->shownLeft);
    EXPECT_TRUE(kept->shownLeft && kept->shownRight);
    // Reset collapsed the tree to its root.
    EXPECT_FALSE(IsNodeExpanded(second->children.front()));
    EXPECT_TRUE(IsNodeExpanded(second));

    // HideStructures hides and keeps the expansion.
    Element::SetVisible(hidden, {.left = false, .right = true});
    SetNodeExpanded(second->children.front(), true);
    tree->HideStructures();
    EXPECT_FALSE(hidden->shownRight);
    EXPECT_TRUE(IsNodeExpanded(second->children.front()));
}

namespace {

// An orientation of 0, 1 or 2 changes what is shown; the case with 7 stands for a value outside
// that range.
struct TumorCase {
    const char* name;
    std::int32_t orientation;
    // Sides of the left-only, right-only and both-sided statuses, and of the target.
    std::array<std::pair<bool, bool>, 4> sides;
};

void PrintTo(const TumorCase& c, std::ostream* out) { *out << c.name; }

class HierarchyTumorMode : public HierarchyLoad, public ::testing::WithParamInterface<TumorCase> {};

}  // namespace

TEST_P(HierarchyTumorMode, SetsTheSidesShowsTheTargetAndExpandsAlongTheShownStructures) {
    const TumorCase& c = GetParam();
    WriteList(List({roots[0], roots[1]}));
    CopyHierarchy();
    tree->LoadHierarchy(1);
    HierarchyNode* area = tree->GetCurrentRoot();
    ASSERT_TRUE(area && area->children.size() >= 4);
    // The first three structures get a spread status and the fourth gets none, so whatever the
    // target shows comes from being the target.
    const std::int32_t leftOnly = area->children[0]->elementUid;
    const std::int32_t rightOnly = area->children[1]->elementUid;
    const std::int32_t both = area->children[2]->elementUid;
    const std::int32_t target = area->children[3]->elementUid;
    // Each orientation gets its own stage number, such as 7300002 for 2, so the records added by
    // the different cases do not meet under one key.
    const std::int32_t stage = 7300000 + c.orientation;
    TumorStage record;
    // The flags after the uid are left and right. Orientation 1 swaps them: {leftOnly, 1, 0} ends
    // up shown on the right.
    record.spread = {{leftOnly, 1, 0}, {rightOnly, 0, 1}, {both, 1, 1}};
    AddTumorStage(stage, record);
    // Set after the first load, which was needed to learn the uids. The load below is the one
    // under test.
    tumorMode = {c.orientation, stage, target};

    tree->LoadHierarchy(1);
    // Same order as the sides of the case, so one index serves both arrays.
    const std::int32_t uids[4] = {leftOnly, rightOnly, both, target};
    for (int i = 0; i < 4; ++i) {
        Element* e = Element::Find(uids[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(bool(e->shownLeft), c.sides[i].first) << "structure " << i;
        EXPECT_EQ(bool(e->shownRight), c.sides[i].second) << "structure " << i;
    }
    // The view is centred on the target once, even for orientation 7, which shows nothing.
    EXPECT_EQ(centredOn, std::vector<std::int32_t>{target});
    // The area's root is expanded exactly when something in it is shown.
    const bool anyShown = c.orientation <= 2;
    EXPECT_EQ(IsNodeExpanded(area), anyShown);
    // The target's row ticks the boxes of the sides it is shown on: a
    // "Left" tumour its LeftCheck alone.
    RenderTaskQueue::RunAll();
    bool rowFound = false;
    for (const std::shared_ptr<Control>& control : tree->GetRows()) {
        const auto row = std::dynamic_pointer_cast<HierarchyItemControl>(control);
        // The list is typed as plain controls, so entries that are not rows, have no node or
        // belong to another structure are passed over.
        if (!row || !row->GetNode() || row->GetNode()->elementUid != target) continue;
        rowFound = true;
        EXPECT_EQ(row->GetLeftBox()->IsChecked(), c.sides[3].first) << "the target's LeftCheck";
        EXPECT_EQ(row->GetRightBox()->IsChecked(), c.sides[3].second) << "the target's RightCheck";
    }
    // With orientation 7 the root stays collapsed, so no row is demanded; one that was found has
    // still had its boxes checked.
    if (c.orientation <= 2) EXPECT_TRUE(rowFound) << "the target's row is listed in the opened tree";
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, HierarchyTumorMode,
    ::testing::Values(
        TumorCase{"ZeroIsTheLeftTumourShownOnTheLeft", 0, {{{true, false}, {false, true}, {true, true}, {true, false}}}},
        TumorCase{"OneIsTheRightTumourAndMirrors", 1, {{{false, true}, {true, false}, {true, true}, {false, true}}}},
        TumorCase{"TwoShowsBothSides", 2, {{{true, true}, {true, true}, {true, true}, {true, true}}}},
        TumorCase{"SevenChangesNoStatus", 7, {{{false, false}, {false, false}, {false, false}, {false, false}}}}),
    [](const ::testing::TestParamInfo<TumorCase>& info) { return std::string(info.param.name); });
