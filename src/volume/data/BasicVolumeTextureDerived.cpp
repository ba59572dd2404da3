// New volumes made from an existing one: the image filters' results.
#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <limits>

#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "platform/window/GLWindow.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

std::int32_t ProgramFor(std::uint32_t internalFormat) {
    return GL::ComponentCount(internalFormat) == 1 ? BasicVolumeTexture::ScalarProgram
                                                   : BasicVolumeTexture::MultiComponentProgram;
}

}  // namespace

BasicVolumeTexture::Pointer BasicVolumeTexture::MakeDerivedBase(const String& suffix) {
    // Throws std::bad_weak_ptr before anything is made when this volume is
    // not owned by a shared pointer.
    const Pointer self = shared_from_this();
    const String derivedName = name + " " + suffix;
    auto derived = std::make_shared<BasicVolumeTexture>(derivedName);
    derived->name = derivedName;
    derived->pixelType = pixelType;
    derived->levelCount = 1;
    CopyPropertiesFrom(derived.get(), self);
    return derived;
}

BasicVolumeTexture::Pointer BasicVolumeTexture::MakeDerived(const String& suffix, std::uint32_t format,
                                                            bool copyVoxels) {
    Pointer derived = MakeDerivedBase(suffix);
    derived->spacing = spacing;
    derived->dimensions = dimensions;
    derived->internalFormat = format == 0 ? internalFormat : format;
    derived->pixelFormat = GL::BaseFormatFor(derived->internalFormat);
    derived->programIndex = ProgramFor(derived->internalFormat);
    if (copyVoxels) derived->voxels = voxels;
    return derived;
}

BasicVolumeTexture::Pointer BasicVolumeTexture::MakeMasked(const String& suffix) {
    const std::vector<std::uint8_t> mask = ReadMask();
    Pointer derived = MakeDerived(suffix, 0, true);
    ClearOutsideMask(derived->voxels, mask);
    return derived;
}

void BasicVolumeTexture::ClearOutsideMask(VoxelVector& target, const std::vector<std::uint8_t>& mask) {
    // An empty mask (no mask texture) or one of another size masks nothing:
    // it would otherwise clear every voxel.
    if (mask.empty() || target.size() % mask.size() != 0) return;
    const std::size_t components = target.size() / mask.size();
    if (components < 1 || components > 4) return;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] <= 127) std::fill_n(target.begin() + std::ptrdiff_t(i * components), components, 0.0f);
    }
}

std::size_t BasicVolumeTexture::MaskLength() const {
    const glm::ivec3 d = dimensions;
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) return 0;
    const std::size_t positions = std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z);
    const std::size_t components = std::size_t(std::max(GL::ComponentCount(pixelFormat), 1));
    return voxels.size() == positions * components ? positions : 0;
}

BasicVolumeTexture::Pointer BasicVolumeTexture::MakeDerivedResized(const String& suffix,
                                                                   const glm::ivec3& newDimensions) {
    Pointer derived = MakeDerivedBase(suffix);
    derived->dimensions = newDimensions;
    // The physical size stays: the spacing grows as the grid coarsens.
    derived->spacing = spacing * glm::dvec3(dimensions) / glm::dvec3(newDimensions);
    derived->internalFormat = GL_R32F;
    derived->pixelFormat = GL_RED;
    derived->programIndex = ProgramFor(derived->internalFormat);
    return derived;
}

std::vector<std::uint8_t> BasicVolumeTexture::ReadMask() const {
    // Without a mask texture a read-back would leave a zero buffer that
    // clears every voxel: no mask means nothing to apply.
    const GLuint id = GetMaskTextureId();
    const std::size_t count = MaskLength();
    if (id == 0 || count == 0 || count > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max())) return {};
    assert(platform::GLWindow::IsContextCurrent() && "the mask is read back in the current GL context");
    const std::array<int, 3> size = GL::GetTextureSize(id);
    const std::size_t texels = static_cast<std::size_t>(size[0]) * size[1] * size[2];
    if (texels != count) return {};
    std::vector<std::uint8_t> mask(count, 0);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glGetTextureImage(id, 0, GL_RED, GL_UNSIGNED_BYTE, static_cast<GLsizei>(count), mask.data());
    return mask;
}
