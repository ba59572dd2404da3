// The body-area frame: its slice pass and framebuffer, the pointer mapped
// onto the slice (flip, rolled panels, round trip), hovering, selecting and
// stepping by controller and gaze, and what it does without a body area or
// a framebuffer name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/SlicePlane.h"
#include "anatomy/views/PlaneMatrices.h"
#include "vr/panels/PanelTarget.h"
#include "vr/scene/SliceFrameFixture.h"
#include "vr/scene/VolumeFrame3D.h"

using namespace sliceframetest;
using carrytest::kPad;
using carrytest::kTrigger;

namespace {

// How far one pad step is expected to move the click position along the slice normal. The tests
// compare against a start value read at run time, so they don't depend on where the click position
// begins.
constexpr double kSliceThickness = 4.0;

// The body-area scene whose box the ray enters before it reaches the
// window: the box of a chest around the viewer's window does that.
class BoxInFront : public VolumeFrame3D {
public:
    using VolumeFrame3D::VolumeFrame3D;
    // Reports a hit on itself for whatever ray it is given, so the scene competes for the hover
    // both when the ray points at the window and when it passes beside it.
    Control3DHits Pick(std::int32_t, const glm::mat4&, const glm::vec4&, const glm::vec4&) override {
        return {{0.5f, this}};
    }
};

}  // namespace

TEST_F(SliceFrame, AWindowInFrontOfTheScenesBoxTakesTheHoverAndThePadStepsItsSlice) {
    // The left-eye draw comes first because it creates the framebuffer the slice is drawn into and
    // the pointer is mapped through.
    DrawEye(0);
    const std::shared_ptr<BoxInFront> scene = Control3D::Make<BoxInFront>(root.get(), glm::mat4(1.0f));
    // Both controls have to be children of the root, since UpdateHover chooses between the hits
    // found below it. They come off again before the checks; the shared pointers keep them alive
    // for the comparisons.
    root->AddChild(scene);
    root->AddChild(frame);
    const double start = BodyArea::GetClickPosition().z;
    const glm::vec4 origin(0.0f, 0.0f, 0.0f, 1.0f);
    root->UpdateHover(kRightHand, origin, glm::vec4(0.0f, 0.0f, -1.0f, 0.0f));
    const Control3D* hovered = root->GetHovered();
    // A hand's pad steps are limited to one in a third of a second, so 400 ms rules out a press
    // being swallowed by that interval.
    clock.Advance(400);
    const bool handled = Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, 0.8f));
    const double after = BodyArea::GetClickPosition().z;
    // The scene alone along a ray beside the window still takes the hover.
    root->UpdateHover(kRightHand, origin, glm::vec4(glm::normalize(glm::vec3(1.0f, 0.0f, -1.0f)), 0.0f));
    const Control3D* beside = root->GetHovered();
    root->RemoveChild(frame);
    root->RemoveChild(scene);
    EXPECT_EQ(hovered, frame.get()) << "the slice drawn over the scene is what the ray points at";
    EXPECT_TRUE(handled);
    EXPECT_NEAR(after, start + kSliceThickness, 1e-9) << "the pad press stepped the slice";
    EXPECT_EQ(beside, scene.get());
}

// The framebuffer has 1024 pixels per metre of panel, with the fraction cut off: 1.4 * 1024 =
// 1433.6 gives 1433. The slice pass runs for eye 0, and eye 1 shows the same texture, so the pass
// count goes 1, 1, 2 over the three draws.
TEST_F(SliceFrame, APanelOfOnePointFourMetresDrawsIntoA1433PixelFramebufferOnTheLeftEyeOnly) {
    frame->Size = glm::vec2(1.4f, 1.4f);
    EXPECT_EQ(frame->FrameBufferSize(), glm::ivec2(1433, 1433));
    DrawEye(0);
    const std::shared_ptr<FrameBufferObject> target = Framebuffer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->width, 1433);
    EXPECT_EQ(target->height, 1433);
    EXPECT_EQ(frame->SlicePassCount(), 1);
    // The picture shown on the panel is colour attachment 1 of the framebuffer, not attachment 0.
    EXPECT_EQ(frame->GetTexture(), target->colorTextures[1]);
    EXPECT_EQ(frame->GetTextureSize(), (std::array<std::int32_t, 3>{1433, 1433, 1}));
    DrawEye(1);
    EXPECT_EQ(frame->SlicePassCount(), 1) << "the right eye reuses the picture";
    DrawEye(0);
    EXPECT_EQ(frame->SlicePassCount(), 2);
}

