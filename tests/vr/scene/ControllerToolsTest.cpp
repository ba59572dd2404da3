// The tools a controller carries, driven through the stand-in's input
// passes on a manual clock: adjusting by the touchpad over time, toggling
// by a long press of the menu button, and the messages they show.
#include <cmath>
#include <limits>

#include "vr/scene/ControllerScene.h"

#include "vr/input/ControllerChecks.h"

using namespace controllertest;

namespace {

// Works each tool through the right controller and reads the result from the shared draw settings,
// the distance and gaze switches, and the controller's message. Time comes from a manual clock, so
// a hold or a second of adjusting is one jump of the clock followed by one pass. Tests assign Tool
// directly, which picks the tool without the side effects of SetTool. They also set the starting
// values they depend on, often close to a limit so that the clamp shows.
class Tools : public ControllerScene {
protected:
    // A long press of the right menu button: held 2100 ms, then released.
    void LongPress() {
        // The first pass sees the button go down, the second finds it held for 2100 ms and
        // triggers the action, and the last sees the release, so the next call begins a new press.
        Buttons(kRight, kMenu, 0);
        Pass();
        HoldFor(2100, 2100);
        Buttons(kRight, 0, 0);
        Pass();
    }
    // The touchpad pressed at (x, y) for one second, in one step.
    void PressPadForOneSecond(float x, float y) {
        // No pass runs between the press and the clock's jump, so the single pass applies a whole
        // second of adjustment. The release follows at the same clock time and adds nothing.
        Buttons(kRight, kPad, kPad, x, y);
        clock.Advance(1000);
        Pass();
        Buttons(kRight, 0, 0);
        Pass();
    }
};

TEST_F(Tools, ConfocalRisesByAFifthOfTheVolumeSizePerSecondAndStopsAtIt) {
    right->Tool = ToolConfocal;
    // The volume's largest sizes, 180 and 240, have a diagonal of 300, and a fifth of that is 60
    // for one second at full deflection.
    PressPadForOneSecond(0, 1);
    EXPECT_NEAR(Setting(&CurrentDrawSettings::Confocal), 60.0f, 1e-3f);
    EXPECT_EQ(right->GetMessage(), "Confocal: 60.0 mm");
    // 290 + 60 would be 350, so the result has to stop at 300. The downward second then starts
    // from 300, not 350, and ends at 240.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Confocal = 290.0f; });
    PressPadForOneSecond(0, 1);
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Confocal), 300.0f);
    PressPadForOneSecond(0, -1);
    EXPECT_NEAR(Setting(&CurrentDrawSettings::Confocal), 240.0f, 1e-3f);
}

TEST_F(Tools, TheNearPlaneReachesThreeTimesTheVolumeSize) {
    right->Tool = ToolNearPlane;
    // Starts 20 below the limit of 3 x 300 = 900, so one second upwards runs into it.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.NearPlane = 880.0f; });
    PressPadForOneSecond(0, 1);
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::NearPlane), 900.0f);
    EXPECT_EQ(right->GetMessage(), "Near Plane: 900.0 mm");
}

TEST_F(Tools, ANonFiniteTouchpadCountsAsZero) {
    right->Tool = ToolConfocal;
    // A start of 20, away from both ends, tells ignored input from clamped input: an infinite
    // deflection that was merely clamped would end at 300.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Confocal = 20.0f; });
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        PressPadForOneSecond(bad, bad);
        const float value = Setting(&CurrentDrawSettings::Confocal);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_FLOAT_EQ(value, 20.0f);
    }
    right->Tool = ToolClipSphere;
    PressPadForOneSecond(std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_TRUE(std::isfinite(Setting(&CurrentDrawSettings::ClipSphereRadius)));
}

TEST_F(Tools, LongPressesToggleEachEffectWithItsMessage) {
    struct Case {
        ControllerTool tool;
        bool CurrentDrawSettings::*field;
        const char* on;
        const char* off;
    };
    for (const Case& c : {Case{ToolConfocal, &CurrentDrawSettings::UseConfocal, "Confocal Enabled", "Confocal Disabled"},
                          Case{ToolNearPlane, &CurrentDrawSettings::UseNearPlane, "Near Plane Enabled",
                               "Near Plane Disabled"},
                          Case{ToolClipSphere, &CurrentDrawSettings::ClipSphereActive, "Clip Sphere Enabled",
                               "Clip Sphere Disabled"},
                          Case{ToolQUVSphere, &CurrentDrawSettings::QUVSphereActive, "QUV Sphere Enabled",
                               "QUV Sphere Disabled"}}) {
        right->Tool = c.tool;
        // Starts from off, so the first long press must switch the effect on and the second off
        // again. The clock moves 2100 ms within each, which keeps the two toggles well apart.
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.*(c.field) = false; });
        LongPress();
        EXPECT_TRUE(Setting(c.field)) << c.on;
        EXPECT_EQ(right->GetMessage(), c.on);
        LongPress();
        EXPECT_FALSE(Setting(c.field)) << c.off;
        EXPECT_EQ(right->GetMessage(), c.off);
    }
}

