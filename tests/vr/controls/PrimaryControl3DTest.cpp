// The root's hover: picking along controller rays, the pointing-controller
// rule, carrying, and the hover stamp.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/time/Clock.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/ControlTestSupport.h"

using namespace controltest;

namespace {

// Points controller rays at controls with fixed hit distances and checks which one the root
// reports as hovered. UpdateHover picks through the tree, and its return value, the enter and
// leave events and the hover time must agree on whether the hover changed.
const glm::vec4 kOrigin(0.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 kAhead(0.0f, 0.0f, -1.0f, 0.0f);

class RootHover : public SimulatedHands {
protected:
    // Uses the root held at the time of the call, so a test that replaces the root must do so
    // before adding hits.
    std::shared_ptr<RecordingControl> AddHit(float distance) {
        auto control = Control3D::Make<RecordingControl>(root.get(), glm::mat4(1.0f), distance);
        root->AddChild(control);
        return control;
    }

    std::shared_ptr<PrimaryControl3D> root = Control3D::Make<PrimaryControl3D>();
};

}  // namespace

TEST_F(RootHover, TheNearestHitIsHoveredAndTheResultSaysWhetherItChanged) {
    auto far = AddHit(2.0f);
    auto near = AddHit(1.0f);
    EXPECT_TRUE(root->UpdateHover(kRightHand, kOrigin, kAhead));
    EXPECT_EQ(root->GetHovered(), near.get());
    EXPECT_FALSE(root->UpdateHover(kRightHand, kOrigin, kAhead)) << "same control again";
    EXPECT_EQ(near->events, (std::vector<std::string>{"enter2"}));
}

TEST_F(RootHover, EqualDistancesGoToTheLowerAddress) {
    auto a = AddHit(1.5f);
    auto b = AddHit(1.5f);
    root->UpdateHover(kLeftHand, kOrigin, kAhead);
    EXPECT_EQ(root->GetHovered(), std::min<Control3D*>(a.get(), b.get()));
}

TEST_F(RootHover, OnlyPointingControllersMoveTheHover) {
    auto target = AddHit(1.0f);
    EXPECT_FALSE(root->UpdateHover(kHeadset, kOrigin, kAhead));
    EXPECT_FALSE(root->UpdateHover(kTracker, kOrigin, kAhead));
    // SetUp leaves both hands at 0, the value that lets a hand point; any change here affects the
    // right hand only, so the left one can still hover below.
    RightHandTool = 3;
    EXPECT_FALSE(root->UpdateHover(kRightHand, kOrigin, kAhead)) << "a hand holding another tool";
    EXPECT_EQ(root->GetHovered(), nullptr);
    EXPECT_TRUE(root->UpdateHover(kLeftHand, kOrigin, kAhead));
    EXPECT_EQ(root->GetHovered(), target.get());
}

TEST_F(RootHover, CarryingFreezesTheHover) {
    auto first = AddHit(1.0f);
    root->UpdateHover(kRightHand, kOrigin, kAhead);
    root->Carrying = true;
    // At 0.5 it would beat the hovered control at 1.0, so only carrying can keep the hover where
    // it is.
    auto nearer = AddHit(0.5f);
    EXPECT_FALSE(root->UpdateHover(kRightHand, kOrigin, kAhead));
    EXPECT_EQ(root->GetHovered(), first.get());
    root->Carrying = false;
    EXPECT_TRUE(root->UpdateHover(kRightHand, kOrigin, kAhead));
    EXPECT_EQ(root->GetHovered(), nearer.get());
    EXPECT_EQ(first->events, (std::vector<std::string>{"enter2", "leave2"}));
}

TEST_F(RootHover, ARayThatHitsNothingClearsTheHoverAndRestartsTheStamp) {
    // The clock is in place before the root is rebuilt, so no time the root takes comes from
    // another clock.
    ManualClock clock(10000);
    root = Control3D::Make<PrimaryControl3D>();
    auto target = AddHit(1.0f);
    root->UpdateHover(kRightHand, kOrigin, kAhead);
    clock.Advance(700);
    EXPECT_EQ(root->GetHoverTime(), 700);
    target->SetHidden(true);
    EXPECT_TRUE(root->UpdateHover(kRightHand, kOrigin, kAhead));
    EXPECT_EQ(root->GetHovered(), nullptr);
    // The hover starts at 10000 and reads 700 at 10700; clearing it there restarts the count, so
    // 10950 reads 250.
    EXPECT_EQ(root->GetHoverTime(), 0);
    clock.Advance(250);
    EXPECT_EQ(root->GetHoverTime(), 250);
}

TEST_F(RootHover, AHoveredControlThatDiesIsClearedFromTheRoot) {
    // Hovered directly, outside the tree: its last holder is the test.
    auto loner = Control3D::Make<RecordingControl>(nullptr, glm::mat4(1.0f), 1.0f);
    root->SetHovered(loner.get(), kRightHand);
    ASSERT_EQ(root->GetHovered(), loner.get());
    // The root must drop its pointer when the control is destroyed, or GetHovered would return a
    // dangling address.
    loner.reset();
    EXPECT_EQ(root->GetHovered(), nullptr);
}
