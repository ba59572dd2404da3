// The volume frame's handlers through stand-in timelines and input passes:
// one hand moves the scene while its trigger is pressed, both hands turn
// and scale it, the headset's gaze highlights and, after a second, selects;
// nothing moves or picks while the 3D view is off. Before the first frame
// publishes the main view, template space is tracking space (1 unit = 1 m).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "support/LogCapture.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/scene/VolumeFrameScene.h"
#include "volume/elements/ElementGroup.h"

using namespace controllertest;

namespace {

// rfind with position 0 tests the start of a message and does not search further in, so a prefix
// has to match from the first character. The closing colon matters: "VR Scale: " matches a start
// line but not "VR Scale ended: ".
bool HasPrefix(const std::vector<std::string>& messages, const std::string& prefix) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

class VolumeFrameGestures : public VolumeFrameScene {
protected:
    // Sets the simulated pose at once, but the frame's gesture handlers see it in the next Pass.
    // Pick needs no Pass: the pick tests place a hand and call it directly.
    static void Place(std::uint32_t device, float x, float y, float z) {
        vr::sim::Control().SetPose(device, PoseAt(x, y, z));
    }
    BodyArea::UniformTransform Scene() const { return area->GetSceneTransform(); }
};

// The hand goes from its rest at x 0.2 to 0.3 and the scene's x follows by the same 0.1. The
// logged figure has another scale and sign, minus two thirds of the move: 0.1 gives -0.066667.
TEST_F(VolumeFrameGestures, OneHandMovesTheSceneWithTheHandAndLogsTheMove) {
    Buttons(kRight, kTrigger, 0);
    testsupport::LogCapture log;
    Place(kRight, 0.3f, 0.0f, 0.0f);
    Pass();
    const BodyArea::UniformTransform scene = Scene();
    EXPECT_NEAR(scene.translation.x, 0.1, 1e-6) << "the scene follows the hand";
    EXPECT_NEAR(scene.translation.y, 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(scene.translation.w, 1.0);
    EXPECT_TRUE(log.HasMessage("VR Translation: (-0.066667, 0.000000, 0.000000)"));
}

// The hand jumps 20 m, from x 0.2 to 20.2. That is over ten both in metres and in the log's
// measure, where it would be about 13.3. The step is dropped whole rather than shortened, so the
// translation is compared exactly.
TEST_F(VolumeFrameGestures, AMoveOverTenLogsABadTranslationAndLeavesTheScene) {
    Buttons(kRight, kTrigger, 0);
    testsupport::LogCapture log;
    Place(kRight, 20.2f, 0.0f, 0.0f);
    Pass();
    EXPECT_TRUE(HasPrefix(log.Messages(), "Bad Translation: "));
    EXPECT_FALSE(HasPrefix(log.Messages(), "VR Translation: "));
    EXPECT_EQ(Scene().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
}

// The trigger is down but the hand stays where the fixture's first pass saw it. A step of zero has
// to be told from a bad one, so neither log line may appear, in the pass of the press or in the
// one after it.
TEST_F(VolumeFrameGestures, AMoveOfZeroLogsNothingAndMovesNothing) {
    Buttons(kRight, kTrigger, 0);
    testsupport::LogCapture log;
    Pass();
    Pass();
    EXPECT_FALSE(HasPrefix(log.Messages(), "Bad Translation: "));
    EXPECT_FALSE(HasPrefix(log.Messages(), "VR Translation: "));
    EXPECT_EQ(Scene().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
}

// The hand moves 0.1 m in both passes. The first has the trigger pressed but the touchpad as well,
// the second has neither, and the exact comparison shows that no part of either step reached the
// scene.
TEST_F(VolumeFrameGestures, TheTouchpadOrAReleasedTriggerHoldsTheScene) {
    Buttons(kRight, kTrigger, kPad);
    Place(kRight, 0.3f, 0.0f, 0.0f);
    Pass();
    Buttons(kRight, 0, 0);
    Place(kRight, 0.4f, 0.0f, 0.0f);
    Pass();
    EXPECT_EQ(Scene().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
}

// No button is set here, so the floor of 0.1 does not depend on a gesture. It is lower than the
// 0.25 that a two-hand scale is clamped to.
TEST_F(VolumeFrameGestures, AScaleBelowATenthIsRaisedOnAnyControllerEvent) {
    area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0, 0, 0, 1), 0.05);
    Pass();
    EXPECT_DOUBLE_EQ(Scene().scale, 0.1);
}

// The hands are 0.05 m from the origin on purpose. Were the origin taken as the last position, the
// step would be small enough to pass as a real move, and the scene would shift without a bad
// translation being logged.
TEST_F(VolumeFrameGestures, ADevicesFirstEventDoesNotJumpTheScene) {
    // A frame made now has seen no device: the first event has nothing to
    // move from, even with the trigger held at a hand near the origin.
    frame = Control3D::Make<VolumeFrame3D>(nullptr, glm::mat4(1.0f));
    Buttons(kRight, kTrigger, 0);
    Buttons(kLeft, kTrigger, 0);
    Place(kRight, 0.05f, 0.0f, 0.0f);
    Place(kLeft, -0.05f, 0.0f, 0.0f);
    Pass();
    const BodyArea::UniformTransform scene = Scene();
    EXPECT_EQ(scene.translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(scene.rotation, glm::dmat4(1.0));
    EXPECT_DOUBLE_EQ(scene.scale, 1.0);
}

// Hands, triggers and ray are set as they would be for a working gesture and pick, so the
// switched-off view is what holds everything back. The setting outlives the test; the fixture's
// SetUp turns it on again for the next one.
TEST_F(VolumeFrameGestures, WithThe3DViewOffNothingIsMovedPickedOrDrawn) {
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Enabled3D = false; });
    area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0, 0, 0, 1), 0.05);
    Buttons(kRight, kTrigger, 0);
    Buttons(kLeft, kTrigger, 0);
    Place(kRight, 0.5f, 0.0f, 0.0f);
    Place(kLeft, -0.5f, 0.1f, 0.0f);
    Pass();
    const BodyArea::UniformTransform scene = Scene();
    EXPECT_EQ(scene.translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(scene.rotation, glm::dmat4(1.0));
    EXPECT_DOUBLE_EQ(scene.scale, 0.05) << "not even raised to a tenth";
    Place(kRight, 0.0f, 0.0f, 5.0f);
    EXPECT_TRUE(frame->Pick(kRight, glm::mat4(1.0f), glm::vec4(0, 0, 5, 1), glm::vec4(0, 0, -1, 0)).empty());
    // Eye 7 is one the other tests here do not draw, so an expired "HMD3D7" shows that this draw
    // made no framebuffer, not that an older one went away.
    GL::CurrentCell = GL::PackCell(7, 0);
    frame->DrawContent(glm::mat4(1.0f));
    GL::CurrentCell = GL::PackCell(0, 0);
    EXPECT_TRUE(FrameBufferObject::Find("HMD3D7").expired());
    EXPECT_EQ(frame->GetTexture(), 0u);
}

// The expected distance is worked out from the grid instead of being written down. The hand is at
// z 3 looking down -Z, so the hit lies 3 minus the z of the nearer face away, and the hit's second
// member points at the frame itself.
TEST_F(VolumeFrameGestures, PickMeasuresTheDistanceToTheBoxFaceInTrackingSpace) {
    Place(kRight, 0.0f, 0.0f, 3.0f);
    const glm::dvec3 half = area->GetGrid().extent * 0.5;
    const glm::dvec3 a(area->WorldToTemplate(glm::dvec4(half, 1.0)));
    const glm::dvec3 b(area->WorldToTemplate(glm::dvec4(-half, 1.0)));
    // The world to template transform may turn the z axis over, so either corner can be the one
    // nearer the hand. The larger z is the face the ray meets first.
    const double face = std::max(a.z, b.z);
    const glm::vec4 origin(0.0f, 0.0f, 3.0f, 1.0f);
    const Control3DHits hits = frame->Pick(kRight, glm::mat4(1.0f), origin, glm::vec4(0, 0, -1, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].second, frame.get());
    EXPECT_NEAR(hits[0].first, 3.0 - face, 1e-4);
    // The ray handed to Pick is the same as before and just the device's pose has moved. The miss
    // therefore shows that the pick goes by the device's own pose and not by the ray in its
    // arguments.
    Place(kRight, 40.0f, 0.0f, 3.0f);
    EXPECT_TRUE(frame->Pick(kRight, glm::mat4(1.0f), origin, glm::vec4(0, 0, -1, 0)).empty()) << "beside the box";
}

// Both hands at (-0.2, 0, 0) and (0.2, 0, 0) are seen without triggers;
// then both triggers go down and the hands move in one pass.
class TwoHands : public VolumeFrameGestures {
protected:
    // Triggers and positions are both set before the single Pass, so the press and the movement
    // arrive together. The change is measured from where the hands were in the pass before, which
    // is why a test's steps build on one another.
    void Step(const glm::vec3& leftAt, const glm::vec3& rightAt) {
        Buttons(kLeft, kTrigger, 0);
        Buttons(kRight, kTrigger, 0);
        Place(kLeft, leftAt.x, leftAt.y, leftAt.z);
        Place(kRight, rightAt.x, rightAt.y, rightAt.z);
        Pass();
    }
};

// The hands go from 0.4 m to 0.8 m apart, so the scale goes from 1 to 2. They move by opposite
// amounts.
TEST_F(TwoHands, PullingToTwiceTheDistanceScalesByTwo) {
    Step({-0.4f, 0, 0}, {0.4f, 0, 0});
    EXPECT_NEAR(Scene().scale, 2.0, 1e-9);
    EXPECT_EQ(Scene().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0)) << "the one-hand move sees no movement";
}

