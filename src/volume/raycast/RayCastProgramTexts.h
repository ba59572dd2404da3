#pragma once
// The GLSL texts of the ray caster's programs.
#include <string>

// The peel program's "Displacement" sampler is on PeelDisplacementUnit.
#include "volume/elements/DisplacementUnit.h"

extern const char* const PeelVertexSource;
extern const char* const PeelFragmentSource;
// The one-pass peel's programs: the capture of every mesh fragment into
// per-pixel lists (over the peel's vertex stage); over the screen quad the
// sort of each list's first four fragments and the pick of one layer from
// them; and the pick of the pixels that pass defers, one point each, from
// their whole lists.
extern const char* const FragmentListCaptureSource;
extern const char* const FragmentListSortSource;
extern const char* const FragmentListResolveSource;
extern const char* const DeferredPixelVertexSource;
extern const char* const DeferredPixelFragmentSource;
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