// GazeTracking is a switch of its own and not a field of the draw settings, so it cannot join the
// table above. SetUp has turned it off.
TEST_F(Tools, GazeToggleSwitchesTheUnicornHorn) {
    right->Tool = ToolGazeToggle;
    LongPress();
    EXPECT_TRUE(GazeTracking);
    EXPECT_EQ(right->GetMessage(), "Unicorn Horn Enabled");
    LongPress();
    EXPECT_FALSE(GazeTracking);
    EXPECT_EQ(right->GetMessage(), "Unicorn Horn Disabled");
}

TEST_F(Tools, ScanOpacityFlipsBetweenItsTwoPresets) {
    right->Tool = ToolScanOpacity;
    struct Case {
        float from, to;
        const char* message;
    };
    // The flip depends on the current opacity: 0.5 already counts as high and goes to 0.04, while
    // 0.49 counts as low and goes to 0.96.
    for (const Case& c : {Case{0.5f, 0.04f, "Scan Opacity: 4.0%"}, Case{0.49f, 0.96f, "Scan Opacity: 96.0%"}}) {
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Opacity3DScan = c.from; });
        LongPress();
        EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Opacity3DScan), c.to) << c.from;
        EXPECT_EQ(right->GetMessage(), c.message);
    }
    // Near the top, so one second upwards stops at 1 instead of passing it.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Opacity3DScan = 0.9f; });
    PressPadForOneSecond(0, 1);
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Opacity3DScan), 1.0f);
    EXPECT_EQ(right->GetMessage(), "Scan Opacity: 100.0%");
}

TEST_F(Tools, TheSpheresKeepTheirDistanceAndRadiusWithinBounds) {
    struct Case {
        ControllerTool tool;
        // The distances are atomics outside the draw settings, whereas the radii are fields read
        // and written through CurrentSettings.
        std::atomic<float>* distance;
        float CurrentDrawSettings::*radius;
    };
    for (const Case& c : {Case{ToolClipSphere, &ClipSphereDistance, &CurrentDrawSettings::ClipSphereRadius},
                          Case{ToolQUVSphere, &QUVSphereDistance, &CurrentDrawSettings::QUVSphereRadius}}) {
        right->Tool = c.tool;
        *c.distance = 0.95f;
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.*(c.radius) = 80.0f; });
        // At full deflection the distance changes by 0.1 and the radius by 50 in a second: 0.95 +
        // 0.1 stops at 1, and 80 + 50 stops at 100.
        PressPadForOneSecond(1, 1);
        EXPECT_FLOAT_EQ(c.distance->load(), 1.0f);
        EXPECT_FLOAT_EQ(Setting(c.radius), 100.0f);
        *c.distance = 0.5f;
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.*(c.radius) = 60.0f; });
        // Half deflection gives half the speed: 0.5 - 0.05 = 0.45 and 60 - 25 = 35, with no limit
        // involved.
        PressPadForOneSecond(-0.5f, -0.5f);
        EXPECT_NEAR(c.distance->load(), 0.45f, 1e-5f);
        EXPECT_NEAR(Setting(c.radius), 35.0f, 1e-4f);
        *c.distance = 0.05f;
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.*(c.radius) = 60.0f; });
        // 0.05 - 0.1 stops at 0, while 60 - 50 = 10 is still within bounds; the second press takes
        // the radius down to its own floor of 0.
        PressPadForOneSecond(-1, -1);
        EXPECT_FLOAT_EQ(c.distance->load(), 0.0f);
        EXPECT_FLOAT_EQ(Setting(c.radius), 10.0f);
        PressPadForOneSecond(-1, -1);
        EXPECT_FLOAT_EQ(Setting(c.radius), 0.0f);
    }
}

TEST_F(Tools, TheClipSphereCentreFollowsTheRayWhileTouched) {
    right->Tool = ToolClipSphere;
    ClipSphereDistance = 0.5f;
    // The pad is touched at its centre, so the distance stays 0.5 and only the sphere's centre
    // moves: from (0.2, 0, 0) by 0.5 along -z.
    Buttons(kRight, 0, kPad);
    Pass();
    const glm::vec4 centre = Setting(&CurrentDrawSettings::ClipSphereCenter);
    EXPECT_NEAR(centre.x, 0.2f, 1e-5f);
    EXPECT_NEAR(centre.z, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(centre.w, 1.0f);
}

TEST_F(Tools, TheQUVSphereAsksForNearbyStructuresAtMostEveryTenthOfASecond) {
    right->Tool = ToolQUVSphere;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.QUVSphereRadius = 5.0f; });
    Element* near = area->GetAnatomicalStructures().FindOrCreateElement("QUV test structure");
    ASSERT_NE(near, nullptr);
    // The structure sits where the QUV sphere will be centred: the controller at x = 0.2 and the
    // default distance of 0.25 along -z. It therefore overlaps the sphere of radius 5.
    Element::AttachObject(near, ComplexObject::MakeSphere(glm::dvec3(0.2, 0.0, -0.25), 1.0f, 12, 12),
                          Element::KindReference);
    // The document lives for the whole process and its count goes on from earlier tests, so only
    // the difference is meaningful.
    const std::uint64_t before = document->OverlapListCount();
    Buttons(kRight, 0, kPad);
    // 30 passes of 10 ms cover 300 ms. With at least 100 ms between requests, they could fall at
    // 10, 110 and 210 ms, which makes three.
    for (int i = 0; i < 30; ++i) {
        clock.Advance(10);
        Pass();
    }
    EXPECT_EQ(document->OverlapListCount(), before) << "the lists go to the OpenGL worker";
    // The tests start no OpenGL worker, so the waiting tasks run here, on the thread that has the
    // window's context.
    RunGLTasks();
    const std::uint64_t lists = document->OverlapListCount() - before;
    EXPECT_GE(lists, 2u);
    EXPECT_LE(lists, 3u) << "300 ms of passes every 10 ms";
    const glm::vec4 centre = Setting(&CurrentDrawSettings::QUVSphereCenter);
    EXPECT_NEAR(centre.x, 0.2f, 1e-5f);
    EXPECT_NEAR(centre.z, -0.25f, 1e-5f);
    bool found = false;
    for (const OverlapInfo& overlap : document->LastOverlaps()) found = found || overlap.element == near;
    EXPECT_TRUE(found);
    Element::DetachObject(near);
}

