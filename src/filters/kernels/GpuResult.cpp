#include "filters/kernels/GpuResult.h"

#include <algorithm>
#include <array>
#include <limits>

#include "filters/kernels/KernelRun.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "gl/textures/GLFormats.h"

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
    static_cast<void>(volume.ComputeGradients());
    static_cast<void>(volume.ThresholdBinaryProgram());
}

}  // namespace

namespace {

BasicVolumeTexture::Pointer WithTextures(const BasicVolumeTexture::Pointer& result) {
    result->name = UniqueResultName(result->name);
    if (!result->CreateGLTextures()) return nullptr;
    return result;
}

}  // namespace

BasicVolumeTexture::Pointer MakeGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                          GLenum internalFormat) {
    if (!input) return nullptr;
    return WithTextures(input->MakeDerived(suffix, internalFormat, false));
}

BasicVolumeTexture::Pointer MakeResizedGpuResult(const BasicVolumeTexture::Pointer& input, const String& suffix,
                                                 const glm::ivec3& dimensions) {
    if (!input) return nullptr;
    return WithTextures(input->MakeDerivedResized(suffix, dimensions));
}

bool ReadBackInSlabs(BasicVolumeTexture& volume) {
    if (!OnFilterRunThread()) return ReadBackVoxels(volume, volume.GetTextureId());
    const glm::ivec3 d = volume.dimensions;
    const int components = GL::ComponentCount(volume.pixelFormat);
    GLuint texture = 0;
    std::array<int, 3> size{};
    OnFilterMainThread([&] {
        texture = volume.GetTextureId();
        if (texture != 0) size = GL::GetTextureSize(texture);
    });
    if (texture == 0 || d.x <= 0 || d.y <= 0 || d.z <= 0 || components < 1) return false;
    if (size[0] != d.x || size[1] != d.y || size[2] != d.z) return false;
    const std::size_t slice = std::size_t(d.x) * std::size_t(d.y) * std::size_t(components);
    if (slice * sizeof(float) > std::size_t(std::numeric_limits<GLsizei>::max())) return false;
    VoxelVector values(slice * std::size_t(d.z), 0.0f);
    int done = 0;
    int next = 1;
    while (done < d.z) {
        int read = 0;
        const double seconds = RunTimedOnFilterMainThread([&] {
            read = std::min(next, d.z - done);
            // Kernels write the texture through image stores; the read must
            // see them.
            glMemoryBarrier(GL_ALL_BARRIER_BITS);
            glGetTextureSubImage(texture, 0, 0, 0, done, d.x, d.y, read, volume.pixelFormat, GL_FLOAT,
                                 GLsizei(slice * std::size_t(read) * sizeof(float)),
                                 values.data() + slice * std::size_t(done));
        });
        done += read;
        next = NextSlabLayers(read, seconds);
    }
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
    OnFilterMainThread([&] { result = MakeGpuResult(input, suffix, internalFormat); });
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
