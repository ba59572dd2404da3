#include "tools/smudge/SmudgeKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <GL/glew.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "tools/deform/DeformField.h"

namespace smudge {

// A launch covers one box in whole groups: invocations past its far edge
// return at once rather than load zero and store nothing (or reach into the
// next box).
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
uniform ivec3 RegionBegin;
uniform ivec3 RegionEnd;
layout(binding = 0, rgba16f) volatile uniform highp image3D OutputTexture;
void main() {
    ivec3 p = ivec3(gl_GlobalInvocationID) + RegionBegin;
    if (any(greaterThanEqual(p, RegionEnd))) return;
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

namespace {

// exp(-120) is about 2^-173, far below the smallest float (2^-149): a voxel
// that many wavelengths away gets a falloff of exactly 0, so T = 0 and the
// kernel leaves it. The margin over 104 (where the float rounds to 0) covers
// the kernel's rounding of the distance and its exponential.
constexpr double FalloffReach = 120.0;
// The boxes are slabs this thick along one axis, so that each follows the
// plane through the pointer that splits ahead from behind.
constexpr int SlabThickness = 16;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int Clamped(double value, int low, int high) { return int(std::clamp(value, double(low), double(high))); }

// Shrinks the voxels [low, high] (inclusive) to the bounding box of those
// with dot(w, p - c) > -slack; false when none is left.
bool ClipToAhead(glm::ivec3& low, glm::ivec3& high, const glm::dvec3& w, const glm::dvec3& c, double slack) {
    for (int axis = 0; axis < 3; ++axis) {
        double others = 0.0;
        for (int j = 0; j < 3; ++j)
            if (j != axis) others += std::max(w[j] * (low[j] - c[j]), w[j] * (high[j] - c[j]));
        if (w[axis] == 0.0) {
            if (others <= -slack) return false;
            continue;
        }
        const double bound = c[axis] - (others + slack) / w[axis];
        if (w[axis] > 0.0)
            low[axis] = std::max(low[axis], Clamped(std::floor(bound) - 1.0, low[axis], high[axis] + 1));
        else
            high[axis] = std::min(high[axis], Clamped(std::ceil(bound) + 1.0, low[axis] - 1, high[axis]));
        if (low[axis] > high[axis]) return false;
    }
    return true;
}

}  // namespace

// The kernel stores only where along = dot(drag / size, n) > 0 and the
// falloff is above 0: the voxels ahead of the plane through the pointer
// across the drag, within FalloffReach wavelengths. The boxes bound those,
// with a slack for the kernel's rounding of along; anything not finite
// (which the kernel may store as a NaN anywhere) gives the whole grid.
std::vector<Box> ChangedBoxes(const glm::ivec3& gridSize, const Step& step) {
    if (gridSize.x <= 0 || gridSize.y <= 0 || gridSize.z <= 0) return {};
    const Box whole{glm::ivec3(0), gridSize};
    if (!Finite(step.volumeSize) || !Finite(step.currentPosition) || !Finite(step.currentVector) ||
        !std::isfinite(step.amplitude) || !std::isfinite(step.wavelength))
        return {whole};
    if (step.currentVector == glm::vec3(0.0f)) return {};
    const glm::vec3 drag = step.currentVector / step.volumeSize;
    if (!Finite(drag)) return {whole};
    const glm::dvec3 w(drag);
    const glm::dvec3 c(step.currentPosition);

    glm::ivec3 low(0), high = gridSize - 1;
    if (step.wavelength > 0.0f && glm::all(glm::greaterThan(step.volumeSize, glm::vec3(0.0f)))) {
        const glm::dvec3 reach = FalloffReach * double(step.wavelength) * glm::dvec3(step.volumeSize);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = Clamped(std::floor(c[axis] - reach[axis]) - 1.0, 0, gridSize[axis]);
            high[axis] = Clamped(std::ceil(c[axis] + reach[axis]) + 1.0, -1, gridSize[axis] - 1);
            if (low[axis] > high[axis]) return {};
        }
    }
    // The kernel's along is within a few float roundings of the exact
    // dot(w, d) / |d|, and |d| is below the farthest corner's distance.
    const double farthest = glm::length(glm::dvec3(gridSize)) + glm::length(c) + 1.0;
    const double slack = 1e-4 * glm::length(w) * farthest;

    // Slabs across the axis the plane leans on least of the two steepest.
    std::array<int, 3> axes{0, 1, 2};
    std::sort(axes.begin(), axes.end(), [&](int a, int b) { return std::abs(w[a]) > std::abs(w[b]); });
    const int across = axes[1];
    std::vector<Box> boxes;
    for (int start = low[across]; start <= high[across]; start += SlabThickness) {
        glm::ivec3 slabLow = low, slabHigh = high;
        slabLow[across] = start;
        slabHigh[across] = std::min(high[across], start + SlabThickness - 1);
        if (ClipToAhead(slabLow, slabHigh, w, c, slack)) boxes.push_back({slabLow, slabHigh + 1});
    }
    return boxes;
}

void SetStepUniforms(unsigned program, const Step& step) {
    glUniform1f(glGetUniformLocation(program, "Wavelength"), step.wavelength);
    glUniform1f(glGetUniformLocation(program, "Amplitude"), step.amplitude);
    SetUniformVec3D(glGetUniformLocation(program, "VolumeSize"), step.volumeSize.x, step.volumeSize.y,
                    step.volumeSize.z);
    SetUniformVec3D(glGetUniformLocation(program, "CurrentPosition"), step.currentPosition.x,
                    step.currentPosition.y, step.currentPosition.z);
    SetUniformVec3D(glGetUniformLocation(program, "CurrentVector"), step.currentVector.x, step.currentVector.y,
                    step.currentVector.z);
}

void RunStep(unsigned program, const glm::ivec3& gridSize, const Step& step) {
    SetStepUniforms(program, step);
    const GLint begin = glGetUniformLocation(program, "RegionBegin");
    const GLint end = glGetUniformLocation(program, "RegionEnd");
    for (const Box& box : ChangedBoxes(gridSize, step)) {
        glUniform3i(begin, box.begin.x, box.begin.y, box.begin.z);
        glUniform3i(end, box.end.x, box.end.y, box.end.z);
        const glm::ivec3 size = box.end - box.begin;
        DispatchCompute(GroupsCovering(size.x, deform::LocalSizeX), GroupsCovering(size.y, deform::LocalSizeY),
                        GroupsCovering(size.z, deform::LocalSizeZ));
    }
}

}  // namespace smudge