TEST_F(SliceFrame, AResizedPanelShowsTheNewFramebuffersTextureNotTheDeletedOne) {
    DrawEye(0);
    // The old name is only checked for being nonzero and is not compared with the new one: GL may
    // hand out a deleted texture name again, so equal names would prove nothing.
    const GLuint first = frame->GetTexture();
    ASSERT_NE(first, 0u);
    // At 1024 pixels per metre this asks for 128 x 256. The sides differ so that swapped width and
    // height would show.
    frame->Size = glm::vec2(0.125f, 0.25f);
    DrawEye(0);
    const std::shared_ptr<FrameBufferObject> target = Framebuffer();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->width, 128);
    EXPECT_EQ(frame->GetTexture(), target->colorTextures[1]);
    EXPECT_EQ(frame->GetTextureSize(), (std::array<std::int32_t, 3>{128, 256, 1}));
}

TEST_F(SliceFrame, APanelWithoutWidthOrHeightMakesNoFramebuffer) {
    // Zero width, zero height and a negative width each have to give an empty size. The product is
    // checked, so a negative side must be clamped to 0: an unclamped -1024 * 256 would not be 0.
    for (const glm::vec2 size : {glm::vec2(0.0f, 0.25f), glm::vec2(0.25f, 0.0f), glm::vec2(-1.0f, 0.25f)}) {
        frame->Size = size;
        EXPECT_EQ(frame->FrameBufferSize().x * frame->FrameBufferSize().y, 0);
        DrawEye(0);
        EXPECT_FALSE(Framebuffer()) << size.x << " x " << size.y;
    }
    // A million metres would ask for about 1.02e9 pixels across, far beyond what GL can allocate,
    // so the size is limited to the driver's largest texture. Only the size is computed here;
    // nothing is drawn with it.
    frame->Size = glm::vec2(1e6f, 0.25f);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    EXPECT_EQ(frame->FrameBufferSize().x, largest) << "capped";
}

TEST_F(SliceFrame, AnEmptyNameDrawsNothingMakesNoFramebufferAndAHitIsStillHandled) {
    frame->SetFrameBufferName("");
    // The registry is compared before and after, both for drawing and for pointing, because either
    // path could otherwise register a framebuffer under the empty name.
    const std::vector<String> before = FrameBufferObject::RegistryNames();
    DrawEye(0);
    EXPECT_EQ(FrameBufferObject::RegistryNames(), before);
    EXPECT_EQ(frame->SlicePassCount(), 0);
    EXPECT_EQ(frame->GetTexture(), 0u);
    root->SetHovered(frame.get(), kRightHand);
    const glm::dvec4 hover(1.0, 2.0, 3.0, 1.0);
    // A recognisable hover position is planted first. The controller and the gaze then report the
    // hit as handled, and finding the same value afterwards shows that neither wrote a position
    // without a framebuffer to map through.
    BodyArea::SetHoverPosition(hover);
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(0, kPad)));
    EXPECT_TRUE(Gaze(0.0f, 0.0f));
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
    EXPECT_EQ(FrameBufferObject::RegistryNames(), before);
}

TEST_F(SliceFrame, WithoutABodyAreaTheFrameDrawsNoSliceAndAHitIsStillHandled) {
    // With no body area there is nothing to slice or step. The frame must still consume the hit,
    // so that it doesn't fall through to something else, while the click position stays as it was.
    TheDataSynk.Set(nullptr);
    DrawEye(0);
    EXPECT_FALSE(Framebuffer());
    EXPECT_EQ(frame->SlicePassCount(), 0);
    root->SetHovered(frame.get(), kRightHand);
    const glm::dvec4 click = BodyArea::GetClickPosition();
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, 1.0f)));
    EXPECT_EQ(BodyArea::GetClickPosition(), click);
    // Without a body area the mapping hands its input back unchanged instead of converting it.
    const MouseEventArgs unchanged = frame->MapToBodyArea(MouseEventArgs(5.0, 6.0, 0.0));
    EXPECT_EQ(unchanged.x, 5.0);
    EXPECT_EQ(unchanged.y, 6.0);
}

