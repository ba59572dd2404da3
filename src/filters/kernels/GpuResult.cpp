#include "filters/kernels/GpuResult.h"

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

void AddGpuResult(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& result) {
    // Later CPU steps (copies, ITK filters, the octree) need the voxels;
    // without them the result still draws from its texture.
    static_cast<void>(ReadBackVoxels(*result, result->GetTextureId()));
    RefreshFromDataTexture(*result);
    AddFilterResult(result);
    BasicVolumeTexture::CopyPropertiesFrom(result.get(), input);
}

bool RunGpuFilter(const BasicVolumeTexture::Pointer& input, const String& suffix, GLenum internalFormat,
                  const std::function<bool(const BasicVolumeTexture::Pointer& result)>& kernel,
                  const String& caption, const String& message) {
    BasicVolumeTexture::Pointer result;
    OnFilterMainThread([&] { result = MakeGpuResult(input, suffix, internalFormat); });
    const bool computed = result && kernel(result);
    OnFilterMainThread([&] {
        if (computed) {
            AddGpuResult(input, result);
            return;
        }
        result.reset();
        ShowFilterMessage(caption, message);
    });
    return computed;
}
