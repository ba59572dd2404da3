/*
 * Computes a field that points away from a centre and fades exponentially with distance, once as a
 * compute shader and once on the CPU in FieldAt. The two hold the same formula, so a change to one
 * must be made in the other. StrengthsFor supplies its amplitude and wavelength, GroupCounts the
 * size of the dispatch, and GridFits the limit on the grid's memory.
 */
#include "tools/deform/DeformField.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace deform {

// The images are declared volatile and read-modify-written in place: each
// pass follows a clear, so the sum is the field alone. Invocations outside
// the image return early (loads there would read zero and stores vanish).
const char* const DeformSource = R"(#version 430
layout(local_size_x = 8, local_size_y = 8, local_size_z = 4) in;
uniform float Wavelength;
uniform float Amplitude;
uniform vec3 VolumeSize;
uniform vec3 CurrentPosition;
layout(binding = 0, rgba16f) volatile uniform highp image3D OutputTexture;
void main() {
    ivec3 p = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(p, imageSize(OutputTexture)))) return;
    vec3 direction = vec3(p) - CurrentPosition;
    float distance = length(direction / VolumeSize);
    float len = length(direction);
    direction = len > 0.0 ? direction / len : vec3(0.0);
    float T = Amplitude * exp(-distance / Wavelength);
    direction = direction * T / 10.0;
    imageStore(OutputTexture, p, imageLoad(OutputTexture, p) + vec4(direction, T));
}
)";

// Has the local size of DeformSource, so the same group counts cover both passes.
const char* const ClearSource = R"(#version 430
layout(local_size_x = 8, local_size_y = 8, local_size_z = 4) in;
layout(binding = 0, rgba16f) volatile uniform highp image3D OutputTexture;
void main() {
    ivec3 p = ivec3(gl_GlobalInvocationID);
    if (any(greaterThanEqual(p, imageSize(OutputTexture)))) return;
    imageStore(OutputTexture, p, vec4(0.0));
}
)";

namespace {

// 0 / 0 gives NaN, which clamp would let through, hence the test before it.
float Fraction(float value, float maximum) {
    const float f = value / maximum;
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

// Each strength runs from 0 to 0.5: an input at half its maximum gives 0.25.
Strengths StrengthsFor(float massEffect, float infiltration) {
    const float m = Fraction(massEffect, MassEffectMaximum);
    const float f = Fraction(infiltration, InfiltrationMaximum);
    return {std::max(0.0f, m * 0.5f), std::max(0.0f, f * 0.5f)};
}

// The fade uses the distance as a fraction of the volume, the direction plain voxels. With size
// 100, a point 50 voxels along x and both strengths 0.5, t is 0.5 * exp(-1), about 0.184, and x
// about 0.018. At the centre the direction is zero.
glm::vec4 FieldAt(const glm::ivec3& p, const glm::vec3& centre, const glm::vec3& size, const Strengths& s) {
    glm::vec3 direction = glm::vec3(p) - centre;
    const float distance = glm::length(direction / size);
    const float length = glm::length(direction);
    direction = length > 0.0f ? direction / length : glm::vec3(0.0f);
    const float t = s.amplitude * std::exp(-distance / s.wavelength);
    direction = direction * t / 10.0f;
    return {direction, t};
}

// An exact multiple gets a spare group: 16 voxels at local size 8 give 3, and the shaders' bounds
// test discards the excess.
glm::uvec3 GroupCounts(const glm::ivec3& d) {
    const auto count = [](int extent, int local) { return unsigned(std::max(1, std::max(0, extent) / local + 1)); };
    return {count(d.x, LocalSizeX), count(d.y, LocalSizeY), count(d.z, LocalSizeZ)};
}

// Widened before multiplying, since 2048 cubed already exceeds 32 bits.
std::uint64_t GridBytes(const glm::ivec3& d) {
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) return 0;
    return std::uint64_t(d.x) * std::uint64_t(d.y) * std::uint64_t(d.z) * BytesPerVoxel;
}

bool GridFits(const glm::ivec3& d) { return GridBytes(d) <= MaximumGridBytes; }

}  // namespace deform
