#pragma once
// The sliders' view of the 3D camera's distance and roll: fractions 0..1 of
// Translate3D z (25.4..1024) and Rotate3D z (-180..180 degrees). They touch
// only the live view settings, through their lock, so any thread may use
// them; the camera map, which is the main thread's, is not involved.
double GetViewZoomFraction();
void SetViewZoomFraction(double fraction);
double GetViewRotationFraction();
void SetViewRotationFraction(double fraction);
