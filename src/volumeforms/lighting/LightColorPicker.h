#pragma once
// A click on a lighting swatch: opens the shared colour form on the kind's
// colour variable (filled at its first use from the clicked light's colour,
// or from the ambient colour) with a callback that holds the light. The
// callback stores the picked colour in that light alone (the ambient colour
// for Ambient) and, while the lighting form exists, hands its RRGGBB to the
// matching colour box's text handlers as if the box had changed. Without
// the colour form nothing happens.
//
// Threads: the mouse input thread, as the clicks and the colour form's
// results run there.
#include "volumeforms/lighting/LightColors.h"

void OpenLightColorPicker(LightColor kind, int light);
