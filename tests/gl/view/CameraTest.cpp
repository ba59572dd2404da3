// Cameras: the view built from the live settings, mouse drags and the
// wheel, the sliders' fractions, spin and the fly mode.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "foundation/time/Clock.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/FrameTime.h"
#include "gl/window/Keyboard.h"
#include "platform/input/VirtualKeys.h"
#include "support/GLTestWindow.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// Cameras work on the process-wide settings and keyboard: each test starts
// from fresh settings, no key held and a reset camera.
class CameraTest : public testing::Test {
protected:
    // Reset comes last because it writes the home distance and angles into the shared settings;
    // fresh settings set after it would overwrite them.
    void SetUp() override {
        CurrentSettings.Set(CurrentDrawSettings());
        Keyboard::Init();
        camera.Reset();
    }
    void TearDown() override {
        // The keys have to be up before ReadFlyKeys looks at them. Otherwise a key held by this
        // test would count as still held in the next one, and its first press there would not stop
        // the axis.
        Keyboard::Init();
        camera.ReadFlyKeys();  // releases the shared key edges
        CurrentSettings.Set(CurrentDrawSettings());
    }

    // The high bit marks a key as down, as in the Win32 keyboard state array.
    static void Hold(int key) { Keyboard::KeyState[std::size_t(key)] = 0x80; }
    static void Release(int key) { Keyboard::KeyState[std::size_t(key)] = 0; }

    // A drag without modifier keys and not yet consumed; tests that need Shift or Ctrl set them on
    // the returned event.
    static MouseEventArgs Drag(double dx, double dy) {
        MouseEventArgs e;
        e.dx = dx;
        e.dy = dy;
        return e;
    }

    static MouseEventArgs Wheel(double amount) {
        MouseEventArgs e;
        e.wheel = amount;
        return e;
    }

    // The eye in world coordinates for the current settings, as a frame
    // that starts now sees them.
    glm::dvec3 Eye() const {
        // BuildView reads the copy made here, so without this call the eye would belong to the
        // settings of an earlier frame.
        CurrentSettings.BeginFrame();
        glm::dmat4 view(1.0);
        camera.BuildView(view);
        // The view takes the eye to the origin, so the inverse takes the origin back to the eye.
        // Multiplying by (0, 0, 0, 1) picks out the fourth column, hence the index 3.
        const glm::dvec4 eye = glm::inverse(view)[3];
        return glm::dvec3(eye) / eye.w;
    }

    Camera camera;
};

// Angle of the eye above the xy plane in degrees: z = 128 at a distance of 256 gives asin(0.5) =
// 30. The eye must not be at the origin, where the length is 0.
double ElevationOf(const glm::dvec3& eye) { return std::asin(eye.z / glm::length(eye)) * 180.0 / Pi; }

}  // namespace

TEST_F(CameraTest, AResetCameraLooksFromTheHomeView) {
    // The distance is stored in z, and the angles are azimuth, elevation and spin in that order.
    EXPECT_EQ(CurrentSettings.Copy().Translate3D, glm::dvec3(0, 0, 256));
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D, glm::dvec3(30, 30, 0));
    const glm::dvec3 eye = Eye();
    EXPECT_NEAR(glm::length(eye), 256.0, 1e-9);
    EXPECT_NEAR(ElevationOf(eye), 30.0, 1e-9);
}