TEST_F(SliceFrame, WithFlipTheTopEdgeMapsToThePicturesTopOtherwiseToItsBottom) {
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    // Half the framebuffer's height in pixels; MapToBodyArea counts pixels from the centre, not
    // from a corner.
    const double half = 128.0;
    // 1 mm inside the top edge: 1 pixel less than half the height, about.
    const float y = kSide / 2.0f - 0.001f;
    // 1 mm of panel is 1.024 pixels, so the point lies 128 - 1.024 = 126.976 pixels from the
    // centre.
    const double inside = half - 0.001 * 1024.0;
    for (const bool flip : {false, true}) {
        frame->SetOrientation(AxialPlaneMatrix, flip);
        // Hovering is limited to once in a tenth of a second. Without this wait the second round
        // could still see the first round's position.
        clock.Advance(200);
        ASSERT_TRUE(Controller(kRightHand, 0.0f, y, State(0, kPad)));
        // MapToBodyArea doesn't know about the flip; the pointer path applies it beforehand by
        // choosing the sign of y. The same spot on the panel is therefore +126.976 with flip and
        // -126.976 without.
        const MouseEventArgs expected = frame->MapToBodyArea(MouseEventArgs(0.0, flip ? inside : -inside, 0.0));
        const glm::dvec4 hover = BodyArea::GetHoverPosition();
        EXPECT_NEAR(hover.x, expected.x, 1e-3) << "flip " << flip;
        EXPECT_NEAR(hover.y, expected.y, 1e-3) << "flip " << flip;
        if (flip)
            EXPECT_GT(hover.y, 20.0) << "towards +y";
        else
            EXPECT_LT(hover.y, -20.0) << "towards -y";
    }
}

TEST_F(SliceFrame, ARolledWindowMapsAHitToTheSamePointAsTheUprightOne) {
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    // A point on the panel a little right of and above its centre.
    const glm::vec4 local(0.06f, 0.04f, 0.0f, 1.0f);
    // The point is fixed in the panel's own coordinates and taken to the world by the current
    // matrix. The upright hit gives the reference position that the rolled panels have to
    // reproduce.
    const glm::mat4 upright = frame->GetWorldMatrix();
    const glm::vec3 uprightPoint(upright * local);
    clock.Advance(200);
    ASSERT_TRUE(Controller(kRightHand, uprightPoint.x, uprightPoint.y, State(0, kPad)));
    const glm::dvec4 expected = BodyArea::GetHoverPosition();
    for (const float rollDegrees : {30.0f, -30.0f, 90.0f}) {
        // Translating before rotating keeps the panel's centre in place and turns it about its own
        // normal, so the roll is the only thing that changes.
        frame->SetLocalMatrix(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kDistance)),
                                          glm::radians(rollDegrees), glm::vec3(0.0f, 0.0f, 1.0f)));
        const glm::vec3 rolled(frame->GetWorldMatrix() * local);
        // Cleared in each round, so a hover that was not updated can't pass by leaving the
        // previous round's correct value behind.
        BodyArea::SetHoverPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
        clock.Advance(200);
        ASSERT_TRUE(Controller(kRightHand, rolled.x, rolled.y, State(0, kPad)));
        const glm::dvec4 hover = BodyArea::GetHoverPosition();
        EXPECT_NEAR(glm::distance(glm::dvec3(hover), glm::dvec3(expected)), 0.0, 1e-2) << "rolled " << rollDegrees;
    }
}

TEST_F(SliceFrame, AnEdgeOnPanelOrANaNPoseGivesNoNaNAndIsDeclined) {
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    // A quarter turn about Y leaves the panel's plane parallel to the pointing ray. The
    // intersection then has no usable denominator, and the hit must be declined before a NaN or
    // infinity reaches the hover position.
    frame->SetLocalMatrix(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kDistance)),
                                      glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::dvec4 hover(1.0, 2.0, 3.0, 1.0);
    BodyArea::SetHoverPosition(hover);
    EXPECT_FALSE(Controller(kRightHand, 0.0f, 0.0f, State(0, kPad)));
    // The panel faces the viewer again, so the NaN in the pose is the only reason left for the
    // next two calls to decline.
    frame->SetLocalMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kDistance)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Controller(kRightHand, nan, 0.0f, State(0, kPad)));
    EXPECT_FALSE(Gaze(nan, nan));
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
}

