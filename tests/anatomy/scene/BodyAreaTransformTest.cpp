// The body area's transforms: the matrices against a point-by-point
// reference, the signals of the setters and of the alignment reset, the
// clip-plane lock moving the scene matrix between the camera and the model
// side, the round trip between template and world, the click and hover
// positions and recentring on a click.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "anatomy/support/BodyAreaFixture.h"
#include "gl/window/WindowState.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

// Half the extent is (100, 80, 50), the point about which the transforms turn and scale. The 100
// in z at a thickness of 2 gives 50 slices, numbered from 1.
const Definition Box{4, 1, 50, 2.0, {200.0, 160.0, 100.0}, {10, 20, 30}};

// A random proper rotation, translation and positive scale.
struct Pose {
    glm::dmat4 rotation;
    glm::dvec4 translation;
    glm::dvec3 scale;
};

// The factors from 0.5 to 2 keep the scale away from zero, so each pose can be inverted, which the
// round trip test needs. The order in which call arguments are evaluated is unspecified, so one
// seed may give different poses on different compilers; the tests must not rely on particular
// values.
Pose RandomPose(std::mt19937& random) {
    std::uniform_real_distribution<double> angle(-3.1, 3.1), offset(-40.0, 40.0), factor(0.5, 2.0), unit(-1.0, 1.0);
    glm::dvec3 axis(unit(random), unit(random), unit(random));
    // An axis of almost no length cannot be normalised without dividing by nearly zero, so the z
    // axis takes its place.
    if (glm::length(axis) < 1e-3) axis = glm::dvec3(0.0, 0.0, 1.0);
    return Pose{glm::rotate(glm::dmat4(1.0), angle(random), glm::normalize(axis)),
                glm::dvec4(offset(random), offset(random), offset(random), 1.0),
                glm::dvec3(factor(random), factor(random), factor(random))};
}

// What T(E/2) · T(t) · S · R · T(-E/2) does to a point, step by step.
glm::dvec3 AboutCentre(const glm::dvec3& extent, const Pose& pose, const glm::dvec3& p) {
    const glm::dvec3 half = extent * 0.5;
    const glm::dvec3 turned = glm::dvec3(pose.rotation * glm::dvec4(p - half, 1.0));
    // The scale applies after the rotation, along the fixed axes; with unequal factors the other
    // order gives another point. With no rotation or translation and a scale of 2, the point (110,
    // 80, 50) in the box is (10, 0, 0) from the centre, becomes (20, 0, 0) and ends at (120, 80,
    // 50).
    return turned * pose.scale + glm::dvec3(pose.translation) + half;
}

void ExpectNear(const glm::dvec3& got, const glm::dvec3& want, double tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "axis " << i;
}

class BodyAreaTransforms : public BodyAreaFixture {
protected:
    void SetUp() override {
        BodyAreaFixture::SetUp();
        // The set-up resets the alignment, so it has to come before any pose is placed.
        SetUpFrom(Box);
    }

    // Random template, view and scene poses (uniform scales for the view
    // and scene) and a centre offset.
    void PlaceRandomly(std::mt19937& random) {
        templatePose = RandomPose(random);
        viewPose = RandomPose(random);
        scenePose = RandomPose(random);
        // The view and scene setters take a single scale. One component is spread over all three,
        // so that AboutCentre, which scales by component, uses the same number as the area.
        viewPose.scale = glm::dvec3(viewPose.scale.x);
        scenePose.scale = glm::dvec3(scenePose.scale.y);
        area->SetTemplateTransform(templatePose.rotation, templatePose.translation,
                                   glm::dvec4(templatePose.scale, 1.0));
        area->SetViewTransform(viewPose.rotation, viewPose.translation, viewPose.scale.x);
        area->SetSceneTransform(scenePose.rotation, scenePose.translation, scenePose.scale.x);
        std::uniform_real_distribution<double> offset(-30.0, 30.0);
        centre = glm::dvec3(offset(random), offset(random), offset(random));
        area->SetCentreOffset(glm::dvec4(centre, 1.0));
    }

    // scene · centring · view · template, point by point.
    glm::dvec3 Reference(const glm::dvec3& p) const {
        const glm::dvec3 extent(Box.extent[0], Box.extent[1], Box.extent[2]);
        // The innermost call is the transform applied first: template, then view. The centre
        // offset is subtracted between view and scene, so the scene pose turns the point after it
        // has been recentred.
        const glm::dvec3 placed = AboutCentre(extent, viewPose, AboutCentre(extent, templatePose, p)) - centre;
        return AboutCentre(extent, scenePose, placed);
    }