TEST_F(CameraTest, ResetClearsPrecessionOverridesAndTheFlyState) {
    // Each value is first set to something other than its default, so one that Reset leaves out
    // shows up below.
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Rotate3DPrecession = {5, 6, 7}; });
    camera.UseFixedView = camera.UseOwnProjection = camera.UseBaseMatrices = true;
    camera.FlyYaw = 20;
    camera.FlyPitch = -10;
    camera.Position = {1, 2, 3};
    camera.Velocity = {4, 4, 4};
    camera.Acceleration = {1, 1, 1};
    camera.MaximumSpeed = {2, 2, 2};
    camera.ModelViewMatrix = glm::translate(glm::dmat4(1.0), glm::dvec3(9, 9, 9));
    // The home view is what Reset reads, not something it resets: the 500 set here turns up as the
    // new distance.
    camera.Home.distance = 500;
    camera.Reset();
    EXPECT_EQ(CurrentSettings.Copy().Rotate3DPrecession, glm::dvec3(0.0));
    EXPECT_EQ(CurrentSettings.Copy().Translate3D.z, 500.0);
    EXPECT_FALSE(camera.UseFixedView || camera.UseOwnProjection || camera.UseBaseMatrices);
    EXPECT_EQ(camera.FlyYaw, 0.0);
    EXPECT_EQ(camera.FlyPitch, 0.0);
    EXPECT_EQ(camera.Position, glm::dvec3(0.0));
    EXPECT_EQ(camera.Velocity, glm::dvec3(0.0));
    // The velocity and flying tests further down count on these defaults of 100 for acceleration
    // and 50 for speed.
    EXPECT_EQ(camera.Acceleration, glm::dvec3(100.0));
    EXPECT_EQ(camera.MaximumSpeed, glm::dvec3(50.0));
    EXPECT_EQ(camera.ModelViewMatrix, glm::dmat4(1.0));
}

TEST_F(CameraTest, BuildViewComposesScaleOrbitOriginAndLocalViewInOrder) {
    // No two steps of the chain are left trivial, so a step that is missing or out of order
    // changes the product. Precession adds to the angles: azimuth 40 + 5 = 45, elevation 25 - 5 =
    // 20, spin 15 + 10 = 25.
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.Translate3D = {10, -20, 300};
        s.Rotate3D = {40, 25, 15};
        s.Rotate3DPrecession = {5, -5, 10};
        s.ViewScale = glm::scale(glm::dmat4(1.0), glm::dvec3(2, 2, 2));
        s.Origin = glm::translate(glm::dmat4(1.0), glm::dvec3(-1, -2, -3));
        s.LocalView = glm::rotate(glm::dmat4(1.0), 0.3, glm::dvec3(1, 0, 0));
    });
    // A start other than the identity shows that BuildView multiplies onto the matrix it is given
    // instead of replacing it.
    const glm::dmat4 start = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -7));

    // The same chain written with explicit rotation matrices about the axes.
    const auto rotation = [](double degrees, int axis, double sign) {
        const double a = sign * degrees * Pi / 180.0, c = std::cos(a), s = std::sin(a);
        glm::dmat4 r(1.0);
        // The two axes that turn, in cyclic order: axis 0 turns 1 towards 2, axis 1 turns 2
        // towards 0. GLM indexes the column first, so r[i][j] is row j of column i, and a positive
        // angle turns counterclockwise.
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        r[i][i] = c;
        r[j][j] = c;
        r[i][j] = s;
        r[j][i] = -s;
        return r;
    };
    glm::dmat4 orbit(1.0);
    orbit[3] = glm::dvec4(10, -20, -300, 1);
    // A point passes through this from right to left: spin about y, azimuth about z, tilt about x,
    // then the move away from the eye. The tilt is 90 minus the elevation, so at 90 degrees
    // nothing is tilted and the eye looks straight down the z axis.
    orbit = orbit * rotation(90.0 - 20.0, 0, -1.0) * rotation(45.0, 2, 1.0) * rotation(25.0, 1, 1.0);
    const CurrentDrawSettings view = CurrentSettings.Copy();
    const glm::dmat4 expected = start * view.ViewScale * orbit * view.Origin * view.LocalView;

    CurrentSettings.BeginFrame();
    glm::dmat4 built = start;
    camera.BuildView(built);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(built[c][r], expected[c][r], 1e-9) << c << "," << r;

    // The fixed view stands in for the orbit alone; scale, origin and local view still apply
    // around it.
    camera.UseFixedView = true;
    camera.FixedView = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -50));
    // The previous call left its result in this matrix, and BuildView would multiply onto that.
    built = start;
    camera.BuildView(built);
    const glm::dmat4 fixed = start * view.ViewScale * camera.FixedView * view.Origin * view.LocalView;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(built[c][r], fixed[c][r], 1e-9);
}