TEST_F(SliceFrame, ANaNClickPositionMapsOntoTheSliceThroughTheOrigin) {
    DrawEye(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The NaN in z is the one that matters for an axial slice, because z says where the slice
    // lies. The mapping falls back to 0 there, which is why mapped.z is compared exactly.
    area->SetClickPosition(glm::dvec4(nan, 0.0, nan, 1.0));
    const MouseEventArgs mapped = frame->MapToBodyArea(MouseEventArgs(10.0, 20.0, 0.0));
    EXPECT_FALSE(std::isnan(mapped.x) || std::isnan(mapped.y) || std::isnan(mapped.z));
    EXPECT_EQ(mapped.z, 0.0);
}

TEST_F(SliceFrame, APointOnTheSliceDrawnAtAPixelMapsBackToItselfInEveryPlane) {
    DrawEye(0);
    const std::shared_ptr<FrameBufferObject> target = Framebuffer();
    ASSERT_TRUE(target);
    // A click position away from the origin in all three axes, so that a mapping which forgot the
    // slice's offset would miss in each plane.
    area->SetClickPosition(glm::dvec4(5.0, -7.0, 8.0, 1.0));
    const glm::dvec3 click(BodyArea::GetClickPosition());
    for (const glm::dmat4* view : {&AxialPlaneMatrix, &CoronalPlaneMatrix, &SagittalPlaneMatrix}) {
        frame->SetOrientation(*view, false);
        // Rows 0 and 1 of the plane matrix are the slice's horizontal and vertical directions in
        // body coordinates. Any click + a * h + b * v therefore lies on the slice; the offset (20,
        // -11) gives click + 20h - 11v.
        const glm::dvec3 h = sliceplane::Row(*view, 0), v = sliceplane::Row(*view, 1);
        for (const glm::dvec2 offset : {glm::dvec2(0.0, 0.0), glm::dvec2(20.0, -11.0), glm::dvec2(-30.0, 25.0)}) {
            const glm::dvec3 point = click + offset.x * h + offset.y * v;
            // Where the slice pass puts the point: its matrix, then the
            // projection centred on the framebuffer.
            const glm::dvec4 pixel = area->GetSliceFitMatrix(target->width, target->height, *view) * glm::dvec4(point, 1.0);
            // The drawing matrix takes the body point to a pixel and MapToBodyArea has to undo it.
            // If the two ever use a different scale or centre, the pointer no longer agrees with
            // the picture.
            const MouseEventArgs mapped = frame->MapToBodyArea(MouseEventArgs(pixel.x, pixel.y, 0.0));
            EXPECT_NEAR(glm::distance(glm::dvec3(mapped.x, mapped.y, mapped.z), point), 0.0, 1.0)
                << "offset " << offset.x << ", " << offset.y;
        }
    }
}

// The z offsets from the start run 0, +4, +4, +8, +4: no step on the centre line, a right-hand
// step, a press that comes too early, a left-hand step, and a right-hand step down. A press that
// doesn't step still counts as handled.
TEST_F(SliceFrame, TheTouchpadStepsOnceInAThirdOfASecondPerHandAndNotOnItsCentreLine) {
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    const double start = BodyArea::GetClickPosition().z;
    const auto z = [] { return BodyArea::GetClickPosition().z; };
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, 0.0f))) << "handled";
    EXPECT_EQ(z(), start) << "y = 0";
    clock.Advance(400);
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, 0.8f)));
    EXPECT_NEAR(z(), start + kSliceThickness, 1e-9) << "upper half: along the normal";
    clock.Advance(100);
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, 0.8f)));
    EXPECT_NEAR(z(), start + kSliceThickness, 1e-9) << "100 ms later";
    EXPECT_TRUE(Controller(kLeftHand, 0.0f, 0.0f, State(kPad, kPad, 0.8f)));
    EXPECT_NEAR(z(), start + 2 * kSliceThickness, 1e-9) << "the other hand has its own interval";
    // Brings the right hand to 100 + 240 = 340 ms since its last step, just over a third of a
    // second. The left hand's step in between must not have restarted that interval.
    clock.Advance(240);
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, kPad, -0.3f)));
    EXPECT_NEAR(z(), start + kSliceThickness, 1e-9) << "340 ms after the right hand's step, lower half";
}

TEST_F(SliceFrame, AnUntouchedPadOrAnotherToolOrAnUnhoveredFrameDeclines) {
    DrawEye(0);
    const glm::dvec4 hover(1.0, 2.0, 3.0, 1.0);
    BodyArea::SetHoverPosition(hover);
    EXPECT_FALSE(Controller(kRightHand, 0.0f, 0.0f, State(kPad, 0))) << "not hovered";
    root->SetHovered(frame.get(), kRightHand);
    // A pressed trigger and pad are not enough: the thumb has to touch the pad, or the frame
    // leaves the input to others.
    EXPECT_FALSE(Controller(kRightHand, 0.0f, 0.0f, State(kTrigger | kPad, kTrigger))) << "pad not touched";
    EXPECT_FALSE(Controller(kHeadset, 0.0f, 0.0f, State(0, kPad))) << "the headset";
    // The tool is a global setting. It goes back to 0 before the last check, so the other tool
    // doesn't stay chosen.
    RightHandTool = 2;
    EXPECT_FALSE(Controller(kRightHand, 0.0f, 0.0f, State(0, kPad))) << "another tool";
    RightHandTool = 0;
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
}