    // These are copies of what PlaceRandomly gave the area. Reference reads them, so PlaceRandomly
    // has to run first, and a pose set directly on the area would not be seen here.
    Pose templatePose, viewPose, scenePose;
    glm::dvec3 centre{0.0};
};

TEST_F(BodyAreaTransforms, TheMatricesApplyEachTransformAboutTheCentreOfTheExtent) {
    std::mt19937 random(11);
    const glm::dvec3 extent(Box.extent[0], Box.extent[1], Box.extent[2]);
    for (int round = 0; round < 20; ++round) {
        PlaceRandomly(random);
        // Over the twenty rounds x runs from -100 to 603 and z from 80 down to 23, so points both
        // inside and outside the box are tried.
        const glm::dvec3 p(37.0 * round - 100.0, 12.5, 80.0 - 3.0 * round);
        ExpectNear(glm::dvec3(area->GetTemplateMatrix() * glm::dvec4(p, 1.0)), AboutCentre(extent, templatePose, p),
                   1e-9);
        ExpectNear(glm::dvec3(area->GetViewMatrix() * glm::dvec4(p, 1.0)), AboutCentre(extent, viewPose, p), 1e-9);
        ExpectNear(glm::dvec3(area->GetSceneMatrix() * glm::dvec4(p, 1.0)), AboutCentre(extent, scenePose, p), 1e-9);
        // The centring is a plain subtraction, which allows a tighter tolerance than the chains of
        // rotations and scales.
        ExpectNear(glm::dvec3(area->GetCentringTranslation() * glm::dvec4(p, 1.0)), p - centre, 1e-12);
        ExpectNear(area->TemplateToWorld3(p), Reference(p), 1e-9);
        // At the centre of the extent the rotation and scale act on a zero vector, so the result
        // is half the extent plus the template's translation.
        ExpectNear(glm::dvec3(area->GetTemplateCentre()), AboutCentre(extent, templatePose, extent * 0.5), 1e-9);
    }
}

TEST_F(BodyAreaTransforms, ClipPlaneLockMovesTheSceneMatrixButNotM) {
    std::mt19937 random(5);
    PlaceRandomly(random);
    const glm::dmat4 scene = area->GetSceneMatrix();
    SetSetting(&CurrentDrawSettings::ClipPlaneLock, true);
    // With the lock on, the scene matrix is on the outer side and the inner one is the identity;
    // without the lock they swap. Multiplying by the identity adds no rounding, so M can be
    // compared exactly between the two states.
    const glm::dmat4 locked = area->GetFullMatrix();
    EXPECT_EQ(area->GetOuterSceneMatrix(), scene);
    EXPECT_EQ(area->GetInnerSceneMatrix(), glm::dmat4(1.0));
    SetSetting(&CurrentDrawSettings::ClipPlaneLock, false);
    EXPECT_EQ(area->GetOuterSceneMatrix(), glm::dmat4(1.0));
    EXPECT_EQ(area->GetInnerSceneMatrix(), scene);
    EXPECT_EQ(area->GetFullMatrix(), locked);
    // The live setting is off at this point, so getting the scene matrix shows that the argument
    // takes precedence over it.
    EXPECT_EQ(area->GetOuterSceneMatrix(true), scene) << "the flag given, not the live one";
    EXPECT_EQ(area->GetInnerSceneMatrix(true), glm::dmat4(1.0));
    // The rightmost factor acts first: template, view, centring, scene. Matrix products in
    // floating point depend on their grouping, so an exact match is sensitive to how the factors
    // are multiplied as well as to their order.
    EXPECT_EQ(area->GetFullMatrix(),
              scene * area->GetCentringTranslation() * area->GetViewMatrix() * area->GetTemplateMatrix());
}

