#include "tools/smudge/SmudgeKernels.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace smudge {

// The launch covers the grid in whole groups: invocations past an edge
// return at once rather than load zero and store nothing.
// A voxel whose T comes to zero or less would have zeros added to it, which
// leaves its value as it is: it returns before its load and store (about
// half the grid, all that lies behind the drag), and those behind the drag
// before the exponential too. This halves the memory traffic of a step,
// which bounds it on large grids. T can only be NaN through a NaN in the
// direction, which passes both tests and is stored as before.
const char* const SmudgeSource = R"(#version 430
layout(local_size_x = 8, local_size_y = 8, local_size_z = 4) in;
uniform float Wavelength;
uniform float Amplitude;
uniform vec3 VolumeSize;
uniform vec3 CurrentPosition;
uniform vec3 CurrentVector;
layout(binding = 0, rgba16f) volatile uniform highp image3D OutputTexture;
void main() {
    ivec3 p = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(p, imageSize(OutputTexture)))) return;
    vec3 d = vec3(p) - CurrentPosition;
    float len = length(d);
    if (!(len > 0.0)) return;
    vec3 n = d / len;
    float along = dot(CurrentVector / VolumeSize, n);
    if (along <= 0.0) return;
    float distance = length(d / VolumeSize);
    float T = Amplitude * exp(-distance / Wavelength);
    T = T * along;
    if (T <= 0.0) return;
    vec3 m = clamp(n * T, -1.0, 1.0);
    imageStore(OutputTexture, p, imageLoad(OutputTexture, p) + vec4(m, T));
}
)";

const char* const ClearSource = R"(#version 430
layout(local_size_x = 8, local_size_y = 8, local_size_z = 4) in;
layout(binding = 0, rgba16f) volatile uniform highp image3D OutputTexture;
void main() {
    ivec3 p = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(p, imageSize(OutputTexture)))) return;
    imageStore(OutputTexture, p, vec4(0.0));
}
)";

glm::vec4 StepAt(const glm::ivec3& p, const Step& step) {
    const glm::vec3 d = glm::vec3(p) - step.currentPosition;
    const float len = glm::length(d);
    if (!(len > 0.0f)) return glm::vec4(0.0f);
    const float distance = glm::length(d / step.volumeSize);
    const glm::vec3 n = d / len;
    float t = step.amplitude * std::exp(-distance / step.wavelength);
    t = t * glm::dot(step.currentVector / step.volumeSize, n);
    if (t < 0.0f) t = 0.0f;
    return {glm::clamp(n * t, glm::vec3(-1.0f), glm::vec3(1.0f)), t};
}

}  // namespace smudge
