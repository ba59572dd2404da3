#pragma once
// The mask brush on the graphics card: four compute programs (sphere or
// cube, adding or subtracting) that change a volume's r8 mask texture in
// place around a brush centre, one launch per brush sample.
//
// Spaces: the brush centre is a scene position; a voxel (i, j, k) sits at
// VoxelToScene · (i·sx, j·sy, k·sz, 1), s the volume's spacing, so the
// kernels compare scene positions with scene positions.
//
// Threads: the programs are made and the samples launched on the thread
// whose context owns the mask texture (the main thread).
#include <cstdint>
#include <memory>

#include <GL/glew.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class BasicVolumeTexture;
class VolumeTexture;
class glComputeShader;

namespace mask {

enum class Shape { Sphere, Cube };
enum class Mode { Add, Subtract };

constexpr int LocalSize = 4;

// "MaskerAddSphere", "MaskerSubtractSphere", "MaskerAddCube" or
// "MaskerSubtractCube".
const char* ProgramLabel(Shape shape, Mode mode);
const char* KernelSource(Shape shape, Mode mode);
// The program of that shape and mode under its label; check IsLinked().
std::shared_ptr<glComputeShader> MakeMaskerProgram(Shape shape, Mode mode);
std::shared_ptr<glComputeShader> MakeMaskerSubtractCubeProgram();

// How much a voxel at `delta` from the brush centre moves toward the mode's
// end: for the sphere 8·(radius − |delta|)/radius inside the radius, for the
// cube 1 when every |component| is below the radius; else 0. What the
// kernels compute, for work done on the processor.
float WeightAt(Shape shape, float radius, const glm::vec3& delta);

// The matrix that takes a voxel's physical position (index times spacing)
// to its scene position: the inverse of the volume's model matrix times its
// set's (those two map scene positions into the volume's frame).
glm::dmat4 VoxelToScene(const BasicVolumeTexture& volume, const VolumeTexture* set);

struct Sample {
    float radius = 0.0f;
    glm::dvec3 voxelSpacing{1.0};
    glm::dvec3 volumeSize{1.0};
    glm::dmat4 voxelToScene{1.0};
    glm::dvec3 centre{0.0};
};

// The voxels a launch runs over: `count` from `first`.
struct VoxelBox {
    glm::ivec3 first{0};
    glm::ivec3 count{0};
    bool Empty() const { return count.x <= 0 || count.y <= 0 || count.z <= 0; }
};

// Every voxel, in ⌊d/4⌋ + 1 groups per axis: one group more than needed
// when a count is a multiple of 4, whose stores fall outside the texture.
VoxelBox WholeVolume(const glm::ivec3& dimensions);
// The voxels the brush can reach: its cube's corners taken back to voxel
// indices, one voxel of margin, clipped to the volume. Empty when the brush
// misses the volume.
VoxelBox BrushBox(const Sample& sample, const glm::ivec3& dimensions);

// One brush sample over the box: uses the program, sets its uniforms, binds
// the mask as image unit 0 (r8, read and write), launches, and leaves a
// barrier so that the next sample's loads and the ray caster's texture reads
// see the stores; program 0 afterwards.
void Launch(const glComputeShader& program, GLuint maskTexture, const Sample& sample, const VoxelBox& box);

}  // namespace mask
