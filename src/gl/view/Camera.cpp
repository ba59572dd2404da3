/*
 * Orbits, zooms and flies a named camera and turns its state into OpenGL matrices. The input
 * handlers write the orbit into the shared settings record or queue free-look steps;
 * UpdateAnimation drains the queue, advances the fly state and normalises the azimuth. Apply
 * multiplies the view together from the frame's settings, loads it and derives the eye position
 * and axes from the result. The main view's matrix is also copied under its own lock, so that
 * other threads can read it without the camera map.
 */
#include "gl/view/Camera.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include <glm/matrix.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "gl/view/LiveDrawSettings.h"
#include "gl/view/CameraLimits.h"
#include "gl/view/ViewFractions.h"
#include "gl/window/FrameTime.h"
#include "gl/window/Keyboard.h"
#include "gl/window/ThreadContract.h"

namespace {

constexpr double DegreesToRadians = 0.017453292519943295;
constexpr double MinimumDistance = CameraMinimumDistance;
constexpr double MaximumDistance = CameraMaximumDistance;
constexpr double PanLimit = 1024.0;
// Just short of the poles, so a clamped drag never turns the view over and its azimuth is not
// mirrored.
constexpr double ClampedElevation = 89.9;

std::map<String, std::shared_ptr<Camera>> Cameras;

// The axis indexes the camera's own X, Y and Z axes. Z points back towards the viewer, so W, with
// -1 on axis 2, flies forward.
struct FlyKey {
    int key;
    int axis;
    double direction;
};
constexpr std::array<FlyKey, 6> FlyKeys{{
    {'W', 2, -1.0},
    {'S', 2, +1.0},
    {'D', 0, +1.0},
    {'A', 0, -1.0},
    {'E', 1, +1.0},
    {'Q', 1, -1.0},
}};
// Set while a fly key is held, so that its axis stops only on the first
// frame of a press. Shared by all cameras, as the keyboard is.
std::array<bool, FlyKeys.size()> FlyKeyHeld{};

glm::dvec3 RoundedToFloat(double x, double y, double z) {
    return {double(float(x)), double(float(y)), double(float(z))};
}

}  // namespace

// A lookup alone adds an empty entry. The returned reference stays valid while other names are
// inserted, as std::map does not move its nodes.
std::shared_ptr<Camera>& Camera::FindOrInsert(const String& name) {
    CHECK_MAIN_THREAD();
    return Cameras[name];
}

// The overrides are only switched off: Projection, BaseMatrix and FixedView keep their last
// values, so set them again before turning a flag back on.
void Camera::Reset() {
    CurrentSettings.Update([this](CurrentDrawSettings& view) {
        view.Translate3D = {Home.panX, Home.panY, Home.distance};
        view.Rotate3D = {Home.azimuth, Home.elevation, Home.spin};
        view.Rotate3DPrecession = glm::dvec3(0.0);
    });
    UseFixedView = false;
    UseOwnProjection = false;
    UseBaseMatrices = false;
    FlyPitch = 0;
    FlyYaw = 0;
    {
        std::lock_guard hold(pendingLooksLock_);
        pendingLooks_.clear();
    }
    Position = glm::dvec3(0.0);
    XAxis = {1.0, 0.0, 0.0};
    YAxis = {0.0, 1.0, 0.0};
    ZAxis = {0.0, 0.0, 1.0};
    Velocity = glm::dvec3(0.0);
    Acceleration = glm::dvec3(100.0);
    MaximumSpeed = glm::dvec3(50.0);
    ModelViewMatrix = glm::dmat4(1.0);
}

// Each factor is multiplied on the right, so a point meets them in reverse: LocalView, Origin,
// spin, azimuth, tilt, pan and distance, then ViewScale. The distance is negated because the eye
// looks down -Z. Elevation 90 gives no tilt, while the home elevation of 30 tilts by 60 degrees.
void Camera::BuildView(glm::dmat4& m) const {
    const CurrentDrawSettings& view = CurrentSettings.Frame();
    m = m * view.ViewScale;
    if (UseFixedView) {
        m = m * FixedView;
    } else {
        const glm::dvec3 angles = view.Rotate3D + view.Rotate3DPrecession;
        const double azimuth = angles.x, elevation = angles.y, spin = angles.z;
        m = glm::translate(m, glm::dvec3(view.Translate3D.x, view.Translate3D.y, -view.Translate3D.z));
        m = glm::rotate(m, (90.0 - elevation) * DegreesToRadians, glm::dvec3(-1.0, 0.0, 0.0));
        m = glm::rotate(m, azimuth * DegreesToRadians, glm::dvec3(0.0, 0.0, 1.0));
        m = glm::rotate(m, spin * DegreesToRadians, glm::dvec3(0.0, 1.0, 0.0));
    }
    m = m * view.Origin;
    m = m * view.LocalView;
}