TEST_F(BodyAreaTransforms, TemplateToWorldThenWorldToTemplateReturnsThePoint) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(-150.0, 250.0);
    for (int round = 0; round < 50; ++round) {
        PlaceRandomly(random);
        // Even rounds run with the lock on and odd rounds with it off, so the round trip is tried
        // with the scene matrix on either side.
        SetSetting(&CurrentDrawSettings::ClipPlaneLock, round % 2 == 0);
        const glm::dvec4 p(coordinate(random), coordinate(random), coordinate(random), 1.0);
        const glm::dvec4 world = area->TemplateToWorld(p);
        EXPECT_EQ(world.w, 1.0);
        // The w of 7 is deliberately wrong: if it were used, the translations would be scaled by 7
        // and the point would not come back.
        const glm::dvec4 back = area->WorldToTemplate(glm::dvec4(glm::dvec3(world), 7.0));
        EXPECT_EQ(back.w, 1.0) << "w is taken as 1 and given back as 1";
        ExpectNear(glm::dvec3(back), glm::dvec3(p), 1e-9);
    }
}

TEST_F(BodyAreaTransforms, OnlyTheTemplateAndViewSettersSignalAndTheResetSignalsTwice) {
    int changes = 0;
    // The signal is reached through the class and can outlast this test, while the slot refers to
    // a local counter. The scoped connection is declared after the counter, so it is destroyed
    // first and disconnects in time.
    boost::signals2::scoped_connection counting = BodyArea::TransformChanged().connect([&] { ++changes; });
    std::mt19937 random(3);
    PlaceRandomly(random);
    // PlaceRandomly also sets the scene transform and the centre offset, so a count of 2 shows
    // that neither of them signals.
    EXPECT_EQ(changes, 2) << "template and view, not scene";

    changes = 0;
    area->ResetAlignment();
    EXPECT_EQ(changes, 2);
    for (const BodyArea::UniformTransform& t : {area->GetViewTransform(), area->GetSceneTransform()}) {
        EXPECT_EQ(t.rotation, glm::dmat4(1.0));
        // Only x, y and z are compared, which leaves the w of a reset translation open.
        EXPECT_EQ(glm::dvec3(t.translation), glm::dvec3(0.0));
        EXPECT_EQ(t.scale, 1.0);
    }
    const BodyArea::TemplateTransform t = area->GetTemplateTransform();
    EXPECT_EQ(t.rotation, glm::dmat4(1.0));
    EXPECT_EQ(glm::dvec3(t.translation), glm::dvec3(0.0));
    EXPECT_EQ(glm::dvec3(t.scale), glm::dvec3(1.0));
    EXPECT_EQ(area->GetSceneMatrix(), glm::dmat4(1.0));
}

TEST_F(BodyAreaTransforms, ResetViewResetsViewSceneSettingsAndClickButNotTheTemplate) {
    std::mt19937 random(17);
    PlaceRandomly(random);
    const glm::dmat4 templateMatrix = area->GetTemplateMatrix();
    // The flag and the click are moved away from their reset values first, so the checks below can
    // tell a reset from no change.
    SetSetting(&CurrentDrawSettings::Enabled3D, true);
    area->SetClickPosition(glm::dvec4(9.0, 8.0, 7.0, 1.0));
    area->ResetView();
    EXPECT_EQ(area->GetViewMatrix(), glm::dmat4(1.0));
    EXPECT_EQ(area->GetSceneMatrix(), glm::dmat4(1.0));
    EXPECT_EQ(area->GetTemplateMatrix(), templateMatrix);
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    EXPECT_FALSE(settings.Enabled3D);
    const double length = glm::length(glm::dvec3(Box.extent[0], Box.extent[1], Box.extent[2]));
    EXPECT_EQ(settings.Zoom2D.z, float(0.75 * GL::WindowHeight / length));
    const glm::dvec4 click = BodyArea::GetClickPosition();
    // Only x and y are checked against zero. At z = 0 the slice is (0 + 50) / 2 = 25, index 26,
    // which has no scan, so the reset goes on to another slice and z does not stay at 0.
    EXPECT_EQ(glm::dvec2(click), glm::dvec2(0.0));
    // From the origin back to the scan slice below it.
    EXPECT_EQ(area->GetCurrentSliceIndex(), 20);
}

struct RecenterCase {
    const char* name;
    bool recenterMode;
    bool left;
    bool right;
    bool moves;
};

void PrintTo(const RecenterCase& c, std::ostream* out) { *out << c.name; }

class BodyAreaRecenter : public BodyAreaTransforms, public ::testing::WithParamInterface<RecenterCase> {};

