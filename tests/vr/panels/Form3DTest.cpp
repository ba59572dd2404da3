// Carrying a window by its handle through the stand-in's input passes on a
// manual clock: the grab distance held while the controller turns, presses
// that miss the handle, the frozen hover after a release, and the carry
// ended by the next trigger press of either hand.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "foundation/time/Clock.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/panels/Button3D.h"
#include "vr/panels/CarryTestSupport.h"
#include "vr/panels/Form3D.h"

using namespace controltest;
using namespace carrytest;

namespace {

// Used both to place the form in SetUp and to work out where the handle must be after a turn, so
// the two cannot drift apart.
constexpr float kGrabDistance = 1.5f;

class FormCarry : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        GazeTracking = false;
        // A tree of the test's own, handed to each Pass; picking finds only what is added to it,
        // not the controls under the process root.
        scene = Control3D::Make<Control3D>(nullptr, glm::mat4(1.0f), -1);
        form = Control3D::Make<Form3D>(nullptr, glm::mat4(1.0f));
        // The handle's centre follows from this size: half of it is (0.5, 0.4), and half the
        // handle's 0.1 side further in lies (-0.45, 0.35). Changing the size means changing the
        // translation below and HandleCentre too.
        form->Size = glm::vec2(1.0f, 0.8f);
        // The handle's centre, (-0.45, 0.35) from the form's, straight
        // ahead of the right hand (x = 0.2) at the grab distance.
        form->SetTranslation(glm::vec3(0.65f, -0.35f, -kGrabDistance));
        // A button beside the form, in the left hand's line.
        button = Control3D::Make<Button3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(-0.2f, 0.0f, -1.0f)));
        // It covers x from -0.3 to -0.1, clear of the form, whose left edge is at 0.65 - 0.5 =
        // 0.15, so a straight ray meets one or the other.
        button->Size = glm::vec2(0.2f, 0.2f);
        scene->AddChild(form);
        scene->AddChild(button);
    }
    void TearDown() override {
        // The flag outlasts a release and lives on the shared root. Left set, it would make
        // updateHover return early in the next test, and no hover would be picked.
        root->Carrying = false;
        root->SetHovered(nullptr, kRightHand);
        GazeTracking = false;
        SimulatedHands::TearDown();
    }

    void Aim(std::uint32_t hand, const vr::HmdMatrix34_t& pose, std::uint64_t pressed) {
        vr::sim::Control().SetPose(hand, pose);
        // The pad is reported as touched in every case, even with nothing pressed. Nothing reacts
        // until the next Pass.
        vr::sim::Control().SetButtons(hand, pressed, kPad);
    }
    // Where the handle's centre is, in the world.
    glm::vec3 HandleCentre() const {
        // The fourth component is 1, so the form's translation applies as well as its rotation.
        return glm::vec3(form->GetWorldMatrix() * glm::vec4(-0.45f, 0.35f, 0.0f, 1.0f));
    }

    ManualClock clock{1e6};
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    std::shared_ptr<Control3D> scene;
    std::shared_ptr<Form3D> form;
    std::shared_ptr<Button3D> button;
};

}  // namespace

