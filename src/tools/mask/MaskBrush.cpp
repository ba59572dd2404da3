/*
 * Assembles four compute kernels from shared text pieces and runs one of them over the voxels that
 * a brush sample can reach. BrushBox takes the brush from the scene back to voxel indices to
 * choose those voxels, and the kernel then takes each voxel forward into the scene to weigh it.
 * Both directions use the matrix and spacing of the same Sample, which keeps box and brush in
 * agreement. WeightAt repeats the kernels' formulas on the processor, so a change to a weight
 * macro has to be made there too.
 */
#include "tools/mask/MaskBrush.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace mask {

namespace {

// "Offset" is where the launch starts: 0 for the whole volume, the brush
// box's first voxel otherwise. Invocations outside the texture load 0 and
// their stores are dropped, so no bounds test is needed.
#define MASKER_HEAD                                                                  \
    "#version 430\n"                                                                 \
    "layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;\n"             \
    "uniform float Radius;\n"                                                        \
    "uniform vec3 VoxelDimensions;\n"                                                \
    "uniform vec3 VolumeSize;\n"                                                     \
    "uniform mat4 TextureMatrix;\n"                                                  \
    "uniform vec4 CurrentPosition;\n"                                                \
    "uniform ivec3 Offset;\n"                                                        \
    "layout(binding = 0, r8) uniform volatile highp image3D OutputTexture;\n"        \
    "void main() {\n"                                                                \
    "    ivec3 voxel = Offset + ivec3(gl_GlobalInvocationID);\n"                     \
    "    vec4 pos = TextureMatrix * vec4(vec3(voxel) * VoxelDimensions, 1.0);\n"

// The weight is above 1 up to 7/8 of the radius, and the tail's clamp turns that into a solid core
// with a soft rim. With radius 8, distance 7 gives 1 and distance 7.5 gives 0.5. Overlapping
// samples add up, so the rim hardens along a slow stroke. A radius of 0 fails the comparison, so
// the division is not used.
#define SPHERE_WEIGHT                                                                \
    "    float d = distance(pos.xyz, CurrentPosition.xyz);\n"                        \
    "    float weight = d < Radius ? 8.0 * (Radius - d) / Radius : 0.0;\n"

// The comparison is per scene axis, so the cube stays aligned with the scene even when the volume
// is rotated. Its edge is hard: the weight is 1 or 0.
#define CUBE_WEIGHT                                                                  \
    "    vec3 delta = abs(pos.xyz - CurrentPosition.xyz);\n"                         \
    "    float weight = all(lessThan(delta, vec3(Radius))) ? 1.0 : 0.0;\n"

// SIGN is a string literal spliced into the source. Each invocation loads and stores its own
// voxel, so the read and write need no atomics within one launch.
#define MASKER_TAIL(SIGN)                                                            \
    "    float old = imageLoad(OutputTexture, voxel).r;\n"                           \
    "    imageStore(OutputTexture, voxel, vec4(clamp(old " SIGN " weight, 0.0, 1.0)));\n" \
    "}\n"

// The pieces are macros because adjacent string literals join at compile time, which named
// constants would not do.
constexpr const char* AddSphereSource = MASKER_HEAD SPHERE_WEIGHT MASKER_TAIL("+");
constexpr const char* SubtractSphereSource = MASKER_HEAD SPHERE_WEIGHT MASKER_TAIL("-");
constexpr const char* AddCubeSource = MASKER_HEAD CUBE_WEIGHT MASKER_TAIL("+");
constexpr const char* SubtractCubeSource = MASKER_HEAD CUBE_WEIGHT MASKER_TAIL("-");

// The uniform call takes floats, so the matrix is narrowed first. glm stores columns first as
// OpenGL expects, hence no transpose.
void SetMatrix(GLint location, const glm::dmat4& m) {
    const glm::mat4 single(m);
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(single));
}

}  // namespace

const char* ProgramLabel(Shape shape, Mode mode) {
    if (shape == Shape::Cube) return mode == Mode::Add ? "MaskerAddCube" : "MaskerSubtractCube";
    return mode == Mode::Add ? "MaskerAddSphere" : "MaskerSubtractSphere";
}

const char* KernelSource(Shape shape, Mode mode) {
    if (shape == Shape::Cube) return mode == Mode::Add ? AddCubeSource : SubtractCubeSource;
    return mode == Mode::Add ? AddSphereSource : SubtractSphereSource;
}

std::shared_ptr<glComputeShader> MakeMaskerProgram(Shape shape, Mode mode) {
    return MakeComputeShader(KernelSource(shape, mode), ProgramLabel(shape, mode));
}

std::shared_ptr<glComputeShader> MakeMaskerSubtractCubeProgram() {
    return MakeMaskerProgram(Shape::Cube, Mode::Subtract);
}

// The sphere's result is not clamped and reaches 8 at the centre, so a caller has to clamp after
// adding or subtracting, as the kernels do. A radius of 0 returns 0 before the division.
float WeightAt(Shape shape, float radius, const glm::vec3& delta) {
    if (shape == Shape::Cube) {
        const glm::vec3 a = glm::abs(delta);
        return a.x < radius && a.y < radius && a.z < radius ? 1.0f : 0.0f;
    }
    const float d = glm::length(delta);
    return d < radius ? 8.0f * (radius - d) / radius : 0.0f;
}

