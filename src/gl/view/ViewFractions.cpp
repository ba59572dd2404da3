/*
 * Converts the camera's distance and roll linearly to slider fractions and back, each getter
 * inverting its setter. Nothing is clamped here: a fraction outside 0..1 stores a value outside
 * the range.
 */
#include "gl/view/ViewFractions.h"

#include "gl/view/CameraLimits.h"
#include "gl/view/LiveDrawSettings.h"

double GetViewZoomFraction() {
    const double distance = CurrentSettings.Read([](const CurrentDrawSettings& view) { return view.Translate3D.z; });
    return (distance - CameraMinimumDistance) / CameraDistanceRange;
}

void SetViewZoomFraction(double fraction) {
    const double distance = fraction * CameraDistanceRange + CameraMinimumDistance;
    CurrentSettings.Update([distance](CurrentDrawSettings& view) { view.Translate3D.z = distance; });
}

double GetViewRotationFraction() {
    const double spin = CurrentSettings.Read([](const CurrentDrawSettings& view) { return view.Rotate3D.z; });
    return (spin + 180.0) / 360.0;
}

void SetViewRotationFraction(double fraction) {
    // A fraction of 0.75 gives 0.75 * 360 - 180 = 90 degrees, and 0.5 means no roll.
    const double spin = fraction * 360.0 - 180.0;
    CurrentSettings.Update([spin](CurrentDrawSettings& view) { view.Rotate3D.z = spin; });
}
