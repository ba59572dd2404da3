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
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace smudge {

// Local size 8 x 8 x 4, like the deform kernels; binding 0 is the grid as
// image3D rgba16f, read and written in place. The smudge kernel runs over
// one box of the grid at a time: voxel = its invocation + RegionBegin, and
// invocations at or past RegionEnd do nothing.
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

// Voxels [begin, end).
struct Box {
    glm::ivec3 begin{0};
    glm::ivec3 end{0};
};

// Disjoint boxes of a grid of gridSize voxels that hold every voxel the step
// can change; a step that changes nothing gives none.
std::vector<Box> ChangedBoxes(const glm::ivec3& gridSize, const Step& step);

// Sets the step's uniforms on the smudge program, which must be in use.
void SetStepUniforms(unsigned program, const Step& step);

// Sets the step's uniforms on the smudge program, which must be in use with
// the grid bound, and runs it over ChangedBoxes.
void RunStep(unsigned program, const glm::ivec3& gridSize, const Step& step);

}  // namespace smudge
