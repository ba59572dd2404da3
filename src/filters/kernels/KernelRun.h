#pragma once
// One run of a compute kernel over a volume: full barriers before and
// after, the image uniforms set to their units by name on every run, the
// kernel's own uniforms, the images bound, the volume covered by groups of
// 8 x 8 x 4, then the program and the image units unbound.
//
// The launch covers the whole volume (GroupsCovering): invocations beyond
// an edge load 0 and their stores are dropped by the image rules, so a
// kernel needs no bounds test unless it counts or uses atomics.
//
// Pieces: inside a filter run on its own thread a launch goes in slabs of
// whole group layers along z, each slab one step on the main thread that
// takes at most about a frame's budget (SlabBudgetSeconds), so the window
// goes on drawing while a large volume is computed. A kernel that declares
// the uniform "SlabOrigin" (KernelVoxelSource) can start mid-volume; one
// that does not runs whole in one step. Elsewhere a launch is one piece.
//
// Threads: the thread whose context is current (the main thread for the
// filters), or a filter run's own thread, whose GL steps go to the main
// thread; no lock of its own.
#include <GL/glew.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class glComputeShader;

// The local size every filter kernel declares.
inline constexpr glm::ivec3 KernelLocalSize{8, 8, 4};
// The declaration line of that local size, for kernel sources.
inline constexpr const char* KernelLocalSizeLayout =
    "layout (local_size_x = 8, local_size_y = 8, local_size_z = 4) in;";

// GLSL: the uniform "SlabOrigin" and InvocationVoxel(), the invocation's
// position in the launch's grid: ivec3(gl_GlobalInvocationID) moved to the
// slab being run. Kernels that use it in place of the invocation id can be
// run in slabs.
inline constexpr const char* KernelVoxelSource =
    "uniform ivec3 SlabOrigin;\n"
    "ivec3 InvocationVoxel() { return ivec3(gl_GlobalInvocationID) + SlabOrigin; }\n";

// The main-thread time one slab of a launch may take: most of a frame at
// 30 frames a second, the rest left to drawing the frame.
inline constexpr double SlabBudgetSeconds = 0.02;

// The group layers the next slab takes after `layers` took `seconds`: as
// many as fit the budget at that pace, at most twice as many, at least 1.
int NextSlabLayers(int layers, double seconds);

// Runs one slab's `body` on the main thread (OnFilterMainThread) and
// answers the seconds it took there, on the program's clock: the pace
// NextSlabLayers sizes the next slab by.
double RunTimedOnFilterMainThread(const std::function<void()>& body);

// Runs body(first, count) over the slices [0, depth) in slabs of count
// slices, each slab one timed step on the main thread
// (RunTimedOnFilterMainThread), the first of one slice, the next sized by
// NextSlabLayers: for uploads and read-backs of a large texture from a
// filter run's own thread. Reports its slabs as RunKernel does.
void RunSlicesInSlabs(int depth, const std::function<void(int first, int count)>& body);

// Tests: this budget in place of SlabBudgetSeconds (0 gives slabs of one
// group layer each); nullopt restores it.
void SetSlabBudgetForTesting(std::optional<double> seconds);

// GLSL: the voxel of a second volume that holds the centre of voxel p of
// the first, through the mat4 uniform "Alignment" (normalised texture
// coordinates of the first to those of the second, TextureAlignment). The
// centre is (p + 0.5) / size1, and the voxel holding a coordinate is the
// floor of coordinate x size2: rounding to the nearest centre, which stays
// half a voxel away from any rounding error, where truncating a value meant
// to be whole read the slice below on some depths. Grids that are equal and
// not moved map by integers alone. Coordinates below 0 floor to -1, outside.
inline constexpr const char* SecondVoxelSource =
    "ivec3 SecondVoxel(ivec3 p, ivec3 size1, ivec3 size2) {\n"
    " if (size1 == size2 && Alignment == mat4(1.0)) return p;\n"
    " vec3 s = (vec3(p) + 0.5) / vec3(size1);\n"
    " vec3 t = (Alignment * vec4(s, 1.0)).xyz;\n"
    " return ivec3(floor(t * vec3(size2)));\n"
    "}\n";

struct KernelImage {
    // The image uniform, set to the image's unit (its place in the list).
    const char* uniform;
    GLuint texture;
    // The format it is bound with: the one the kernel declares.
    GLenum format;
    // GL_READ_ONLY, GL_WRITE_ONLY or GL_READ_WRITE.
    GLenum access;
};

// The kernel's own uniforms, set with its program in use.
using KernelUniforms = std::function<void(GLuint program)>;

// Runs the program once over extent voxels with images on units 0, 1, ...
// in list order, in groups of the local size the program declares (in
// slabs inside a filter run, see above; the uniforms are set for each).
// False, running nothing, for a missing or unlinked program (its build
// logged why) or an image without a texture.
bool RunKernel(const glComputeShader* program, const std::vector<KernelImage>& images,
               const KernelUniforms& uniforms, const glm::ivec3& extent,
               const glm::ivec3& localSize = KernelLocalSize);

// Runs pass(1) ... pass(count) in order until one returns false, and
// reports each finished pass as the running filter's progress. Inside a
// filter run on its own thread every pass is one step on the main thread,
// so frames are drawn between the passes of a long iterative kernel and the
// window keeps answering; elsewhere (the main thread, tools) the passes run
// at once. False when a pass failed.
bool RunPassesInFrames(std::int64_t count, const std::function<bool(std::int64_t pass)>& pass);

// While one lives on a thread, the launches of RunKernel there report their
// slabs as the running filter's progress, from `from` (nothing done) to
// `to` (the launch done); each launch sweeps the whole span again, and the
// bar never goes back.
class KernelProgressSpan {
public:
    KernelProgressSpan(double from, double to);
    ~KernelProgressSpan();
    KernelProgressSpan(const KernelProgressSpan&) = delete;
    KernelProgressSpan& operator=(const KernelProgressSpan&) = delete;

private:
    const KernelProgressSpan* outer_;

public:
    const double from;
    const double to;
    // The innermost span of the calling thread; null without one.
    static const KernelProgressSpan* Current();
};

// How many alternating passes keep their result in the output when a
// working copy is the first pass's source (pass 1 writes the output, pass 2
// the copy, ...): N for an odd count N, N - 1 for an even one, 0 below 1.
std::int64_t AlternatingPassesKept(std::int64_t count);
