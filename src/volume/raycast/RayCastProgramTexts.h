#pragma once
// The GLSL texts of the ray caster's programs.
#include <string>

// The peel program's "Displacement" sampler is on PeelDisplacementUnit.
#include "volume/elements/DisplacementUnit.h"

extern const char* const PeelVertexSource;
extern const char* const PeelFragmentSource;
extern const char* const BoundsVertexSource;
extern const char* const BoundsFragmentSource;
// The full-screen passes' vertex stage: vertex i of a four-vertex strip,
// drawn without arrays, covers the viewport; it hands on "uv" (0..1 across
// the viewport) and "worldRotationInverse" (the model-view's rotation
// transposed).
extern const char* const ScreenQuadVertexSource;
// The full-screen fragment stages: ray casting with the merge of the mesh
// layers, and the deferred lighting of its result.
extern const char* const LightingFragmentSource;

// What the ray-cast program is built for: how many volumes it samples
// (0 to 4), whether the table is pre-integrated and whether the gradient's
// magnitude scales the opacity.
struct RayCastVariant {
    int volumeCount = 1;
    bool preIntegration = false;
    bool gradientOpacity = false;
};
std::string RayCastFragmentText(const RayCastVariant& variant);