TEST_F(SliceFrame, TheRayOffThePanelWithTheThumbDownClearsTheHighlightsAndDeclines) {
    DrawEye(0);
    Element* brain = Structure(bodyareascene::BrainUid);
    root->SetHovered(frame.get(), kRightHand);
    // Highlights a structure by hand, so that there is something to clear. Pointing 1 m to the
    // right is far off the panel: the call has a visible side effect although it returns false.
    Element::Highlight(brain, true, false);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_FALSE(Controller(kRightHand, 1.0f, 0.0f, State(0, kPad)));
    EXPECT_TRUE(Element::GetHighlightList().empty());
}

TEST_F(SliceFrame, ATouchedTriggerHoversAndSelectsAtOnce) {
    Element* brain = Structure(bodyareascene::BrainUid);
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    // A single call without any earlier hover has to find the structure under the pointer,
    // highlight it and then select it. Selecting relies on the highlight made in the same call.
    EXPECT_TRUE(Controller(kRightHand, 0.0f, 0.0f, State(0, kPad | kTrigger)));
    ASSERT_FALSE(Element::GetHighlightList().empty());
    EXPECT_EQ(Element::GetHighlightList().front(), brain);
    EXPECT_EQ(selected, std::vector<std::int32_t>{brain->GetUid()});
}

TEST_F(SliceFrame, ARestingThumbHoversAtMostEveryTenthOfASecondWithoutSelecting) {
    Structure(bodyareascene::BrainUid);
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    EXPECT_TRUE(Controller(kRightHand, 0.01f, 0.0f, State(0, kPad)));
    const glm::dvec4 first = BodyArea::GetHoverPosition();
    EXPECT_FALSE(Element::GetHighlightList().empty());
    // 50 ms is inside the tenth-of-a-second interval, so the move to the left is handled but not
    // yet mapped. The next 60 ms bring it to 110 ms, and the same pose then moves the hover.
    clock.Advance(50);
    EXPECT_TRUE(Controller(kRightHand, -0.01f, 0.0f, State(0, kPad)));
    EXPECT_EQ(BodyArea::GetHoverPosition(), first) << "50 ms later";
    clock.Advance(60);
    EXPECT_TRUE(Controller(kRightHand, -0.01f, 0.0f, State(0, kPad)));
    EXPECT_LT(BodyArea::GetHoverPosition().x, first.x);
    // Five seconds on one spot select nothing: unlike the gaze, a controller doesn't select by
    // dwelling.
    clock.Advance(5000);
    EXPECT_TRUE(Controller(kRightHand, -0.01f, 0.0f, State(0, kPad)));
    EXPECT_TRUE(selected.empty());
}

TEST_F(SliceFrame, TheGazeSelectsTheHighlightedStructureAfterASecondNotBefore) {
    Element* brain = Structure(bodyareascene::BrainUid);
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    EXPECT_TRUE(Gaze(0.0f, 0.0f));
    ASSERT_FALSE(Element::GetHighlightList().empty());
    clock.Advance(900);
    // The gaze moves by a millimetre between calls. The second is counted for the highlighted
    // structure and not for an exact point, so small head movements must not restart it.
    EXPECT_TRUE(Gaze(0.001f, 0.0f));
    EXPECT_TRUE(selected.empty()) << "0.9 s";
    clock.Advance(200);
    EXPECT_TRUE(Gaze(0.0f, 0.001f));
    EXPECT_EQ(selected, std::vector<std::int32_t>{brain->GetUid()}) << "1.1 s on the same structure";
}

TEST_F(SliceFrame, TheGazeOffThePanelIsDeclinedAndDoesNotHover) {
    DrawEye(0);
    root->SetHovered(frame.get(), kRightHand);
    const glm::dvec4 hover(1.0, 2.0, 3.0, 1.0);
    BodyArea::SetHoverPosition(hover);
    // Half a metre to the right is well past the panel's edge, which lies 0.125 m from its centre.
    EXPECT_FALSE(Gaze(0.5f, 0.0f));
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
}