TEST_F(CameraTest, TheViewComesFromTheCopyTakenAtTheFramesStart) {
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Translate3D = {0, 0, 100}; });
    // Freezes the distance of 100 for BuildView.
    CurrentSettings.BeginFrame();
    // Another thread moves the view while the frame draws: this frame keeps
    // the distance it started with, the next one sees the new one.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Translate3D = {0, 0, 400}; });
    glm::dmat4 view(1.0);
    camera.BuildView(view);
    glm::dvec4 eye = glm::inverse(view)[3];
    EXPECT_NEAR(glm::length(glm::dvec3(eye) / eye.w), 100.0, 1e-9);
    // Eye begins a new frame of its own, which is what lets the 400 through.
    EXPECT_NEAR(glm::length(Eye()), 400.0, 1e-9);
}

TEST_F(CameraTest, ApplyLoadsTheMatricesAndFindsTheEye) {
    // Apply loads GL matrices, so the window's context has to exist first.
    testsupport::TestWindow();
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.Translate3D = {0, 0, 100};
        // An elevation of 90 with no azimuth or spin leaves no rotation at all: the view is a
        // plain move by -100 along z, and the expected numbers below can be added up by hand.
        s.Rotate3D = {0, 90, 0};  // looking straight down the z axis
        s.EnabledFreeLook = true;
    });
    camera.UseOwnProjection = true;
    camera.Projection = glm::ortho(-1.0, 1.0, -1.0, 1.0, 1.0, 500.0);
    camera.UseBaseMatrices = true;
    camera.BaseMatrix = glm::translate(glm::dmat4(1.0), glm::dvec3(0, 0, -10));
    camera.SecondBaseMatrix = glm::translate(glm::dmat4(1.0), glm::dvec3(3, 0, 0));
    // Each matrix mode has its own stack. Both are saved because Apply loads over both, and the
    // mode ends on the model-view that the check after Apply expects.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    CurrentSettings.BeginFrame();
    camera.Apply();

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW) << "back on the model-view after loading the projection";
    double loaded[16], projection[16];
    // GL may hold its matrices in single precision, so the tolerances here are wider than for the
    // camera's own doubles.
    glGetDoublev(GL_MODELVIEW_MATRIX, loaded);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(loaded[i], glm::value_ptr(camera.ModelViewMatrix)[i], 1e-5) << i;
        EXPECT_NEAR(projection[i], glm::value_ptr(camera.Projection)[i], 1e-6) << i;
    }
    // Eye at distance 100 above the origin, then the base moves the world 10 away.
    EXPECT_NEAR(camera.Position.x, 0.0, 1e-9);
    EXPECT_NEAR(camera.Position.y, 0.0, 1e-9);
    EXPECT_NEAR(camera.Position.z, 110.0, 1e-9);
    // The second base moves 3 along x and has no part in the first base's 10 along z, so the depth
    // stays at the plain distance of 100.
    EXPECT_NEAR(camera.SecondViewMatrix[3][0], 3.0, 1e-9);
    EXPECT_NEAR(camera.SecondViewMatrix[3][2], -100.0, 1e-9);
    // Fly mode follows the EnabledFreeLook setting made above.
    EXPECT_TRUE(camera.FlyMode);
    EXPECT_EQ(camera.ZAxis, glm::dvec3(0, 0, 1));

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Also shows that the pushes and pops balanced, since an empty or full stack would have raised
    // an error.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// One row of the drag table: starting angles in degrees, mouse movement in pixels and the angles