TEST_F(FormCarry, AFormGrabbedByItsHandleStaysAtTheGrabDistanceAlongTheTurningRay) {
    // The ray runs from (0.2, 0, 0) down -z and meets the handle's centre at (0.2, 0, -1.5).
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    // The later checks mean nothing unless the grab succeeded, so the test stops here if it did
    // not.
    ASSERT_TRUE(root->Carrying);
    EXPECT_TRUE(form->IsHandleHovered());
    EXPECT_EQ(form->GetFillColor(), glm::vec4(0.75f, 0.75f, 0.75f, 1.0f));
    EXPECT_EQ(form->GetBorderColor(), glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
    // The last step swings 60 degrees at once, from 30 to -30, so the distance must hold for large
    // jumps as well as small ones.
    for (const float yaw : {10.0f, 20.0f, 30.0f, -30.0f}) {
        // The hand also moves by (0, 0.1, 0.05), so the form has to follow both its position and
        // its turn.
        Aim(kRightHand, Pose(0.2f, 0.1f, 0.05f, yaw), kTrigger);
        clock.Advance(11);
        Pass(scene);
        const float a = yaw * 3.14159265f / 180.0f;
        // The ray is the pose's third column reversed. At 30 degrees it is (-0.5, 0, -0.866),
        // which puts the handle near (-0.55, 0.1, -1.249).
        const glm::vec3 expected = glm::vec3(0.2f, 0.1f, 0.05f) + kGrabDistance * glm::vec3(-std::sin(a), 0.0f, -std::cos(a));
        const glm::vec3 handle = HandleCentre();
        EXPECT_NEAR(glm::distance(handle, expected), 0.0f, 1e-4f) << "turned " << yaw;
        // The form turns with the controller: its normal is the ray's reverse.
        const glm::vec3 normal = glm::normalize(glm::vec3(form->GetWorldMatrix()[2]));
        EXPECT_NEAR(glm::dot(normal, glm::vec3(std::sin(a), 0.0f, std::cos(a))), 1.0f, 1e-4f) << "turned " << yaw;
    }
    EXPECT_EQ(root->GetHovered(), form.get());
}

TEST_F(FormCarry, ATriggerOnTheFormOutsideTheHandleMovesNothingAndFreezesNothing) {
    // The ray meets the form's middle, not its handle.
    Aim(kRightHand, Pose(0.65f, -0.35f, 0.0f, 0.0f), kTrigger);
    // Taken before the pass, so that a move made by the press itself would show as well.
    const glm::mat4 before = form->GetWorldMatrix();
    Pass(scene);
    EXPECT_EQ(root->GetHovered(), form.get());
    EXPECT_FALSE(root->Carrying);
    EXPECT_FALSE(form->IsHandleHovered());
    EXPECT_EQ(form->GrabbingDevice, std::int32_t(kRightHand)) << "the device is only recorded";
    // Turning with the trigger held would drag a carried form along, as in the test above; here
    // the matrix must stay exactly equal.
    Aim(kRightHand, Pose(0.65f, -0.35f, 0.0f, 20.0f), kTrigger);
    Pass(scene);
    EXPECT_EQ(form->GetWorldMatrix(), before);
    // Not frozen: the hover follows the ray off the form.
    Aim(kRightHand, Pose(5.0f, 0.0f, 0.0f, 0.0f), 0);
    Pass(scene);
    EXPECT_EQ(root->GetHovered(), nullptr);
    // The device is cleared although the ray has already left the form.
    EXPECT_EQ(form->GrabbingDevice, -1) << "the trigger is up";
}

TEST_F(FormCarry, AfterAReleaseTheHoverStaysOnTheFormUntilTheNextTriggerPress) {
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    ASSERT_TRUE(root->Carrying);
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), 0);
    Pass(scene);
    // Taken after the release pass; both later comparisons are exact, so the form may not move at
    // all from here on.
    const glm::mat4 placed = form->GetWorldMatrix();
    // The right hand now points at the button: nothing highlights it.
    Aim(kRightHand, Pose(-0.2f, 0.0f, 0.0f, 0.0f), 0);
    // The button is in the ray, but updateHover returns before picking while Carrying is set, so
    // its border keeps the colour of an unhovered button.
    Pass(scene);
    EXPECT_TRUE(root->Carrying) << "the flag outlasts the release";
    EXPECT_EQ(root->GetHovered(), form.get());
    EXPECT_EQ(button->GetBorderColor(), glm::vec4(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(form->GetWorldMatrix(), placed) << "released: the form stays where it is";
    // The next press ends the carry; the one after that moves the hover.
    Aim(kRightHand, Pose(-0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    EXPECT_FALSE(root->Carrying);
    // The trigger is still held, but Carrying is now clear, so this pass picks again and finds the
    // button.
    Pass(scene);
    EXPECT_EQ(root->GetHovered(), button.get());
    EXPECT_EQ(button->GetBorderColor(), glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(form->GetWorldMatrix(), placed);
}

TEST_F(FormCarry, ATriggerHeldAfterEndingACarryOnTheHandleDoesNotTakeTheFormUpAgain) {
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), 0);
    Pass(scene);
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    ASSERT_FALSE(root->Carrying);
    // The ray rests on the handle and the trigger is down, just as when the form was first
    // grabbed; what is lacking is a new press.
    for (int pass = 0; pass < 3; ++pass) Pass(scene);
    EXPECT_FALSE(root->Carrying) << "the held press stays the press that ended the carry";
}

TEST_F(FormCarry, TheOtherHandsTriggerEndsTheCarryOnceTheCarryingHandLetsGo) {
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    ASSERT_TRUE(root->Carrying);
    vr::sim::Control().SetButtons(kLeftHand, kTrigger, 0);
    Pass(scene);
    EXPECT_TRUE(root->Carrying) << "the right hand still holds it";
    // The left trigger has to come up first, so that pulling it again below is a new press.
    vr::sim::Control().SetButtons(kLeftHand, 0, 0);
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), 0);
    Pass(scene);
    ASSERT_TRUE(root->Carrying);
    vr::sim::Control().SetButtons(kLeftHand, kTrigger, 0);
    Pass(scene);
    EXPECT_FALSE(root->Carrying);
    // The press that ends the carry is recorded like any other, so the device is now the left
    // hand.
    EXPECT_EQ(form->GrabbingDevice, std::int32_t(kLeftHand));
}

