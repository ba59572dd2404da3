#include "filters/kernels/GpuResult.h"

#include <algorithm>
#include <array>
#include <future>
#include <limits>

#include "filters/kernels/KernelRun.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"

namespace {

// What the textures' creation derived from the empty data texture, made
// again from the written one: the octree from the read-back voxels (one
// component), the histogram, the transfer-function tables and the window,
// the gradient and the threshold mask.
void RefreshFromDataTexture(BasicVolumeTexture& volume) {
    std::lock_guard guard(volume.Lock());
    const glm::ivec3 d = volume.dimensions;
    const std::size_t positions = std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z);
    if (GL::ComponentCount(volume.pixelFormat) == 1 && volume.voxels.size() == positions) {
        std::lock_guard octreeGuard(volume.GetOctree().Lock());
        volume.GetOctree().Build(OctreeSource{volume.voxels.data(), d.x, d.y, d.z}, OctreeLevelsFor(d.x, d.y, d.z));
    }
    volume.UpdateHistogram();
    volume.UpdateTransferFunction();
    // The gradient and the mask were reserved without contents: where their
    // kernel cannot run they are cleared, as CreateGLTextures clears them.
    if (!volume.ComputeGradients() && volume.gradientTexture) static_cast<void>(volume.gradientTexture->Clear());
    if (!volume.ThresholdBinaryProgram() && volume.maskTexture) static_cast<void>(volume.maskTexture->Clear());
}

// The volume's data texture, looked up in a main-thread step; 0 without one
// of the volume's size or without components.
GLuint DataTextureOfItsSize(BasicVolumeTexture& volume) {
    const glm::ivec3 d = volume.dimensions;
    GLuint texture = 0;
    std::array<int, 3> size{};
    OnFilterMainThread([&] {
        texture = volume.GetTextureId();
        if (texture != 0) size = GL::GetTextureSize(texture);
    });
    const bool fits = d.x > 0 && d.y > 0 && d.z > 0 && size == std::array<int, 3>{d.x, d.y, d.z};
    return fits && GL::ComponentCount(volume.pixelFormat) >= 1 ? texture : 0;
}

}  // namespace

bool ClearDataInSlabs(BasicVolumeTexture& volume) {
    const glm::ivec3 d = volume.dimensions;
    const int components = GL::ComponentCount(volume.pixelFormat);
    const GLuint texture = DataTextureOfItsSize(volume);
    if (texture == 0) return false;
    const std::size_t slice = std::size_t(d.x) * std::size_t(d.y) * std::size_t(components);
    // Grows to the largest slab; zeros throughout.
    VoxelVector zeros;
    RunSlicesInSlabs(d.z, [&](int first, int count) {
        if (zeros.size() < slice * std::size_t(count)) zeros.assign(slice * std::size_t(count), 0.0f);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage3D(texture, 0, 0, 0, first, d.x, d.y, count, volume.pixelFormat, GL_FLOAT, zeros.data());
        // The slab's upload is done within its own step.
        glFinish();
    });
    return true;
}

namespace {

// The storage of a result's three textures, reserved by the OpenGL worker
// while the filter run's thread waits: a software renderer clears the
// memory of new storage, seconds for a large scan's result, and the main
// thread draws on meanwhile. The worker's context shares its textures with
// the main one. In a main-thread step where no worker runs.
bool ReserveBesideTheFrames(BasicVolumeTexture& result) {
    if (!GLTaskThreadStarted()) {
        bool reserved = false;
        OnFilterMainThread([&] { reserved = result.ReserveGLTextures(); });
        return reserved;
    }
    // The volume outlives the wait: the run's thread holds it until the
    // worker has answered.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> reserved = answer->get_future();
    PostGLTask("Filter::ReserveResultTextures", [volume = &result, answer] {
        try {
            answer->set_value(volume->ReserveGLTextures());
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    return reserved.get();
}

// The textures of a derived result: made whole on the main thread; from a
// filter run's own thread their storage reserved beside the frames and the
// data texture cleared in slabs, the passes over the data (histogram,
// gradient, mask) left to AddGpuResult, after the kernel has written it.
BasicVolumeTexture::Pointer WithTextures(const std::function<BasicVolumeTexture::Pointer()>& derive) {
    if (!OnFilterRunThread()) {
        const BasicVolumeTexture::Pointer result = derive();
        result->name = UniqueResultName(result->name);
        return result->CreateGLTextures() ? result : nullptr;
    }
    BasicVolumeTexture::Pointer result;
    OnFilterMainThread([&] {
        result = derive();
        result->name = UniqueResultName(result->name);
    });
    if (result && ReserveBesideTheFrames(*result) && ClearDataInSlabs(*result)) return result;
    // The textures go on the main thread, which owns them.
    OnFilterMainThread([&] { result.reset(); });
    return nullptr;
}

}  // namespace

BasicVolumeTexture::Pointer MakeGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                          GLenum internalFormat) {
    if (!input) return nullptr;
    return WithTextures([&] { return input->MakeDerived(suffix, internalFormat, false); });
}

BasicVolumeTexture::Pointer MakeResizedGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                                 const glm::ivec3& dimensions) {
    if (!input) return nullptr;
    return WithTextures([&] { return input->MakeDerivedResized(suffix, dimensions); });
}

bool ReadBackInSlabs(BasicVolumeTexture& volume) {
    if (!OnFilterRunThread()) return ReadBackVoxels(volume, volume.GetTextureId());
    const glm::ivec3 d = volume.dimensions;
    const int components = GL::ComponentCount(volume.pixelFormat);
    const GLuint texture = DataTextureOfItsSize(volume);
    if (texture == 0) return false;
    const std::size_t slice = std::size_t(d.x) * std::size_t(d.y) * std::size_t(components);
    if (slice * sizeof(float) > std::size_t(std::numeric_limits<GLsizei>::max())) return false;
    VoxelVector values(slice * std::size_t(d.z), 0.0f);
    RunSlicesInSlabs(d.z, [&](int first, int count) {
        // Kernels write the texture through image stores; the read must
        // see them.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        glGetTextureSubImage(texture, 0, 0, 0, first, d.x, d.y, count, volume.pixelFormat, GL_FLOAT,
                             GLsizei(slice * std::size_t(count) * sizeof(float)),
                             values.data() + slice * std::size_t(first));
    });
    OnFilterMainThread([&] {
        std::lock_guard guard(volume.Lock());
        volume.voxels = std::move(values);
        volume.pixelType = GL_FLOAT;
    });
    return true;
}

void AddGpuResult(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& result) {
    // Later CPU steps (copies, ITK filters, the octree) need the voxels;
    // without them the result still draws from its texture.
    static_cast<void>(ReadBackInSlabs(*result));
    OnFilterMainThread([&] {
        RefreshFromDataTexture(*result);
        AddFilterResult(result);
        BasicVolumeTexture::CopyPropertiesFrom(result.get(), input);
    });
}

bool RunGpuFilter(const BasicVolumeTexture::Pointer& input, const String& suffix, GLenum internalFormat,
                  const std::function<bool(const BasicVolumeTexture::Pointer& result)>& kernel,
                  const String& caption, const String& message) {
    BasicVolumeTexture::Pointer result;
    result = MakeGpuResult(input, suffix, internalFormat);
    bool computed = false;
    if (result) {
        const KernelProgressSpan span(0.0, 0.8);
        computed = kernel(result);
    }
    if (computed) {
        AddGpuResult(input, result);
        return true;
    }
    OnFilterMainThread([&] {
        result.reset();
        ShowFilterMessage(caption, message);
    });
    return false;
}
