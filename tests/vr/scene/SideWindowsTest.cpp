// The VR document's text and hierarchy windows as Initialize builds them:
// their place in the root's children after the tooltip and the main
// window, their look and placement, which one starts hidden, and the text
// window shown by every selection made in VR.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "support/GLTestWindow.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRSelection.h"
#include "vr/panels/BlockLabel3D.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/scene/VRDocument.h"

using namespace controltest;

namespace {

class SideWindows : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        testsupport::TestWindow();
        // The document lives for the process: it is built once.
        if (!document->MainWindow) document->Initialize();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // windows without checking them again.
        ASSERT_TRUE(document->TextWindow);
        ASSERT_TRUE(document->HierarchyWindow);
    }

    // Document and root are shared by the tests of the process, so a window hidden in one test is
    // still hidden in the next. Tests set the state they depend on first.
    std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
};

// The fourth component is compared too, so a point (w = 1) never matches a direction (w = 0).
bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::distance(a, b) < 1e-5f; }

// A missing control fails the count but does not stop the test; the index returned is then the
// list's size.
std::ptrdiff_t IndexIn(const std::vector<std::shared_ptr<Control3D>>& list, const std::shared_ptr<Control3D>& control) {
    EXPECT_EQ(std::count(list.begin(), list.end(), control), 1);
    return std::find(list.begin(), list.end(), control) - list.begin();
}

}  // namespace

TEST_F(SideWindows, FollowTheTooltipAndTheMainWindowInTheRoot) {
    const auto top = root->CopyChildren();
    const auto tooltip = IndexIn(top, document->Tooltip);
    const auto main = IndexIn(top, document->MainWindow);
    const auto text = IndexIn(top, document->TextWindow);
    const auto tree = IndexIn(top, document->HierarchyWindow);
    EXPECT_LT(tooltip, main);
    // The two windows must follow the main window directly, while the tooltip may stand anywhere
    // before it.
    EXPECT_EQ(text, main + 1);
    EXPECT_EQ(tree, text + 1);
}

TEST_F(SideWindows, StandOneAndAHalfMetresToTheLeftAndRightFacingTheUser) {
    struct Case {
        std::shared_ptr<Form3D> window;
        glm::vec3 point;
    };
    for (const Case& c : {Case{document->TextWindow, {-1.5f, 0.0f, -1.0f}},
                          Case{document->HierarchyWindow, {1.5f, 0.0f, -1.0f}}}) {
        EXPECT_EQ(c.window->Color, glm::vec4(0.2f, 0.2f, 0.4f, 1.0f));
        EXPECT_EQ(c.window->Size, glm::vec2(1.5f, 1.75f));
        // Column 3 of the matrix is the position, column 2 the z axis and column 1 the y axis. For
        // the window at (-1.5, 0, -1) the z axis must be about (0.83, 0, 0.55), pointing from the
        // window to the origin.
        const glm::mat4 world = c.window->GetWorldMatrix();
        EXPECT_TRUE(Near(world[3], glm::vec4(c.point, 1.0f))) << c.point.x;
        EXPECT_TRUE(Near(world[2], glm::vec4(glm::normalize(-c.point), 0.0f))) << "facing the user " << c.point.x;
        EXPECT_TRUE(Near(world[1], glm::vec4(0.0f, 1.0f, 0.0f, 0.0f))) << "upright " << c.point.x;
    }
}

TEST_F(SideWindows, AreBuiltTheHierarchyShownAndTheTextWindowShownBySelections) {
    ASSERT_TRUE(document->TextWindow->GetPage());
    ASSERT_TRUE(document->TextWindow->GetScroller());
    ASSERT_TRUE(document->HierarchyWindow->GetHierarchy());
    EXPECT_FALSE(document->HierarchyWindow->IsHidden());
    // The selection code's reference has to be locked before it can be compared with the
    // document's window.
    EXPECT_EQ(GetVRSelectionWindow().lock(), document->TextWindow);
}

TEST_F(SideWindows, EverySelectionFromVRShowsTheTextWindow) {
    // Hiding the window first makes the selection the cause of its being visible afterwards.
    document->TextWindow->SetHidden(true);
    SelectVRElement(5);
    EXPECT_FALSE(document->TextWindow->IsHidden());
    document->TextWindow->SetHidden(true);
    // Structure 5 is already selected, so this fails if showing the window depends on the
    // selection changing.
    document->SelectElement(5);
    EXPECT_FALSE(document->TextWindow->IsHidden()) << "the same structure again";
    document->TextWindow->SetHidden(true);
}
