#pragma once
// How near and how far the 3D camera may be from the template: the wheel
// clamps the distance to this range and the distance slider spans it.
inline constexpr double CameraMinimumDistance = 25.4;
inline constexpr double CameraMaximumDistance = 1024.0;
inline constexpr double CameraDistanceRange = 998.6;  // maximum - minimum