namespace {

struct PublishedMainView {
    std::mutex lock;
    bool set = false;
    glm::dmat4 modelView{1.0};
};

// A function-local static is initialised once even when several threads make the first call
// together.
PublishedMainView& MainViewCopy() {
    static PublishedMainView copy;
    return copy;
}

}  // namespace

bool Camera::ReadPublishedMainView(glm::dmat4& modelView) {
    PublishedMainView& copy = MainViewCopy();
    std::lock_guard hold(copy.lock);
    if (copy.set) modelView = copy.modelView;
    return copy.set;
}

void Camera::PublishMainView(const glm::dmat4& modelView) {
    PublishedMainView& copy = MainViewCopy();
    std::lock_guard hold(copy.lock);
    copy.modelView = modelView;
    copy.set = true;
}

void Camera::ForgetPublishedMainView() {
    PublishedMainView& copy = MainViewCopy();
    std::lock_guard hold(copy.lock);
    copy.set = false;
}

void Camera::Apply() {
    CHECK_CURRENT_CONTEXT();
    if (UseOwnProjection) {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(glm::value_ptr(Projection));
        glMatrixMode(GL_MODELVIEW);
    }
    // Without an own projection the matrix mode is left alone, so the modelview mode must already
    // be current for the load below.
    ModelViewMatrix = UseBaseMatrices ? BaseMatrix : glm::dmat4(1.0);
    BuildView(ModelViewMatrix);
    glLoadMatrixd(glm::value_ptr(ModelViewMatrix));

    SecondViewMatrix = UseBaseMatrices ? SecondBaseMatrix : glm::dmat4(1.0);
    BuildView(SecondViewMatrix);

    if (FindOrInsert("MainView").get() == this) PublishMainView(ModelViewMatrix);

    // The eye is the origin of eye space, so its world position is the last column of the inverse.
    const glm::dvec4 eye = glm::inverse(ModelViewMatrix)[3];
    Position = glm::dvec3(eye) / eye.w;
    UpdateAxes();
    FlyMode = CurrentSettings.Frame().EnabledFreeLook;
}

void Camera::OnMouseDrag(MouseEventArgs& e) {
    const bool pan = e.shiftKey && e.controlKey;
    bool freeLook = false;
    CurrentSettings.Update([&](CurrentDrawSettings& view) {
        freeLook = view.EnabledFreeLook;
        if (freeLook) return;
        if (pan) {
            view.Translate3D.x = std::clamp(view.Translate3D.x + e.dx, -PanLimit, PanLimit);
            view.Translate3D.y = std::clamp(view.Translate3D.y - e.dy, -PanLimit, PanLimit);
            return;
        }
        double elevation = view.Rotate3D.y + e.dy * 0.5;
        if (view.ClampRotationToggle)
            elevation = std::clamp(elevation, -ClampedElevation, ClampedElevation);
        // Keeps the elevation in -90..270 by one full turn: 268 dragged by 10 gives 273, which
        // becomes -87. The upright test below depends on this range.
        if (elevation < -90.0)
            elevation += 360.0;
        else if (elevation > 270.0)
            elevation -= 360.0;
        view.Rotate3D.y = elevation;
        // Past the pole the view is upside down, so the drag is mirrored.
        const bool upright = elevation >= -90.0 && elevation <= 90.0;
        view.Rotate3D.x += upright ? e.dx * 0.5 : -e.dx * 0.5;
    });
    if (freeLook) {
        // The drag may come from the mouse input thread while the frame
        // builds the view from the fly state: the main thread looks.
        std::lock_guard hold(pendingLooksLock_);
        // Look negates both steps again, so a drag of 10 to the right is queued as -1 and ends as
        // +1 degree of yaw.
        pendingLooks_.emplace_back(e.dx * -0.1f, e.dy * -0.1f);
    }
    e.consumed = true;
}

void Camera::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    // Shift steps finely; without it one wheel unit moves five times as far.
    if (!e.shiftKey) e.wheel *= 5.0;
    // One wheel unit changes the distance by 25, or by 5 with Shift: 256 becomes 281 or 261.
    const double step = e.wheel * 5.0;
    CurrentSettings.Update([step](CurrentDrawSettings& view) {
        view.Translate3D.z = std::clamp(view.Translate3D.z + step, MinimumDistance, MaximumDistance);
    });
    e.consumed = true;
}

void Camera::ApplyPendingLooks() {
    CHECK_MAIN_THREAD();
    std::vector<glm::dvec2> looks;
    {
        std::lock_guard hold(pendingLooksLock_);
        // Swapping empties the queue in one short step, so a drag on the input thread does not
        // wait while the looks are applied.
        looks.swap(pendingLooks_);
    }
    for (const glm::dvec2& look : looks) Look(look.x, look.y);
}