TEST_F(Tools, TheClipPlaneStandsAtTheControllerFacingItsUpAxis) {
    right->Tool = ToolClipPlane;
    // One quarter turn gives cosine 0 and sine 1, so the pose's second column, its up axis,
    // becomes (-1, 0, 0).
    vr::sim::Control().SetPose(kRight, PoseAt(0.2f, 0.1f, -0.3f, 1));
    Buttons(kRight, 0, kPad);
    Pass();
    const glm::dvec4 position = Setting(&CurrentDrawSettings::ClipPlanePosition);
    const glm::dvec4 normal = Setting(&CurrentDrawSettings::ClipPlaneNormal);
    EXPECT_NEAR(position.x, 0.2, 1e-6);
    EXPECT_NEAR(position.y, 0.1, 1e-6);
    EXPECT_NEAR(position.z, -0.3, 1e-6);
    EXPECT_NEAR(position.w, 1.0, 1e-6);
    EXPECT_NEAR(normal.x, -1.0, 1e-6) << "turned 90 degrees: up points along -x";
    EXPECT_NEAR(normal.y, 0.0, 1e-6);
    EXPECT_NEAR(normal.z, 0.0, 1e-6);
    // The normal is a direction, so its w is 0, whereas the position is a point with w = 1.
    EXPECT_EQ(normal.w, 0.0);
}

TEST_F(Tools, TheClipPlaneLockMessageFollowsTheStateEvenWhenTheLockStays) {
    right->Tool = ToolClipPlane;
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneLock = false; });
    LongPress();
    EXPECT_TRUE(Setting(&CurrentDrawSettings::ClipPlaneLock));
    EXPECT_EQ(right->GetMessage(), "Clip Plane Locked");
    Buttons(kRight, kMenu, 0);
    Pass();
    // 2000 ms is not yet a long press; the 100 ms added below completes it.
    HoldFor(2000, 2000);
    // The lock flipped within the last second: the next long press keeps it.
    ASSERT_TRUE(ControllerEventDebounce("2Controller3D::HandleControllerEvent(1443) : ", 1000));
    // The check above has just stamped the lock's debounce entry. When the hold completes 100 ms
    // later, the controller's own toggle falls inside the 1000 ms window and is refused, but the
    // message must still be renewed.
    const std::int32_t shownBefore = right->GetMessageTime();
    HoldFor(100, 100);
    EXPECT_GT(right->GetMessageTime(), shownBefore) << "the message shows again";
    Buttons(kRight, 0, 0);
    Pass();
    EXPECT_TRUE(Setting(&CurrentDrawSettings::ClipPlaneLock));
    EXPECT_EQ(right->GetMessage(), "Clip Plane Locked");
    // This press completes more than 1000 ms after the stamp, so the lock may flip again.
    LongPress();
    EXPECT_FALSE(Setting(&CurrentDrawSettings::ClipPlaneLock));
    EXPECT_EQ(right->GetMessage(), "Clip Plane Unlocked");
}

class ToolsWithoutVolumes : public Tools {
protected:
    // SetUp asks this before it builds the scene, so the scene gets a null volume set.
    bool WithVolumes() const override { return false; }
};

TEST_F(ToolsWithoutVolumes, TheDepthStaysButTheMessageShows) {
    right->Tool = ToolConfocal;
    // The depth normally moves by a share of the volume's size. Without a volume there is nothing
    // to scale by, and 12 shows that the value is kept rather than reset to 0.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Confocal = 12.0f; });
    PressPadForOneSecond(0, 1);
    EXPECT_FLOAT_EQ(Setting(&CurrentDrawSettings::Confocal), 12.0f);
    EXPECT_EQ(right->GetMessage(), "Confocal: 12.0 mm");
}

}  // namespace