// The first step takes the hands from 0.4 m to 1.6 m apart, four times as far, but the factor
// stops at 2. The second brings them back to a quarter, where it stops at one half: 2 becomes 1.
TEST_F(TwoHands, OnePassScalesByTwoAtMost) {
    Step({-0.8f, 0, 0}, {0.8f, 0, 0});
    EXPECT_NEAR(Scene().scale, 2.0, 1e-9);
    Step({-0.2f, 0, 0}, {0.2f, 0, 0});
    EXPECT_NEAR(Scene().scale, 1.0, 1e-9) << "a quarter of the distance halves at most";
}

// From 29, a doubling would give 58 and is held at 30. The second step starts with the hands 0.8 m
// apart and halves that, so 0.3 would become 0.15 and is held at 0.25.
TEST_F(TwoHands, TheScaleIsClampedToAQuarterAndThirty) {
    area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0, 0, 0, 1), 29.0);
    Step({-0.4f, 0, 0}, {0.4f, 0, 0});
    EXPECT_DOUBLE_EQ(Scene().scale, 30.0);
    area->SetSceneTransform(glm::dmat4(1.0), glm::dvec4(0, 0, 0, 1), 0.3);
    Step({-0.2f, 0, 0}, {0.2f, 0, 0});
    EXPECT_DOUBLE_EQ(Scene().scale, 0.25);
}