TEST_P(BodyAreaRecenter, AClickRecentresTheViewOnlyWithoutAButtonHeld) {
    const RecenterCase& c = GetParam();
    std::mt19937 random(29);
    PlaceRandomly(random);
    SetSetting(&CurrentDrawSettings::RecenterMode, c.recenterMode);
    MouseEventArgs last;
    last.leftButton = c.left;
    last.rightButton = c.right;
    // SetClickPosition takes no button state; the expected result depends on this last event, so
    // it has to be stored before the click.
    SetLastSceneMouseEvent(last);
    const glm::dvec4 before = area->GetViewTransform().translation;
    const glm::dvec4 click(12.0, -30.0, 4.5, 1.0);
    // Calculated before the click, because the click changes the view translation that
    // WorldToTemplate depends on. The w given is taken as 1, so 0 here still means the world
    // origin.
    const glm::dvec4 expected = area->WorldToTemplate(glm::dvec4(0.0)) - click;

    area->SetClickPosition(click);
    EXPECT_EQ(BodyArea::GetClickPosition(), click);
    const glm::dvec4 after = area->GetViewTransform().translation;
    if (c.moves) {
        EXPECT_EQ(after, expected);
        // Both the template point and the click have w = 1, so their difference has w = 0, and the
        // translation keeps it that way.
        EXPECT_EQ(after.w, 0.0);
    } else {
        EXPECT_EQ(after, before);
    }
}

// The view moves only with the mode on and both buttons up; each other row changes one of these
// conditions.
INSTANTIATE_TEST_SUITE_P(Cases, BodyAreaRecenter,
                         ::testing::Values(RecenterCase{"WithoutButtons", true, false, false, true},
                                           RecenterCase{"LeftButtonHeld", true, true, false, false},
                                           RecenterCase{"RightButtonHeld", true, false, true, false},
                                           RecenterCase{"RecenterModeOff", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyAreaTransforms, ClickAndHoverStoreWAsOneAndReadNaNAsTheOrigin) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    area->SetClickPosition(glm::dvec4(1.0, 2.0, 3.0, 9.0));
    EXPECT_EQ(BodyArea::GetClickPosition(), glm::dvec4(1.0, 2.0, 3.0, 1.0));
    BodyArea::SetHoverPosition(glm::dvec4(4.0, 5.0, 6.0, 0.0));
    EXPECT_EQ(BodyArea::GetHoverPosition(), glm::dvec4(4.0, 5.0, 6.0, 1.0));
    // One NaN coordinate discards the whole point, not just that axis: the two valid values must
    // not survive beside a replaced one.
    for (int axis = 0; axis < 3; ++axis) {
        glm::dvec4 p(1.0, 2.0, 3.0, 1.0);
        p[axis] = nan;
        area->SetClickPosition(p);
        EXPECT_EQ(BodyArea::GetClickPosition(), glm::dvec4(0.0, 0.0, 0.0, 1.0)) << "axis " << axis;
        BodyArea::SetHoverPosition(p);
        EXPECT_EQ(BodyArea::GetHoverPosition(), glm::dvec4(0.0, 0.0, 0.0, 1.0)) << "axis " << axis;
    }
}

TEST_F(BodyAreaTransforms, AStepMovesByVoxelsAndSlicesAndFromTemplateGoesThroughM) {
    area->SetClickPosition(glm::dvec4(1.0, 2.0, 3.0, 1.0));
    // The step counts voxels in x and y and slices in z. With 200 / 512 = 0.390625, 160 / 512 =
    // 0.3125 and a thickness of 2, the click goes from (1, 2, 3) to (1.78125, 1.6875, 9).
    area->StepClickPosition(glm::dvec4(2.0, -1.0, 3.0, 0.0));
    const BodyArea::Grid grid = area->GetGrid();
    EXPECT_EQ(BodyArea::GetClickPosition(),
              glm::dvec4(1.0 + 2 * grid.voxelSizeX, 2.0 - grid.voxelSizeY, 3.0 + 3 * grid.sliceThickness, 1.0));
    area->ResetClickPosition();
    EXPECT_EQ(BodyArea::GetClickPosition(), glm::dvec4(0.0, 0.0, 0.0, 1.0));

    std::mt19937 random(31);
    PlaceRandomly(random);
    const glm::dvec3 p(50.0, 60.0, 70.0);
    // The click is kept in world space, so a template point has to pass through all the transforms
    // first, and the result is compared with the point-by-point reference.
    area->SetClickPositionFromTemplate(glm::dvec4(p, 1.0));
    ExpectNear(glm::dvec3(BodyArea::GetClickPosition()), Reference(p), 1e-9);
}

}  // namespace