// expected afterwards.
struct DragCase {
    const char* name;
    bool clamp;
    glm::dvec2 startAngles;  // azimuth, elevation
    glm::dvec2 drag;         // dx, dy
    glm::dvec2 expected;     // azimuth, elevation
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class CameraDrag : public CameraTest, public testing::WithParamInterface<DragCase> {};

TEST_P(CameraDrag, OrbitsAsTheTableSays) {
    const DragCase& c = GetParam();
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.ClampRotationToggle = c.clamp;
        // The spin of 12 is there to be left alone; a drag that wrote 0 or added to it would show.
        s.Rotate3D = {c.startAngles.x, c.startAngles.y, 12.0};
    });
    MouseEventArgs e = Drag(c.drag.x, c.drag.y);
    camera.OnMouseDrag(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.x, c.expected.x, 1e-9) << "azimuth";
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.y, c.expected.y, 1e-9) << "elevation";
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.z, 12.0) << "a drag never spins";
}

// A pixel turns half a degree, so 400 pixels from 30 reach 230, or stop at 89.9 when clamped.
// Without the clamp the elevation wraps into -90 to 270: -80 - 15 = -95 becomes 265. Above 90 the
// view is upside down and the azimuth runs backwards. The new, wrapped elevation decides that: 80
// + 20 = 100 gives 30 - 5 = 25, while 260 + 15 = 275 becomes -85, which is upright, so the azimuth
// rises by 2.
INSTANTIATE_TEST_SUITE_P(
    Drags, CameraDrag,
    testing::Values(DragCase{"ClampedStopsShortOfThePole", true, {30, 30}, {0, 400}, {30, 89.9}},
                    DragCase{"ClampedBelow", true, {30, 30}, {0, -400}, {30, -89.9}},
                    DragCase{"UnclampedPassesThePole", false, {30, 30}, {0, 400}, {30, 230}},
                    DragCase{"UpsideDownMirrorsAzimuth", false, {30, 230}, {10, 0}, {25, 230}},
                    DragCase{"UprightFollowsAzimuth", true, {30, 30}, {10, 0}, {35, 30}},
                    DragCase{"PassingThePoleMirrorsAtOnce", false, {30, 80}, {10, 40}, {25, 100}},
                    DragCase{"BelowMinus90WrapsUp", false, {0, -80}, {0, -30}, {0, 265}},
                    DragCase{"Above270WrapsDown", false, {0, 260}, {4, 30}, {2, -85}},
                    DragCase{"ExactlyAtThePoleIsUpright", false, {0, 80}, {10, 20}, {5, 90}}),
    [](const testing::TestParamInfo<DragCase>& info) { return String(info.param.name); });

}  // namespace

TEST_F(CameraTest, ShiftAndCtrlDragsPanWithinLimits) {
    const auto panDrag = [](double dx, double dy) {
        MouseEventArgs e = Drag(dx, dy);
        // Both modifiers are needed to pan; the end of the test shows that Shift alone still
        // orbits.
        e.shiftKey = e.controlKey = true;
        return e;
    };
    MouseEventArgs e = panDrag(30, 40);
    camera.OnMouseDrag(e);
    EXPECT_TRUE(e.consumed);
    // One unit per pixel, with y negated because mouse coordinates grow downwards. The distance in
    // z is not touched.
    EXPECT_EQ(CurrentSettings.Copy().Translate3D, glm::dvec3(30, -40, 256));
    // 30 + 5000 and -40 + 5000 both stop at the limit of 1024.
    e = panDrag(5000, -5000);
    camera.OnMouseDrag(e);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D, glm::dvec3(1024, 1024, 256));
    e = panDrag(-9000, 9000);
    camera.OnMouseDrag(e);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D, glm::dvec3(-1024, -1024, 256));
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D, glm::dvec3(30, 30, 0)) << "panning does not orbit";

    e = Drag(10, 0);
    e.shiftKey = true;  // Shift alone orbits
    camera.OnMouseDrag(e);
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.x, 35.0);
}

