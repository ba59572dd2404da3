// The hierarchy window: the body areas' hierarchy ids read from the list
// file, the tree and the scroll bar as Build places them, the scroll
// fraction they share, and which rows a body area lists.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/HierarchyNode.h"
#include "gui/fonts/Font.h"
#include "info/hierarchy/NodeFlags.h"
#include "support/GLTestWindow.h"
#include "support/WorkingDirectoryScope.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/Scroller3D.h"

using namespace controltest;

namespace {

// Builds a small node tree by hand, writes a list of hierarchy ids to the list file, and checks
// the window made from the two. The fixture owns the nodes and the state that the window points
// to, and Window writes the list before making and building the window. The tests then follow an
// area number through the ids to the rows it lists, and follow the scroll fraction through the
// setters of the bar and the tree.
constexpr const char* kListFile = "Viewer/Data/Hierarchies.dat";

// forest (0) > body (1, expanded) > A (10), B (20, expanded) > B1 (21).
class HierarchyWindowTest : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        testsupport::TestWindow();
        // The forest has to come first, because every later Node call attaches to it through this
        // member.
        forest = Node(0, -1, "forest");
        body = Node(1, 0, "body");
        Node(10, 1, "node A");
        b = Node(20, 1, "node B");
        Node(21, 20, "node B1");
        for (HierarchyNode* node : {forest, body, b}) SetNodeExpanded(node, true);
        state.root = forest;
    }

    // Hands back a raw pointer while the vector keeps ownership. The pointer stays valid as the
    // vector grows, since only the unique_ptrs move. A negative parent uid marks the root; other
    // nodes go in through the forest, parents before their children.
    HierarchyNode* Node(std::int32_t uid, std::int32_t parentUid, const char* name) {
        nodes.push_back(std::make_unique<HierarchyNode>(uid, parentUid, 0, 0, name));
        HierarchyNode* node = nodes.back().get();
        if (parentUid < 0)
            node->depth = 0;
        else
            EXPECT_TRUE(forest->AttachChild(node));
        return node;
    }
    // A built window whose ids come from the list text.
    std::shared_ptr<HierarchyWindow3D> Window(const std::string& list) {
        directory.WriteText(kListFile, list);
        auto window = Control3D::Make<HierarchyWindow3D>(nullptr, glm::mat4(1.0f), &state);
        // Set before Build, because the placement test expects positions and sizes that fit this
        // size.
        window->Size = glm::vec2(1.5f, 1.75f);
        window->Build();
        return window;
    }
    // The names of the listed rows, in order.
    static std::vector<std::string> Rows(const HierarchyWindow3D& window) {
        std::vector<std::string> names;
        // Neighbouring atoms with the same node name count as one row, so two adjacent rows of
        // equal name would merge; the fixture's names all differ.
        for (const auto& atom : window.GetHierarchy()->GetAtoms())
            if (names.empty() || names.back() != atom->node->name) names.push_back(atom->node->name);
        return names;
    }

    // Declared first and so destroyed last, after the state and the nodes.
    const testsupport::WorkingDirectoryScope directory;
    HierarchyState state;
    std::vector<std::unique_ptr<HierarchyNode>> nodes;
    HierarchyNode *forest = nullptr, *body = nullptr, *b = nullptr;
};

bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::distance(a, b) < 1e-5f; }

}  // namespace

TEST_F(HierarchyWindowTest, TheIdsAreZeroFollowedByTheListFilesNumbers) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> ids;
    };
    // In the first case the leading zero is followed by 0 and 1234, then by a 0 for the empty
    // field after the last comma; the 56 on the second line does not appear.
    for (const Case& c : {Case{"0,1234,\n56", {0, 0, 1234, 0}}, Case{"7,8", {0, 7, 8}}, Case{"", {0}}}) {
        directory.WriteText(kListFile, c.text);
        EXPECT_EQ(HierarchyWindow3D::ReadHierarchyIds(), c.ids) << c.text;
        // Build is not called here: the ids are there as soon as the window is made.
        auto window = Control3D::Make<HierarchyWindow3D>(nullptr, glm::mat4(1.0f), &state);
        EXPECT_EQ(window->GetHierarchyIds(), c.ids) << c.text;
    }
    std::filesystem::remove(directory.Native(kListFile));
    EXPECT_EQ(HierarchyWindow3D::ReadHierarchyIds(), std::vector<std::int32_t>{0}) << "no file";
}

