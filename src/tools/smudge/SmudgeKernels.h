#pragma once
// The smudge field: the two compute kernels that write it into the RGBA16F
// "Smudge Grid" (one drag step added to what is there, and the clear), and
// the same step evaluated on the processor for checks and speed
// comparisons.
//
// One step at voxel p, with d = p - current position, n = d / |d|:
//   T = Amplitude · exp(−|d / size| / Wavelength) · dot(drag / size, n),
//       not below 0, so only voxels ahead of the drag are pushed;
//   the voxel gains (clamp(n · T, −1, 1), T).
// The voxel at the current position itself has no direction (normalize(0)
// is not a number, which would spread through the accumulated grid into
// every imprinted vertex): it gains nothing.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace smudge {

// Local size 8 x 8 x 4, like the deform kernels; binding 0 is the grid as
// image3D rgba16f, read and written in place.
extern const char* const SmudgeSource;
extern const char* const ClearSource;

struct Step {
    float amplitude = 0.0f;
    float wavelength = 0.0f;
    glm::vec3 volumeSize{1.0f};
    glm::vec3 currentPosition{0.0f};
    glm::vec3 currentVector{0.0f};
};

// What one step adds at voxel p, in single precision as the kernel
// computes it.
glm::vec4 StepAt(const glm::ivec3& p, const Step& step);

}  // namespace smudge