TEST_F(SliceFrame, ContainsPointTellsPointsOverThePanelFromPointsBesideIt) {
    // The roll makes a test along the world axes fail. The local point (0.12, 0.12) lands at about
    // (0.044, 0.164), outside an unrolled panel, and (0.13, 0) at about (0.113, 0.065), inside
    // one.
    frame->SetLocalMatrix(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -kDistance)),
                                      glm::radians(30.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    const glm::mat4 world = frame->GetWorldMatrix();
    struct Case {
        glm::vec4 local;
        bool inside;
    };
    // The edge lies at 0.125, so 0.12 is in and 0.13 is out. The second point is also 0.05 in
    // front of the panel, which must not matter.
    for (const Case c : {Case{{0.0f, 0.0f, 0.0f, 1.0f}, true}, Case{{0.12f, 0.12f, 0.05f, 1.0f}, true},
                         Case{{0.13f, 0.0f, 0.0f, 1.0f}, false}, Case{{0.0f, -0.13f, 0.0f, 1.0f}, false}})
        EXPECT_EQ(frame->ContainsPoint(glm::vec3(world * c.local)), c.inside) << c.local.x << ", " << c.local.y;
}

TEST_F(SliceFrame, ThePointerLandsOnThePixelThePanelShowsThere) {
    DrawEye(0);
    const std::shared_ptr<FrameBufferObject> target = Framebuffer();
    ASSERT_TRUE(target);
    // Mark the framebuffer's upper right quarter (x > 0, y > 0 from its
    // centre): rows from the bottom, as GL stores them.
    GLint bound = 0;
    // The binding is kept and restored below, because the mark is painted into the frame's own
    // framebuffer while another one is in use.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    target->Bind();
    // Selects attachment 1, the one the panel shows; a mark in another attachment would never
    // appear in the picture.
    target->SelectBuffer(1, GL_COLOR_BUFFER_BIT, 1.0f);
    // glClear ignores the viewport but obeys the scissor box, so this is what confines the yellow
    // to one quarter.
    glEnable(GL_SCISSOR_TEST);
    glScissor(target->width / 2, target->height / 2, target->width / 2, target->height / 2);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    root->SetHovered(frame.get(), kRightHand);
    // Where the mark shows on the panel is read from the picture instead of being assumed, so
    // drawing and pointing are checked against each other for both flips. Only the base class's
    // drawing is used, as a new slice pass would paint over the mark.
    for (const bool flip : {false, true}) {
        frame->SetOrientation(AxialPlaneMatrix, flip);
        paneltest::PanelTarget picture;
        // The panel at the target's centre, its texture alone.
        frame->Frame3D::DrawContent(glm::mat4(1.0f));
        picture.ReadBack(flip ? "slice-frame-marked-flipped" : "slice-frame-marked");
        // Find the marked quarter on the panel (125 mm a side about the centre).
        int markedX = 0, markedY = 0;
        for (const int qx : {-1, 1})
            for (const int qy : {-1, 1}) {
                // Samples one pixel in each quarter, 60 pixels from the picture's centre at (200,
                // 200). A pixel stands for 1 mm, so this is the spot that 0.06 m reaches when the
                // controller points there.
                const paneltest::Pixel p = picture.At(200 + qx * 60, 200 + qy * 60);
                if (p.r > 200 && p.g > 200 && p.b < 50) {
                    markedX = qx;
                    markedY = qy;
                }
            }
        // Both values stay 0 if no sample was yellow, so a nonzero product means the mark was
        // found.
        ASSERT_NE(markedX * markedY, 0) << "flip " << flip;
        // Point there; the hover's pixel on the framebuffer is in the mark.
        clock.Advance(200);
        ASSERT_TRUE(Controller(kRightHand, 0.06f * float(markedX), 0.06f * float(markedY), State(0, kPad)));
        // Takes the hover position back to a framebuffer pixel with the matrix the slice pass
        // uses. The mark covers x > 0 and y > 0, so both must be positive whichever corner of the
        // panel showed it.
        const glm::dvec4 pixel =
            area->GetSliceFitMatrix(target->width, target->height, AxialPlaneMatrix) * BodyArea::GetHoverPosition();
        EXPECT_GT(pixel.x, 0.0) << "flip " << flip;
        EXPECT_GT(pixel.y, 0.0) << "flip " << flip;
    }
}