// The drag's own modifiers decide, not the keyboard as it is when the drag
// is handled: keys pressed since then do not pan it.
TEST_F(CameraTest, KeysHeldOnlyAfterTheDragDoNotPanIt) {
    // The event built next keeps its own modifiers unset, so a handler that asked the keyboard
    // would pan here.
    Hold(platform::VK_SHIFT);
    Hold(platform::VK_CONTROL);
    MouseEventArgs e = Drag(10, 0);
    camera.OnMouseDrag(e);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D, glm::dvec3(0, 0, 256));
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.x, 35.0);
}

TEST_F(CameraTest, FreeLookDragsTurnTheFlyAnglesWhenTheMainThreadAppliesThem) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.EnabledFreeLook = true; });
    MouseEventArgs e = Drag(50, 30);
    camera.OnMouseDrag(e);
    EXPECT_TRUE(e.consumed);
    camera.ApplyPendingLooks();
    // A pixel turns the fly angles by a tenth of a degree: 50 gives 5 and 30 gives 3.
    EXPECT_NEAR(camera.FlyYaw, 5.0, 1e-6);
    EXPECT_NEAR(camera.FlyPitch, 3.0, 1e-6);
    // Steps apply in their order, each clamped.
    e = Drag(0, 2000);
    camera.OnMouseDrag(e);
    e = Drag(0, -900);
    camera.OnMouseDrag(e);
    // Both drags are waiting at this point. In order, 3 + 200 is cut to 90 and then 90 - 90 gives
    // 0. Adding them up first would give 3 + 110 = 113, cut to 90.
    camera.ApplyPendingLooks();
    EXPECT_NEAR(camera.FlyPitch, 0.0, 1e-4);
    e = Drag(0, -5000);
    camera.OnMouseDrag(e);
    camera.ApplyPendingLooks();
    EXPECT_EQ(camera.FlyPitch, -90.0);
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D, glm::dvec3(30, 30, 0)) << "the orbit stays";
}

// The drag comes from the mouse input thread while the frame builds the
// view from the camera's fields: it leaves them to the main thread.
TEST_F(CameraTest, AFreeLookDragLeavesTheCameraAloneUntilTheNextAnimationStep) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.EnabledFreeLook = true; });
    // A matrix with recognisable contents, so that a drag which rebuilt the view straight away
    // would be noticed.
    camera.ModelViewMatrix = glm::translate(glm::dmat4(1.0), glm::dvec3(1.0, 2.0, 3.0));
    const glm::dmat4 view = camera.ModelViewMatrix;
    MouseEventArgs e = Drag(50, 30);
    camera.OnMouseDrag(e);
    EXPECT_EQ(camera.FlyYaw, 0.0);
    EXPECT_EQ(camera.FlyPitch, 0.0);
    EXPECT_EQ(camera.ModelViewMatrix, view);
    // The animation step applies the waiting looks itself, with the same result as a direct call
    // of ApplyPendingLooks.
    camera.UpdateAnimation();
    EXPECT_NEAR(camera.FlyYaw, 5.0, 1e-6);
    EXPECT_NEAR(camera.FlyPitch, 3.0, 1e-6);
    // A reset drops the looks not yet applied.
    camera.OnMouseDrag(e);
    camera.Reset();
    // Reset alone already sets the yaw to 0, so the waiting looks have to be asked for once more
    // to show that none survived it.
    camera.ApplyPendingLooks();
    EXPECT_EQ(camera.FlyYaw, 0.0);
}