// Both hands shift by (0.5, 0.5, 0), so the vector between them stays the same. The scale line is
// still logged, with a factor of one, while a turn of zero logs nothing.
TEST_F(TwoHands, RigidHandsTurnNothingAndLogAScaleOfOne) {
    // Positions a float holds exactly, so the vector stays exactly the same.
    Place(kLeft, -0.25f, 0.0f, 0.0f);
    Place(kRight, 0.25f, 0.0f, 0.0f);
    Pass();
    testsupport::LogCapture log;
    Step({0.25f, 0.5f, 0}, {0.75f, 0.5f, 0});
    EXPECT_TRUE(log.HasMessage("VR Scale: (1.000000)"));
    EXPECT_FALSE(HasPrefix(log.Messages(), "VR Rotate: "));
    EXPECT_EQ(Scene().rotation, glm::dmat4(1.0));
    EXPECT_DOUBLE_EQ(Scene().scale, 1.0);
}

// With r about 0.141 the vector becomes (-0.283, -0.283, 0), still 0.4 long, so the scale stays at
// 1. The scene turns by twice the angle: (-1, 0, 0) ends at (0, -1, 0).
TEST_F(TwoHands, AFortyFiveDegreeTurnOfTheHandsTurnsTheSceneByNinety) {
    // The hand-to-hand vector (left - right) goes from (-0.4, 0, 0) to
    // 45 degrees about +Z from it.
    const float r = 0.2f * std::sqrt(0.5f);
    testsupport::LogCapture log;
    Step({-r, -r, 0}, {r, r, 0});
    EXPECT_TRUE(HasPrefix(log.Messages(), "VR Rotate: "));
    const glm::dmat4 rotation = Scene().rotation;
    const glm::dvec3 before(-1.0, 0.0, 0.0);
    const glm::dvec3 turned(rotation * glm::dvec4(before, 0.0));
    // Twice the angle, about the axis the hands turned about.
    const glm::dvec3 want(glm::rotate(glm::dmat4(1.0), glm::radians(90.0), glm::dvec3(0, 0, 1)) *
                          glm::dvec4(before, 0.0));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], want[i], 1e-6) << "axis " << i;
    EXPECT_NEAR(Scene().scale, 1.0, 1e-6);
}