TEST_F(FormCarry, TheHeadsetAndAHandWithAnotherToolDoNotCarry) {
    // The event goes straight to the form without a pass, so the hover has to be set by hand.
    root->SetHovered(form.get(), kRightHand);
    vr::VRControllerState001_t pressed{};
    pressed.ulButtonPressed = kTrigger;
    vr::TrackedDevicePose_t pose{};
    // This pose would grab the handle if it came from a hand, so the device alone accounts for the
    // refusal.
    pose.mDeviceToAbsoluteTracking = Pose(0.2f, 0.0f, 0.0f, 0.0f);
    vr::VREvent_t fromHeadset{};
    fromHeadset.trackedDeviceIndex = kHeadset;
    EXPECT_FALSE(form->HandleControllerEvent(fromHeadset, pose, pressed));
    RightHandTool = 3;
    // The same aim and press start a carry in the first test; only the tool differs.
    Aim(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f), kTrigger);
    Pass(scene);
    EXPECT_FALSE(root->Carrying);
}

TEST(FormHandle, TheHandleIsATenCentimetreSquareInTheTopLeftCorner) {
    auto form = Control3D::Make<Form3D>(nullptr, glm::mat4(1.0f));
    form->Size = glm::vec2(1.5f, 1.75f);
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    // The matrix is passed in and is not the form's own, which is the identity here, so the
    // results must follow the argument.
    const std::array<glm::vec4, 4> c = form->GetHandleCorners(m);
    // Half the size is (0.75, 0.875), so the form's left edge is at 1 - 0.75 = 0.25 and its top at
    // 2 + 0.875 = 2.875. The corners run bottom left, bottom right, top right, top left.
    const std::array<glm::vec4, 4> expected = {glm::vec4(0.25f, 2.775f, 3.0f, 1.0f), glm::vec4(0.35f, 2.775f, 3.0f, 1.0f),
                                               glm::vec4(0.35f, 2.875f, 3.0f, 1.0f), glm::vec4(0.25f, 2.875f, 3.0f, 1.0f)};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(glm::distance(c[k], expected[k]), 0.0f, 1e-6f) << "corner " << k;
    glm::vec4 hit;
    const glm::vec4 ahead(0.0f, 0.0f, -1.0f, 0.0f);
    // The ray starts two units in front of the plane z = 3, inside the handle's x from 0.25 to
    // 0.35 and y from 2.775 to 2.875.
    EXPECT_TRUE(form->HitHandle(m, glm::vec4(0.3f, 2.8f, 5.0f, 1.0f), ahead, hit));
    EXPECT_NEAR(hit.z, 3.0f, 1e-6f);
    EXPECT_FALSE(form->HitHandle(m, glm::vec4(0.4f, 2.8f, 5.0f, 1.0f), ahead, hit)) << "right of the handle";
    EXPECT_FALSE(form->HitHandle(m, glm::vec4(0.3f, 2.8f, 1.0f, 1.0f), ahead, hit)) << "behind the ray's origin";
    // The ray runs parallel to the form's plane and never crosses it, so there is no distance to
    // work out.
    EXPECT_FALSE(form->HitHandle(m, glm::vec4(0.3f, 2.8f, 5.0f, 1.0f), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), hit))
        << "edge-on";
}