TEST_F(CameraTest, WheelZoomsFiveTimesFasterWithoutShift) {
    // A wheel step moves 5 units with Shift and 25 without, and the distance stays within 25.4 to
    // 1024. The factor of 5 is written back into the event: 3 becomes 15, and 1000 + 15 x 5 = 1075
    // is cut to 1024. The stored wheel value is not cut.
    const struct {
        bool shift;
        double startDistance;
        double wheel;
        double expectedDistance;
        double storedWheel;
    } cases[] = {
        {false, 500, 1, 525, 5},
        {false, 1000, 3, 1024, 15},  // not 1075
        {true, 500, 1, 505, 1},
        {true, 30, -2, 25.4, -2},  // not 20
        {false, 100, -1, 75, -5},
    };
    for (const auto& c : cases) {
        CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Translate3D.z = c.startDistance; });
        // A new event for each case, because a handled one is marked consumed and would be
        // ignored.
        MouseEventArgs e = Wheel(c.wheel);
        e.shiftKey = c.shift;
        camera.OnMouseWheel(e);
        EXPECT_DOUBLE_EQ(CurrentSettings.Copy().Translate3D.z, c.expectedDistance) << c.startDistance << " " << c.wheel;
        EXPECT_EQ(e.wheel, c.storedWheel);
        EXPECT_TRUE(e.consumed);
    }
}

TEST_F(CameraTest, AConsumedWheelEventIsIgnored) {
    MouseEventArgs e = Wheel(3);
    e.consumed = true;
    camera.OnMouseWheel(e);
    EXPECT_EQ(CurrentSettings.Copy().Translate3D.z, 256.0);
    // The factor of 5 is not applied either, so the event passes through unchanged.
    EXPECT_EQ(e.wheel, 3.0);
}

TEST_F(CameraTest, SliderFractionsCoverDistanceAndSpin) {
    // The zoom slider runs linearly over the distances 25.4 to 1024, a span of 998.6: halfway is
    // 25.4 + 499.3 = 524.7.
    camera.SetZoomFraction(0.5);
    EXPECT_NEAR(CurrentSettings.Copy().Translate3D.z, 524.7, 1e-9);
    camera.SetZoomFraction(0.0);
    EXPECT_NEAR(CurrentSettings.Copy().Translate3D.z, 25.4, 1e-12);
    camera.SetZoomFraction(1.0);
    EXPECT_NEAR(CurrentSettings.Copy().Translate3D.z, 1024.0, 1e-12);
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Translate3D.z = 256.0; });
    EXPECT_NEAR(camera.GetZoomFraction(), (256.0 - 25.4) / 998.6, 1e-12);

    // The spin slider covers -180 to 180 degrees, so its middle is no spin, and 90 degrees reads
    // back as (90 + 180) / 360 = 0.75.
    camera.SetRotationFraction(0.5);
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.z, 0.0);
    camera.SetRotationFraction(0.0);
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.z, -180.0);
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Rotate3D.z = 90.0; });
    EXPECT_EQ(camera.GetRotationFraction(), 0.75);
}

TEST_F(CameraTest, SpinAtSixtyFramesASecondTurnsHalfARadianPerSecond) {
    // Time moves just where the test advances it, in milliseconds, so the frame times are exact
    // and do not depend on the speed of the machine.
    ManualClock clock(0.0);
    // The frame-time history is shared by the whole process. It is emptied here and again at the
    // end so that real frames and these made-up ones do not mix.
    GL::FrameTimes.Reset();
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.EnabledSpin = true; });
    for (int i = 0; i < 60; ++i) {  // fill the frame-time history
        clock.Advance(1000.0 / 60.0);
        camera.UpdateAnimation();
    }
    EXPECT_NEAR(camera.FrameTime, 1.0 / 60.0, 1e-9);
    const double before = CurrentSettings.Copy().Rotate3D.x;
    clock.Advance(1000.0 / 60.0);
    camera.UpdateAnimation();
    // Half a radian per second over 1/60 second is 0.00833 radians, or about 0.477 degrees.
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.x - before, 0.477, 0.0005);

    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Rotate3D.x = 359.9; });
    clock.Advance(1000.0 / 60.0);
    camera.UpdateAnimation();
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.x, 359.9 + 0.4775 - 360.0, 0.001) << "wraps to near 0";

    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.EnabledSpin = false;
        s.Rotate3D.x = -30.0;
    });
    clock.Advance(1000.0 / 60.0);
    camera.UpdateAnimation();
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.x, 330.0, 1e-9) << "without spin the azimuth is only wrapped";
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Rotate3D.x = 725.0; });
    camera.UpdateAnimation();
    // 725 is more than two full turns, so taking off 360 once would leave 365.
    EXPECT_NEAR(CurrentSettings.Copy().Rotate3D.x, 5.0, 1e-9);
    GL::FrameTimes.Reset();
}

