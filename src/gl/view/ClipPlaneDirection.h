#pragma once
// The clip plane's body directions, as ClipPlaneActive numbers them and the
// windowing form and the VR controller name them: the direction a name
// stands for, the name of a direction, and the plane normal of a name.
#include <glm/vec4.hpp>

#include "foundation/text/String.h"

enum ClipPlaneDirection : int {
    ClipPlaneNone = -1,
    ClipPlaneLeft = 0,
    ClipPlaneRight = 1,
    ClipPlaneAnterior = 2,
    ClipPlanePosterior = 3,
    ClipPlaneInferior = 4,
    ClipPlaneSuperior = 5,
    ClipPlaneWand = 6,
};

// "Left" 0 ... "Wand" 6, matched exactly; anything else -1.
int ClipPlaneDirectionFromName(const String& name);
// 0 "Left" ... 6 "Wand"; anything else "None".
String ClipPlaneDirectionName(int direction);
// The plane normal of a direction's name: "Left" (1, 0, 0, 1), "Right"
// (-1, 0, 0, 1), "Anterior" (0, -1, 0, 1), "Posterior" (0, 1, 0, 1),
// "Inferior" (0, 0, -1, 1); every other name, "Superior", "Wand" and
// "None" among them, (0, 0, 1, 1).
glm::dvec4 ClipPlaneDirectionNormal(const String& name);
