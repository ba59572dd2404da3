// The VR document's main window as Initialize builds it: hidden in the
// root's tree, placed facing the user, the slice frame and the three
// orientation buttons in order, and what each button's click sets.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/geometric.hpp>

#include "anatomy/views/PlaneMatrices.h"
#include "foundation/time/Clock.h"
#include "support/GLTestWindow.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/PictureButton3D.h"
#include "vr/scene/BodyAreaFrame3D.h"
#include "vr/scene/VRDocument.h"

using namespace controltest;

namespace {

// Checks the layout of the document's main window and clicks its orientation buttons by gaze. The
// window is built once and shared by the tests, so SetUp only fetches it and its children, and
// TearDown puts the slice back to the axial view that the layout test expects. A click is a dwell:
// hover a button, then send the headset's events to the raw handlers with the clock moved between
// them.
class MainWindow : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        // The pictures are textures of the window's context.
        testsupport::TestWindow();
        // The document lives for the process: it is built once.
        if (!document->MainWindow) document->Initialize();
        ASSERT_TRUE(document->MainWindow);
        window = document->MainWindow;
        children = window->CopyChildren();
        // The tests address the children by position: the slice frame is 0 and the buttons are 1
        // to 3.
        ASSERT_EQ(children.size(), 4u);
        slice = std::dynamic_pointer_cast<BodyAreaFrame3D>(children[0]);
        ASSERT_TRUE(slice);
    }
    void TearDown() override {
        root->SetHovered(nullptr, kRightHand);
        GazeTracking = false;
        slice->SetOrientation(AxialPlaneMatrix, AxialPlaneFlipped);
        SimulatedHands::TearDown();
    }

    // A gaze dwell on the button: a short look first (a dwell clicks once
    // until a shorter look), then more than two seconds.
    void DwellOn(const std::shared_ptr<Control3D>& button) {
        vr::VREvent_t event{};
        event.trackedDeviceIndex = kHeadset;
        // The hover has to be set before the first event, because that event starts the dwell. The
        // second, 2100 ms later, exceeds the two seconds and clicks.
        root->SetHovered(button.get(), kRightHand);
        Interaction3D::GetInstance()->CallRawHandlers(event, vr::TrackedDevicePose_t{});
        clock.Advance(2100);
        Interaction3D::GetInstance()->CallRawHandlers(event, vr::TrackedDevicePose_t{});
        // Ends the hover, so the next call can begin a dwell on another button.
        root->SetHovered(nullptr, kRightHand);
    }

    ManualClock clock{5e8};
    std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    std::shared_ptr<Form3D> window;
    std::vector<std::shared_ptr<Control3D>> children;
    std::shared_ptr<BodyAreaFrame3D> slice;
};

bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::distance(a, b) < 1e-5f; }

}  // namespace

TEST_F(MainWindow, IsAHiddenChildOfTheRootFacingTheUserAtOnePointNineMetres) {
    const std::vector<std::shared_ptr<Control3D>> top = root->CopyChildren();
    EXPECT_EQ(std::count(top.begin(), top.end(), std::static_pointer_cast<Control3D>(window)), 1);
    EXPECT_TRUE(window->IsHidden());
    EXPECT_EQ(window->Color, glm::vec4(0.2f, 0.2f, 0.4f, 1.0f));
    EXPECT_EQ(window->Size, glm::vec2(1.5f, 1.75f));
    const glm::mat4 world = window->GetWorldMatrix();
    // Column 3 of a glm matrix is the position and column 2 the window's own z axis, which points
    // from z = -1.9 back towards the origin.
    EXPECT_TRUE(Near(world[3], glm::vec4(0.0f, 0.0f, -1.9f, 1.0f)));
    EXPECT_TRUE(Near(world[2], glm::vec4(0.0f, 0.0f, 1.0f, 0.0f))) << "facing the user";
    EXPECT_TRUE(Near(world[1], glm::vec4(0.0f, 1.0f, 0.0f, 0.0f))) << "upright";
}

TEST_F(MainWindow, HoldsTheAxialSliceFrameAndThenThreeButtonsUnderIt) {
    EXPECT_EQ(slice->GetFrameBufferName(), String("BodyAreaAxial"));
    EXPECT_EQ(slice->Size, glm::vec2(1.4f, 1.4f));
    EXPECT_EQ(slice->Color, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(slice->GetViewMatrix(), AxialPlaneMatrix);
    EXPECT_EQ(slice->Flip.load(), AxialPlaneFlipped);
    EXPECT_TRUE(slice->Overlays);
    // Half of 1.4 is 0.7, so the slice reaches up to 0.825 in a window whose top is at 0.875,
    // leaving 0.05 there as at the sides. The small z places it just in front of the window.
    EXPECT_TRUE(Near(slice->GetOwnLocalMatrix()[3], glm::vec4(0.0f, 0.125f, 0.001f, 1.0f)));
    // The buttons are 0.2 wide and 0.25 apart, which leaves gaps of 0.05. The first begins at
    // -0.7, in line with the slice's left edge.
    const float xs[] = {-0.6f, -0.35f, -0.1f};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto button = std::dynamic_pointer_cast<PictureButton3D>(children[k + 1]);
        ASSERT_TRUE(button) << "child " << k + 1;
        EXPECT_TRUE(Near(button->GetOwnLocalMatrix()[3], glm::vec4(xs[k], -0.725f, 0.01f, 1.0f))) << "button " << k;
        EXPECT_EQ(button->Color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_EQ(button->Size, glm::vec2(0.2f, 0.2f));
        EXPECT_EQ(button->PictureScale, 0.9f);
    }
}

TEST_F(MainWindow, EachButtonSetsItsPlanesOrientationAndFlip) {
    // Dwelling clicks only while gaze tracking is on; TearDown switches it off again.
    GazeTracking = true;
    struct Case {
        std::size_t child;
        const glm::dmat4* matrix;
        bool flip;
    };
    // The slice starts out axial, so the axial button comes third, when it has something to
    // change. The sagittal button is repeated to show that it works again after another one was
    // used.
    for (const Case c : {Case{1, &CoronalPlaneMatrix, CoronalPlaneFlipped}, Case{2, &SagittalPlaneMatrix, SagittalPlaneFlipped},
                         Case{3, &AxialPlaneMatrix, AxialPlaneFlipped}, Case{2, &SagittalPlaneMatrix, SagittalPlaneFlipped}}) {
        DwellOn(children[c.child]);
        EXPECT_EQ(slice->GetViewMatrix(), *c.matrix) << "button " << c.child;
        EXPECT_EQ(slice->Flip.load(), c.flip) << "button " << c.child;
    }
}