TEST_F(CameraTest, VelocityGrowsWithKeysUpToTheLimitAndDecaysToZero) {
    // Acceleration 100 over 0.1 seconds adds 10 per step in the direction of the key. Eleven steps
    // would reach 110, so the limit of 50 is what the second check sees.
    camera.UpdateVelocity({1, -1, 0}, 0.1);
    EXPECT_EQ(camera.Velocity, glm::dvec3(10, -10, 0));
    for (int i = 0; i < 10; ++i) camera.UpdateVelocity({1, -1, 0}, 0.1);
    EXPECT_EQ(camera.Velocity, glm::dvec3(50, -50, 0)) << "limited to the maximum speed";

    // Without a key each axis loses 10 per step towards 0, whatever its sign. The 15 is there
    // because it is no multiple of 10: it goes to 5 and then has to stop at 0 instead of reaching
    // -5.
    camera.SetVelocity({50, -50, 15});
    camera.UpdateVelocity({0, 0, 0}, 0.1);
    EXPECT_EQ(camera.Velocity, glm::dvec3(40, -40, 5));
    camera.UpdateVelocity({0, 0, 0}, 0.1);
    EXPECT_EQ(camera.Velocity, glm::dvec3(30, -30, 0)) << "stops at 0 rather than turning round";
    for (int i = 0; i < 3; ++i) camera.UpdateVelocity({0, 0, 0}, 0.1);
    EXPECT_EQ(camera.Velocity, glm::dvec3(0, 0, 0));
}

TEST_F(CameraTest, FlyingMovesAlongTheCameraAxes) {
    // A camera turned a quarter round the z axis: its x axis is the world's y.
    camera.ModelViewMatrix = glm::rotate(glm::dmat4(1.0), Pi / 2, glm::dvec3(0, 0, 1));
    // The axes are kept apart from the matrix, so they must be refreshed after the matrix is set
    // by hand.
    camera.UpdateAxes();
    // The camera's x axis is the first row of the rotation, here (0, -1, 0), so moving forward
    // along it lowers the world's y.
    EXPECT_NEAR(camera.XAxis.y, -1.0, 1e-7);
    camera.SetVelocity({10, 0, 0});
    // The move is worked out before the velocity changes. It uses the speed of 10 that was set,
    // and just after that does the missing key bring the speed down to 0.
    camera.UpdateFly({0, 0, 0}, 0.1);
    // d = 0.5 a dt^2 + v dt = 0.5 + 1 along the camera's x axis.
    EXPECT_NEAR(camera.Position.x, 0.0, 1e-6);
    EXPECT_NEAR(camera.Position.y, -1.5, 1e-6);
    EXPECT_NEAR(camera.Position.z, 0.0, 1e-12) << "a still axis without a key does not move";
    EXPECT_EQ(camera.Velocity, glm::dvec3(0, 0, 0)) << "then the velocity decays";

    // Standing still, nothing moves even with a key held; the key only accelerates.
    camera.UpdateFly({0, 0, -1}, 0.1);
    EXPECT_NEAR(camera.Position.y, -1.5, 1e-6);
    // The speed gained is 100 x 0.1 = 10 against z, which would move the camera from the next step
    // on.
    EXPECT_EQ(camera.Velocity, glm::dvec3(0, 0, -10));
}