// The set's matrix acts on the scene position first and the volume's second, so the order of the
// product matters. Without a set, the volume's matrix stands alone.
glm::dmat4 VoxelToScene(const BasicVolumeTexture& volume, const VolumeTexture* set) {
    const glm::dmat4 sceneToVolume = volume.GetModelMatrix() * (set ? set->GetModelMatrix() : glm::dmat4(1.0));
    return glm::inverse(sceneToVolume);
}

// An axis of 10 voxels gives (10 / 4 + 1) * 4 = 12.
VoxelBox WholeVolume(const glm::ivec3& dimensions) {
    return {glm::ivec3(0), (glm::max(dimensions, glm::ivec3(0)) / LocalSize + 1) * LocalSize};
}

// For example, with an identity matrix, spacing 2, centre 20 and radius 5 on an axis of 100
// voxels, the corners fall at indices 7.5 and 12.5. The margin widens that to voxels 6 to 14, so
// first is 6 and count is 9.
VoxelBox BrushBox(const Sample& sample, const glm::ivec3& dimensions) {
    const glm::dmat4 sceneToVoxel = glm::inverse(sample.voxelToScene);
    glm::dvec3 low(std::numeric_limits<double>::max()), high(std::numeric_limits<double>::lowest());
    const double r = std::max(0.0, double(sample.radius));
    // The three bits of the corner number choose the signs: corner 5 is +x, -y, +z. All eight are
    // needed because under a rotation a different corner can be the extreme on each voxel axis.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec3 sign((corner & 1) ? 1.0 : -1.0, (corner & 2) ? 1.0 : -1.0, (corner & 4) ? 1.0 : -1.0);
        const glm::dvec3 physical(sceneToVoxel * glm::dvec4(sample.centre + sign * r, 1.0));
        const glm::dvec3 index = physical / sample.voxelSpacing;
        low = glm::min(low, index);
        high = glm::max(high, index);
    }
    // Not finite (a spacing of 0): the whole volume.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(low[a]) || !std::isfinite(high[a])) return WholeVolume(dimensions);
    // An axis without voxels has top -1. The inner max keeps the clamp's upper bound at 0 or more,
    // so its bounds stay in order, and last then becomes -1, which makes the count 0.
    const glm::dvec3 top = glm::dvec3(glm::max(dimensions - 1, glm::ivec3(-1)));
    const glm::ivec3 first(glm::clamp(glm::floor(low) - 1.0, glm::dvec3(0.0), glm::max(top, glm::dvec3(0.0))));
    const glm::dvec3 last = glm::min(glm::ceil(high) + 1.0, top);
    VoxelBox box{first, glm::ivec3(last) - first + 1};
    // Entirely before the first voxel or beyond the last.
    for (int a = 0; a < 3; ++a)
        if (high[a] + 1.0 < 0.0 || low[a] - 1.0 > top[a]) box.count = glm::ivec3(0);
    return box;
}

// Needs a current context and a linked program. An empty box returns before any OpenGL state is
// touched. The program has to be in use before the uniforms are set, since glUniform calls write
// to the current program.
void Launch(const glComputeShader& program, GLuint maskTexture, const Sample& sample, const VoxelBox& box) {
    if (box.Empty()) return;
    const GLuint id = program.GetProgram();
    glUseProgram(id);
    glUniform1f(glGetUniformLocation(id, "Radius"), std::max(0.0f, sample.radius));
    SetUniformVec3D(glGetUniformLocation(id, "VolumeSize"), sample.volumeSize.x, sample.volumeSize.y,
                    sample.volumeSize.z);
    SetUniformVec3D(glGetUniformLocation(id, "VoxelDimensions"), sample.voxelSpacing.x, sample.voxelSpacing.y,
                    sample.voxelSpacing.z);
    SetMatrix(glGetUniformLocation(id, "TextureMatrix"), sample.voxelToScene);
    glUniform4f(glGetUniformLocation(id, "CurrentPosition"), float(sample.centre.x), float(sample.centre.y),
                float(sample.centre.z), 1.0f);
    glUniform3i(glGetUniformLocation(id, "Offset"), box.first.x, box.first.y, box.first.z);
    glUniform1i(glGetUniformLocation(id, "OutputTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    // GL_TRUE binds all slices of the 3D texture rather than a single layer. Unit 0 and GL_R8 have
    // to match the binding and format in the kernel head.
    glBindImageTexture(0, maskTexture, 0, GL_TRUE, 0, GL_READ_WRITE, GL_R8);
    // Launches run in whole groups of 4, so a box of 9 voxels needs 3 groups and covers 12. The
    // extra voxels lie beyond the brush and get weight 0, or lie outside the texture.
    DispatchCompute(GroupsCovering(box.count.x, LocalSize), GroupsCovering(box.count.y, LocalSize),
                    GroupsCovering(box.count.z, LocalSize));
    // The next sample loads what this one stored; the ray caster samples it.
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
    glUseProgram(0);
}

}  // namespace mask