// The hands go from 0.4 m to 0.8 m apart in four passes. The end line gives the old distance over
// the new, 0.4 / 0.8 = 0.5, while the scene's scale doubles. The second pass after the release
// shows that the end is not logged again.
TEST_F(TwoHands, AGestureOfManyPassesLogsItsStartAndItsEndWithTheTotals) {
    Place(kLeft, -0.2f, 0.0f, 0.0f);
    Place(kRight, 0.2f, 0.0f, 0.0f);
    Pass();
    testsupport::LogCapture log;
    for (const float half : {0.25f, 0.3f, 0.35f, 0.4f}) Step({-half, 0, 0}, {half, 0, 0});
    // Copied before the triggers are released, so that lines logged during the movement can be
    // told from those of the release.
    const std::vector<std::string> during = log.Messages();
    Buttons(kLeft, 0, 0);
    Buttons(kRight, 0, 0);
    Pass();
    Pass();
    const auto count = [](const std::vector<std::string>& messages, const std::string& prefix) {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count(during, "VR Scale: "), 1) << "the start only while the hands move";
    EXPECT_EQ(count(log.Messages(), "VR Scale: "), 1);
    EXPECT_EQ(count(log.Messages(), "VR Scale ended: "), 1);
    EXPECT_TRUE(log.HasMessage("VR Scale ended: (0.500000)")) << "the hands pulled to twice their distance";
    EXPECT_NEAR(Scene().scale, 2.0, 1e-6);
}

// The start line holds the first pass's step, 0.1 m logged as -0.066667. The end line holds the
// whole way from 0.2 to 0.5, 0.3 m logged as -0.200000.
TEST_F(VolumeFrameGestures, AOneHandMoveOfManyPassesLogsItsStartAndItsEndWithTheTotal) {
    Buttons(kRight, kTrigger, 0);
    testsupport::LogCapture log;
    for (const float x : {0.3f, 0.4f, 0.5f}) {
        Place(kRight, x, 0.0f, 0.0f);
        Pass();
    }
    Buttons(kRight, 0, 0);
    Pass();
    const std::vector<std::string> messages = log.Messages();
    // This prefix has no colon, so it counts the start line and the end line together; two means
    // the passes in between logged nothing.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("VR Translation", 0) == 0; }),
              2);
    EXPECT_TRUE(log.HasMessage("VR Translation: (-0.066667, 0.000000, 0.000000)"));
    EXPECT_TRUE(log.HasMessage("VR Translation ended: (-0.200000, 0.000000, 0.000000)"));
}

// The steps go to a hand distance of zero, stay there, and leave it with the hands swapped. A
// ratio or a direction taken from a zero vector would give infinity or NaN, which would then stay
// in the scene's transform.
TEST_F(TwoHands, CoincidentHandsLeaveTheTransformFinite) {
    Step({0.0f, 0, 0}, {0.0f, 0, 0});
    Step({0.0f, 0, 0}, {0.0f, 0, 0});
    Step({0.1f, 0, 0}, {-0.1f, 0, 0});
    const BodyArea::UniformTransform scene = Scene();
    EXPECT_TRUE(Finite(scene));
    EXPECT_GE(scene.scale, 0.25);
    EXPECT_LE(scene.scale, 30.0);
}