TEST_F(CameraTest, UpdateAxesTakesTheRotationRowsAndPlacesTheEye) {
    camera.ModelViewMatrix = glm::rotate(glm::dmat4(1.0), 0.7, glm::normalize(glm::dvec3(1, 2, 3)));
    // No call of UpdateAxes here: setting the position has to refresh the axes as well as the
    // matrix.
    camera.SetPosition({4, -5, 6});
    const glm::dmat4& m = camera.ModelViewMatrix;
    for (int i = 0; i < 3; ++i) {
        // The axes are rounded through single precision, so the same rounding is applied here to
        // allow an exact comparison.
        EXPECT_EQ(camera.XAxis[i], double(float(m[i][0])));
        EXPECT_EQ(camera.YAxis[i], double(float(m[i][1])));
        EXPECT_EQ(camera.ZAxis[i], double(float(m[i][2])));
    }
    // The model-view now takes the eye to the origin.
    const glm::dvec4 eye = m * glm::dvec4(4, -5, 6, 1);
    // The rounded axes also enter the matrix's translation, which is why this is not held to the
    // 1e-9 used elsewhere.
    EXPECT_NEAR(glm::length(glm::dvec3(eye)), 0.0, 1e-5);
}

TEST_F(CameraTest, FlyKeysGiveADirectionAndStopTheirAxisOnlyWhenFirstPressed) {
    camera.SetVelocity({5, 5, 5});
    Hold('W');
    Hold('D');
    // D is +x and W is -z, since the camera looks along its negative z axis. ReadFlyKeys also
    // stops the axes of newly pressed keys, so the velocity is checked after each call.
    EXPECT_EQ(camera.ReadFlyKeys(), glm::dvec3(1, 0, -1));
    EXPECT_EQ(camera.Velocity, glm::dvec3(0, 5, 0));
    camera.SetVelocity({7, 7, 7});
    EXPECT_EQ(camera.ReadFlyKeys(), glm::dvec3(1, 0, -1));
    EXPECT_EQ(camera.Velocity, glm::dvec3(7, 7, 7)) << "still held: no new stop";
    // The next read sees W and D up and forgets them. Without a read in between, pressing W again
    // would pass for still being held.
    Release('W');
    Release('D');
    Hold('Q');
    EXPECT_EQ(camera.ReadFlyKeys(), glm::dvec3(0, -1, 0));
    // Q stops y alone; x and z keep their speed although their keys were let go.
    EXPECT_EQ(camera.Velocity, glm::dvec3(7, 0, 7));
    Release('Q');
    Hold('W');
    camera.ReadFlyKeys();
    EXPECT_EQ(camera.Velocity.z, 0.0) << "pressed again: stopped again";
    Release('W');
    Hold('S');
    Hold('A');
    Hold('E');
    // The opposite keys of the three axes: A is -x, E is +y and S is +z.
    EXPECT_EQ(camera.ReadFlyKeys(), glm::dvec3(-1, 1, 1));
}

TEST_F(CameraTest, TheCameraMapKeepsOneEntryPerName) {
    // A reference to the map's own pointer, so the assignment below fills the entry itself.
    std::shared_ptr<Camera>& entry = Camera::FindOrInsert("TestView");
    EXPECT_EQ(entry, nullptr) << "inserted empty";
    entry = std::make_shared<Camera>();
    EXPECT_EQ(Camera::FindOrInsert("TestView"), entry);
    // This inserts a second name while the first reference is still in use, so the map must not
    // move its entries when it grows.
    EXPECT_NE(&Camera::FindOrInsert("OtherView"), &entry);
    // The map outlives the test. Emptying both entries frees the camera and lets the check for an
    // empty entry hold if the test is repeated.
    entry.reset();
    Camera::FindOrInsert("OtherView").reset();
}