TEST_F(HierarchyWindowTest, BuildPlacesTheTreeAndTheScrollBarByTheWindowsHeight) {
    auto window = Window("1,20");
    const auto children = window->CopyChildren();
    ASSERT_EQ(children.size(), 2u);
    const auto tree = window->GetHierarchy();
    ASSERT_EQ(children[0], tree);
    // Column 3 of the matrix is the position. Taking both rectangles as centred, the tree spans
    // -0.7 to 0.65 across and the bar 0.65 to 0.7, so they meet without overlapping.
    EXPECT_TRUE(Near(tree->GetOwnLocalMatrix()[3], glm::vec4(-0.025f, 0.0f, 0.001f, 1.0f)));
    EXPECT_NEAR(tree->Size.x, 1.35f, 1e-6f);
    EXPECT_NEAR(tree->Size.y, 1.65f, 1e-6f);
    EXPECT_EQ(tree->Color, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    ASSERT_NE(tree->TextFont, nullptr);
    EXPECT_EQ(tree->TextFont->GetSize(), 32);
    EXPECT_TRUE(tree->GetAtoms().empty()) << "no body area chosen yet";
    const auto scroller = window->GetScroller();
    ASSERT_EQ(children[1], scroller);
    EXPECT_TRUE(Near(scroller->GetOwnLocalMatrix()[3], glm::vec4(0.675f, 0.0f, 0.001f, 1.0f)));
    EXPECT_NEAR(scroller->Size.x, 0.05f, 1e-6f);
    EXPECT_NEAR(scroller->Size.y, 1.65f, 1e-6f);
}

TEST_F(HierarchyWindowTest, ABodyAreaListsItsHierarchyFromTheTopAndAnUnknownOneNothing) {
    auto window = Window("1,20");
    struct Case {
        std::int32_t area;
        std::vector<std::string> rows;
    };
    // The area is an index into the ids 0, 1, 20. Area 1 gives the body, whose descendants are
    // listed without the body itself, and area 2 gives node B. Areas 3, 99 and -1 fall outside the
    // ids. Area 1 comes again at the end to show that an empty listing does not stick.
    const Case cases[] = {
        {1, {"node A", "node B", "node B1"}},
        {2, {"node B1"}},
        {99, {}},
        {3, {}},
        {-1, {}},
        {1, {"node A", "node B", "node B1"}},
    };
    for (const Case& c : cases) {
        // Moves the fraction off zero, so that the zero checked below can only come from
        // ShowBodyArea.
        window->GetScroller()->GetSetter()(0.8f, 0.8f);
        window->ShowBodyArea(c.area);
        EXPECT_EQ(Rows(*window), c.rows) << "body area " << c.area;
        EXPECT_EQ(window->GetScrollFraction(), 0.0f) << "body area " << c.area;
    }
}

TEST_F(HierarchyWindowTest, TheScrollBarStoresAnyFractionAndTheTreeClampsIt) {
    auto window = Window("1");
    // The first argument is what gets stored, even above 1; the 0.4 leaves no trace in either
    // fraction.
    window->GetScroller()->GetSetter()(1.4f, 0.4f);
    EXPECT_EQ(window->GetScrollFraction(), 1.4f);
    EXPECT_EQ(window->GetScroller()->GetFraction(), 1.4f);
    const Hierarchy3D::ScrollSetter treeSetter = window->GetHierarchy()->GetScrollSetter();
    ASSERT_TRUE(treeSetter);
    // The tree's setter limits to 0 through 1 before storing in the window: 1.4 becomes 1, -0.2
    // becomes 0 and 0.3 passes unchanged.
    for (const auto& [given, stored] : {std::pair{1.4f, 1.0f}, std::pair{-0.2f, 0.0f}, std::pair{0.3f, 0.3f}}) {
        treeSetter(given);
        EXPECT_EQ(window->GetScrollFraction(), stored) << given;
    }
}