void Camera::UpdateAnimation() {
    ApplyPendingLooks();
    const double dt = GL::GetFrameTime();
    FrameTime = dt;
    UpdateFly(ReadFlyKeys(), dt);
    CurrentSettings.Update([dt](CurrentDrawSettings& view) {
        double azimuth = view.Rotate3D.x;
        // Half a radian per second, in degrees; the constant is pi in single precision.
        if (view.EnabledSpin) azimuth += dt * 90.0 / 3.1415927410125732;
        // Wraps into 0..360 even when the spin is off, which also tidies up after drags: -30
        // becomes 330 and 725 becomes 5.
        view.Rotate3D.x = (azimuth + 360.0) - std::floor((azimuth + 360.0) / 360.0) * 360.0;
    });
}

double Camera::GetZoomFraction() const { return GetViewZoomFraction(); }

void Camera::SetZoomFraction(double fraction) { SetViewZoomFraction(fraction); }

double Camera::GetRotationFraction() const { return GetViewRotationFraction(); }

void Camera::SetRotationFraction(double fraction) { SetViewRotationFraction(fraction); }

// Besides reading, this zeroes the velocity on the axis of a newly pressed key, so it must run
// before UpdateFly uses the velocity. Opposite keys held together cancel to 0 and count as no key.
glm::dvec3 Camera::ReadFlyKeys() {
    glm::dvec3 direction(0.0);
    for (std::size_t i = 0; i < FlyKeys.size(); ++i) {
        const FlyKey& key = FlyKeys[i];
        if (!Keyboard::IsKeyHeld(key.key)) {
            FlyKeyHeld[i] = false;
            continue;
        }
        if (!FlyKeyHeld[i]) {
            FlyKeyHeld[i] = true;
            glm::dvec3 velocity = Velocity;
            velocity[key.axis] = 0.0;
            SetVelocity(velocity);
        }
        direction[key.axis] += key.direction;
    }
    return direction;
}

void Camera::UpdateFly(const glm::dvec3& keys, double dt) {
    if (glm::length(Velocity) != 0.0) {
        glm::dvec3 d(0.0);
        for (int i = 0; i < 3; ++i) {
            // A resting axis without a key is skipped, since the acceleration term alone would
            // shift it.
            if (keys[i] == 0.0 && Velocity[i] == 0.0) continue;
            d[i] = 0.5 * Acceleration[i] * dt * dt + Velocity[i] * dt;
        }
        Move(d);
    }
    // The velocity changes after the move, so a key pressed at rest first moves the camera on the
    // next frame.
    UpdateVelocity(keys, dt);
}

// A held key accelerates up to the maximum speed; otherwise the axis brakes and stops exactly at
// zero. With acceleration 100 and dt 0.01 the step is 1, so a speed of 0.4 becomes 0, not -0.6.
void Camera::UpdateVelocity(const glm::dvec3& keys, double dt) {
    for (int i = 0; i < 3; ++i) {
        const double step = Acceleration[i] * dt;
        if (keys[i] != 0.0) {
            Velocity[i] = std::clamp(keys[i] * step + Velocity[i], -MaximumSpeed[i], MaximumSpeed[i]);
        } else if (Velocity[i] > 0.0) {
            Velocity[i] = std::max(Velocity[i] - step, 0.0);
        } else if (Velocity[i] < 0.0) {
            Velocity[i] = std::min(Velocity[i] + step, 0.0);
        }
    }
}

void Camera::Move(const glm::dvec3& d) { SetPosition(Position + d.x * XAxis + d.y * YAxis + d.z * ZAxis); }

void Camera::SetPosition(const glm::dvec3& p) {
    Position = p;
    UpdateAxes();
}

void Camera::SetVelocity(const glm::dvec3& v) { Velocity = v; }

void Camera::Look(double a, double b) {
    AddYawPitch(-a, -b);
    UpdateAxes();
}

void Camera::AddYawPitch(double a, double b) {
    FlyYaw += a;
    FlyPitch = std::clamp(FlyPitch + b, -90.0, 90.0);
}

// GLM indexes the column first, so m[0][0], m[1][0], m[2][0] is a row. The translation is then
// rebuilt from Position and the rounded axes: Position (0, 0, 10) with unrotated axes gives a z
// translation of -10. Apply has already loaded and published the matrix by then, so neither copy
// sees this rewrite.
void Camera::UpdateAxes() {
    const glm::dmat4& m = ModelViewMatrix;
    XAxis = RoundedToFloat(m[0][0], m[1][0], m[2][0]);
    YAxis = RoundedToFloat(m[0][1], m[1][1], m[2][1]);
    ZAxis = RoundedToFloat(m[0][2], m[1][2], m[2][2]);
    ModelViewMatrix[3][0] = -glm::dot(Position, XAxis);
    ModelViewMatrix[3][1] = -glm::dot(Position, YAxis);
    ModelViewMatrix[3][2] = -glm::dot(Position, ZAxis);
}