class Gaze : public VolumeFrameGestures {
protected:
    // The sphere has radius 1 around z -5, so a gaze from the origin down -Z meets it near z -4.
    // The hook collects the selected ids in order, which lets the tests see a repeated selection
    // as well as a missing one.
    void SetUp() override {
        VolumeFrameGestures::SetUp();
        target = area->GetAnatomicalStructures().FindOrCreateElement("Gaze target");
        ASSERT_NE(target, nullptr);
        Element::AttachObject(target, ComplexObject::MakeSphere(glm::dvec3(0.0, 0.0, -5.0), 1.0f, 16, 16),
                              Element::KindReference);
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) { selected.push_back(uid); };
        SetInfoHooks(hooks);
        GazeTracking = true;
    }
    // The element is a raw pointer that this fixture does not own, so the sphere comes off before
    // the base teardown runs.
    void TearDown() override {
        Element::DetachObject(target);
        VolumeFrameGestures::TearDown();
    }
    bool TargetLit() const {
        const std::vector<Element*> lit = Element::GetHighlightList();
        return std::find(lit.begin(), lit.end(), target) != lit.end();
    }
    Element* target = nullptr;
    std::vector<std::int32_t> selected;
};

// The second counts from the change of highlight, not from the last event: the 5000 ms before the
// first pass do not help. After 1000 ms of holding nothing is selected yet, and the pass at 1050
// ms selects the structure once.
TEST_F(Gaze, TheStructureIsSelectedOnceASecondHasPassedSinceTheHighlightChanged) {
    clock.Advance(5000);  // a long quiet time before the gaze arrives
    Pass();
    EXPECT_TRUE(TargetLit());
    EXPECT_TRUE(selected.empty()) << "a structure first met is not selected at once";
    HoldFor(1000, 100);
    EXPECT_TRUE(selected.empty()) << "not before more than 1000 ms";
    clock.Advance(50);
    Pass();
    EXPECT_EQ(selected, std::vector<std::int32_t>{target->GetUid()});
    // The gaze point is on the sphere's near side, -5 + 1 = -4. The tolerance leaves room for a
    // sphere made of 16 by 16 flat pieces.
    EXPECT_NEAR(BodyArea::GetHoverPosition().z, -4.0, 0.05);
}

// The headset moves 30 m to the side and still looks down -Z, so its ray passes far from the
// sphere of radius 1. The first assertion makes sure there was a highlight to clear.
TEST_F(Gaze, LookingAwayClearsTheHighlights) {
    Pass();
    ASSERT_TRUE(TargetLit());
    vr::sim::Control().SetPose(0, PoseAt(30.0f, 0.0f, 0.0f));
    Pass();
    EXPECT_TRUE(Element::GetHighlightList().empty());
}

}  // namespace

namespace {

// The eye pass: the scene into "HMD3D<eye>" at the render size, shown over
// the whole eye view as it was drawn (through the eye's own projection, so
// not turned over); the desktop's pick view is not replaced.
TEST_F(VolumeFrameGestures, EachEyeDrawsTheSceneIntoItsOwnFramebufferInScreenMode) {
    // The render size and the cell are global state that DrawContent reads, so they are kept here
    // and put back after the loop for the tests that follow.
    const std::int32_t width = GL::CurrentRenderWidth, height = GL::CurrentRenderHeight;
    GL::CurrentRenderWidth = 64;
    GL::CurrentRenderHeight = 48;
    const bool pickViewBefore = area->GetPickView().valid;
    // A negative eye number has to survive the packing into the cell: the second framebuffer is
    // looked up as "HMD3D-2".
    for (const std::int32_t eye : {0, -2}) {
        GL::CurrentCell = GL::PackCell(eye, 0);
        frame->DrawContent(glm::mat4(1.0f));
        const std::shared_ptr<FrameBufferObject> target =
            FrameBufferObject::Find(String("HMD3D") + String(std::to_string(eye))).lock();
        ASSERT_TRUE(target) << "eye " << eye;
        EXPECT_EQ(target->width, 64);
        EXPECT_EQ(target->height, 48);
        ASSERT_FALSE(target->colorTextures.empty());
        EXPECT_EQ(frame->GetTexture(), target->colorTextures[0]);
    }
    GL::CurrentCell = GL::PackCell(0, 0);
    GL::CurrentRenderWidth = width;
    GL::CurrentRenderHeight = height;
    EXPECT_TRUE(frame->ScreenMode);
    EXPECT_FALSE(frame->Flip) << "a turned picture lays the floor over the sky";
    EXPECT_EQ(area->GetPickView().valid, pickViewBefore) << "the eyes leave the desktop's pick view alone";
}

}  // namespace
