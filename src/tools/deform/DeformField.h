#pragma once
// The local deformation field: the two compute kernels that write it into an
// RGBA16F 3D image (a clear and the field itself), the same field evaluated
// on the processor (for checks and for comparing speeds), the work-group
// counts, and the bound on the size of a grid.
//
// A voxel at integer position p holds (d.x, d.y, d.z, T) with
//   T = Amplitude · exp(−|(p − centre) / size| / Wavelength)
//   d = normalize(p − centre) · T / 10,
// where the direction is taken as zero at the centre itself, so the centre
// voxel holds (0, 0, 0, T) instead of the not-a-number of normalize(0).
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace deform {

// Local size 8 x 8 x 4; binding 0 is the field as image3D rgba16f.
extern const char* const DeformSource;
extern const char* const ClearSource;
constexpr int LocalSizeX = 8;
constexpr int LocalSizeY = 8;
constexpr int LocalSizeZ = 4;

// The slider ranges the strengths are read against.
constexpr float MassEffectMaximum = 1.0f;
constexpr float InfiltrationMaximum = 0.03125f;

struct Strengths {
    float amplitude = 0.0f;   // A = max(0, m · 0.5)
    float wavelength = 0.0f;  // W = max(0, f · 0.5)
    // A pass with either at zero (or NaN) leaves the cleared field.
    bool Acts() const { return amplitude > 0.0f && wavelength > 0.0f; }
};

// m and f are the live values as fractions of their sliders' ranges,
// clamped to 0..1 (NaN gives 0): what the sliders show while they follow
// the values, and the same whether or not they are drawn.
Strengths StrengthsFor(float massEffect, float infiltration);

// The field at voxel p, in single precision as the kernel computes it.
glm::vec4 FieldAt(const glm::ivec3& p, const glm::vec3& centre, const glm::vec3& size, const Strengths& s);

// (width / 8 + 1, height / 8 + 1, depth / 4 + 1), each at least 1: up to
// one extra group per axis, whose invocations the kernels skip.
glm::uvec3 GroupCounts(const glm::ivec3& dimensions);

// 8 bytes a voxel (four half floats); a grid above MaximumGridBytes is
// refused, one of exactly that size is made.
constexpr std::uint64_t BytesPerVoxel = 8;
constexpr std::uint64_t MaximumGridBytes = 512ull * 1024 * 1024;
std::uint64_t GridBytes(const glm::ivec3& dimensions);
bool GridFits(const glm::ivec3& dimensions);

}  // namespace deform
