#pragma once
// Explicit diffusion steps over the six face neighbours on the card, with
// an edge-stopping function chosen by name. Each pass stores
//   v + Lambda * sum over the neighbours of F(d, 1 / Kappa) * d / 6
// where d is the neighbour minus v, weighted by the spacing (the coarsest
// axis weighs 1, finer axes more); neighbours outside the volume read 0,
// so border voxels are pulled towards 0.
//
// The passes alternate between a working copy of the input (filled on the
// card) and the output; the output keeps N passes for an odd count N and
// N - 1 for an even one.
//
// Threads: the thread whose context is current (the main thread for the
// alignment tools), or a filter run's own thread, where each GL step and
// each pass is a step on the main thread (RunPassesInFrames): frames are
// drawn between the passes.
#include <glm/vec3.hpp>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"

// The edge-stopping functions by code. Codes outside the table behave as
// NoOp, which weighs every difference by 1 / Kappa.
enum class DiffusionMethod : int {
    NoOp = 0,
    Isotropic = 1,
    Exponential = 2,
    Quadratic = 3,
    Charbonnier = 4,
    TukeyBiweight = 5,
    HuberMinMax = 6,
};

// "Isotropic", "Anisotropic (Exponential)", ...; "No Op" for NoOp and any
// other code.
String DiffusionMethodName(DiffusionMethod method);
// The GLSL function the kernel calls: "Isotropic", "Exponential", ...;
// empty for NoOp and any other code.
String DiffusionFunctionName(DiffusionMethod method);
// The first code from 0 to 6 whose display name is the text; NoOp when none.
DiffusionMethod DiffusionMethodFromName(const String& name);

// Whether the method's function divides by Kappa: every one but Isotropic
// and TukeyBiweight (NoOp included).
bool DiffusionDividesByKappa(DiffusionMethod method);

// (smax / sx, smax / sy, smax / sz), smax the largest spacing.
glm::vec3 DiffusionVoxelWeights(const glm::dvec3& spacing);

// The kernel source with every "Diffusion_Function" replaced by the
// method's function name.
String DiffusionKernelSource(DiffusionMethod method);

namespace GLSLDiffusion {

// output (R32F, the input's size) := input after the kept passes, with a
// program built for this call and released at its end. False, changing
// nothing, for a missing volume, sizes that differ, an output that is not
// R32F, a count below 1 (no pass would run), a Kappa of 0 or less for a
// method dividing by it (1 / Kappa would put NaN into every flat region),
// an input format no image reads or a program that does not link.
bool Diffuse(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output,
             DiffusionMethod method, int iterations, float lambda, float kappa);

}  // namespace GLSLDiffusion
