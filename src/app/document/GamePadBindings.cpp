/*
 * Turns game-pad events into changes of the view. Buttons run an action supplied in the reach, or
 * flip a draw setting; triggers move the confocal value; sticks rotate and pan. Each thumb button
 * switches its own stick between the 2D and the 3D view, and the bindings remember that choice
 * between events.
 */
#include "app/document/GamePadBindings.h"

#include <algorithm>
#include <cmath>

#include "gl/view/LiveDrawSettings.h"

namespace {

// A press, not a release.
constexpr double PressedAbove = 0.5;
// A trigger resting a little off zero does nothing.
constexpr double TriggerPressedAbove = 0.05;
// Degrees the 3D view turns, and units the views pan, per poll at full tilt.
constexpr double RotationPerPoll = 2.5 * 0.5;
constexpr double PanPerPoll = 2.5;
constexpr double PanLimit = 1024.0;
constexpr double ClampedElevation = 89.9;

// An action left empty in the reach is skipped; calling an empty std::function would throw.
void Run(const std::function<void()>& action) {
    if (action) action();
}

// Reads and negates the setting inside the update, so the new value comes from the record being
// edited and not from an earlier copy.
void Flip(bool CurrentDrawSettings::*setting) {
    CurrentSettings.Update([setting](CurrentDrawSettings& settings) { settings.*setting = !(settings.*setting); });
}

// Moves "Confocal" by `step`, within 0 and the scene's size.
void MoveConfocal(float step, float sceneSize) {
    CurrentSettings.Update([&](CurrentDrawSettings& settings) {
        // Raised to 0 first and cut to the scene size last, so with a scene size of 0 the result
        // is 0.
        settings.Confocal = std::min(sceneSize, std::max(0.0f, settings.Confocal + step));
    });
}

// The 2D view's rotation the stick points at: degrees clockwise from
// straight up; a released stick gives 0.
double StickDegrees(double x, double y) {
    if (x == 0.0) return y < 0.0 ? 180.0 : 0.0;
    // atan2 counts anticlockwise from the right; taking it from 90 gives clockwise from the top.
    // Right (1, 0) gives 90, (0.5, -0.5) gives 90 + 45 = 135, and left (-1, 0) gives 90 - 180 =
    // -90.
    return 90.0 - std::atan2(y, x) * 180.0 / M_PI;
}

void Rotate3D(double x, double y) {
    CurrentSettings.Update([&](CurrentDrawSettings& settings) {
        double elevation = settings.Rotate3D.y - y * RotationPerPoll;
        if (settings.ClampRotationToggle) elevation = std::clamp(elevation, -ClampedElevation, ClampedElevation);
        // Wraps by a full turn to keep the elevation from -90 to 270: -91 becomes 269, and 271
        // becomes -89. Values above 90 are the upside-down half, which the test below relies on.
        if (elevation < -90.0) elevation += 360.0;
        else if (elevation > 270.0) elevation -= 360.0;
        settings.Rotate3D.y = elevation;
        // Upside down, a push to the right turns the other way.
        const bool upright = elevation >= -90.0 && elevation <= 90.0;
        settings.Rotate3D.x += upright ? x * RotationPerPoll : -x * RotationPerPoll;
    });
}

}  // namespace

void GamePadBindings::OnButton(Controller::ControllerButton code, double value, const GamePadReach& reach) {
    if (!reach.sceneReady) return;
    // Handled before the press test because a trigger's value is an amount: a pull of 0.2 counts
    // here but would fail the 0.5 threshold.
    if (code == Controller::LeftTrigger || code == Controller::RightTrigger) {
        if (value <= TriggerPressedAbove || !reach.windowingFormExists) return;
        // A full pull moves 1/500 of the scene size per event; with a size of 250, a half pull
        // moves 250 * 0.5 / 500 = 0.25.
        const float step = reach.sceneSize * float(value) / 500.0f;
        MoveConfocal(code == Controller::LeftTrigger ? -step : step, reach.sceneSize);
        return;
    }
    if (value <= PressedAbove) return;
    switch (code) {
        case Controller::DpadUp: Run(reach.nextScanSlice); break;
        case Controller::DpadDown: Run(reach.previousScanSlice); break;
        case Controller::Start: Run(reach.toggleKeyAlignForm); break;
        case Controller::Back: Run(reach.resetView); break;
        case Controller::LeftThumb: leftStick2D_ = !leftStick2D_; break;
        case Controller::RightThumb: rightStick2D_ = !rightStick2D_; break;
        case Controller::LeftShoulder: Run(reach.previousPreset); break;
        case Controller::RightShoulder: Run(reach.nextPreset); break;
        case Controller::A: Flip(&CurrentDrawSettings::Enabled2D); break;
        case Controller::B: Flip(&CurrentDrawSettings::Enabled3D); break;
        case Controller::X: Flip(&CurrentDrawSettings::VolumeUseLuminance); break;
        case Controller::Y: Flip(&CurrentDrawSettings::VolumeUseNormals); break;
        default: break;
    }
}

void GamePadBindings::OnStick(Controller::ControllerButton code, double x, double y) {
    if (code == Controller::LeftThumb) {
        if (leftStick2D_) {
            // The direction sets the angle outright instead of adding a step, so an event at (0,
            // 0) turns the 2D view back to 0 degrees.
            const double degrees = StickDegrees(x, y);
            CurrentSettings.Update([degrees](CurrentDrawSettings& settings) { settings.Rotate2DDegrees = degrees; });
        } else {
            Rotate3D(x, y);
        }
    } else if (code == Controller::RightThumb) {
        const double dx = x * PanPerPoll;
        const double dy = y * PanPerPoll;
        CurrentSettings.Update([&](CurrentDrawSettings& settings) {
            // The 2D pan takes the vertical step with the opposite sign and has no limit here,
            // while the 3D pan stays within 1024 units either way.
            if (rightStick2D_) {
                settings.Translate2D.x += dx;
                settings.Translate2D.y -= dy;
            } else {
                settings.Translate3D.x = std::clamp(settings.Translate3D.x + dx, -PanLimit, PanLimit);
                settings.Translate3D.y = std::clamp(settings.Translate3D.y + dy, -PanLimit, PanLimit);
            }
        });
    }
}
