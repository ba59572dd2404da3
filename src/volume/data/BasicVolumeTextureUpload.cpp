// Turning a volume into textures: the upload in its order of steps, the
// histogram, and the octree's display list of visible boxes.
#include <GL/glew.h>

#include <cmath>
#include <limits>

#include "foundation/logging/Log.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "platform/window/GLWindow.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

// The volume histogram's own counter, made on the first histogram, which
// always runs with a context current: made without one, its programs would
// stay broken for the run.
GLSLHistogram& VolumeHistogram() {
    static GLSLHistogram histogram;
    return histogram;
}

// How deep the octree is culled and drawn for the ray caster.
constexpr int OctreeDrawDepth = 4;

}  // namespace

bool BasicVolumeTexture::AcquireTexture(std::unique_ptr<TextureHandle>& handle, const String& prefix) {
    if (handle) return true;
    // A name stays registered while any handle on its texture lives: a
    // replaced volume that a view still holds keeps its textures, and a new
    // volume of the same name (the same series imported again) takes the
    // next free numbered name instead of failing.
    String textureName = prefix + name;
    int code = TextureManager::Instance().Allocate(textureName, 3);
    for (int number = 2; code == TextureResult::AlreadyExists; ++number) {
        textureName = prefix + name + " (" + String(number) + ")";
        code = TextureManager::Instance().Allocate(textureName, 3);
    }
    if (code != TextureResult::Done) {
        Log("Unable to create Texture (" + String(code) + ")");
        return false;
    }
    handle = TextureManager::Instance().Get(textureName);
    return true;
}

std::size_t BasicVolumeTexture::UploadableVoxels() const {
    const std::size_t count = std::size_t(dimensions.x) * std::size_t(dimensions.y) * std::size_t(dimensions.z) *
                              std::size_t(std::max(GL::ComponentCount(pixelFormat), 1));
    // The upload reads floats; any other pixel type or a vector of another
    // length would be read past its end.
    if (pixelType != GL_FLOAT || voxels.size() != count) return 0;
    return count;
}

bool BasicVolumeTexture::UploadData() {
    const glm::ivec3 d = dimensions;
    bool stored = false;
    std::lock_guard octreeGuard(octree.Lock());
    if (UploadableVoxels() > 0) {
        stored = dataTexture->Upload3D(voxels.data(), 1, d.x, d.y, d.z, pixelType, pixelFormat, internalFormat) ==
                 TextureResult::Done;
        octree.Build(OctreeSource{voxels.data(), d.x, d.y, d.z}, OctreeLevelsFor(d.x, d.y, d.z));
    } else {
        if (!voxels.empty()) Log("Volume " + name + ": voxels do not match its dimensions; uploaded without them");
        stored = dataTexture->Upload3D(nullptr, GL::ComponentCount(pixelFormat), d.x, d.y, d.z, pixelType,
                                       pixelFormat, internalFormat) == TextureResult::Done;
        octree.Build(OctreeSource{}, OctreeLevels{1, 1, 1});
    }
    return stored;
}

bool BasicVolumeTexture::CreateGLTextures() {
    if (uploaded) return true;
    std::lock_guard guard(lock);
    if (uploaded) return true;
    const glm::ivec3 d = dimensions;
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) return false;
    const bool hadVoxels = UploadableVoxels() > 0;

    if (!AcquireTexture(dataTexture, "Texture3D ")) return false;
    bool stored = UploadData();
    if (!AcquireTexture(gradientTexture, "Gradient3D ")) return false;
    // The gradient and the mask are written whole below (or cleared when
    // their kernel cannot run): their storage starts uncleared.
    stored = (gradientTexture->Reserve3D(4, d.x, d.y, d.z, GL_FLOAT, GL_RGBA, GL_RGBA16F) ==
              TextureResult::Done) || stored;
    if (!AcquireTexture(maskTexture, "Mask3D ")) return false;
    stored = (maskTexture->Reserve3D(4, d.x, d.y, d.z, GL_UNSIGNED_BYTE, GL_RED, GL_R8) ==
              TextureResult::Done) || stored;
    SetPhysicalSize(glm::dvec3(d) * spacing);

    if (stored) {
        UpdateHistogram();
        UpdateWindow();
    }
    SetUpProgramsOnMainThread();
    if (hadVoxels && GL::ComponentCount(pixelFormat) == 1) SelectLowerThreshold();
    UpdateBoundingBox();
    if (stored) {
        if (!ComputeGradients()) static_cast<void>(gradientTexture->Clear());
        if (!LoadMask() && !ThresholdBinaryProgram()) static_cast<void>(maskTexture->Clear());
    }
    if (!(lowerThreshold < upperThreshold)) upperThreshold = 1.0f;
    // The render context sees another context's texture writes only once
    // they are complete.
    if (!GL::IsMainThread()) glFinish();
    uploaded = stored;
    return stored;
}

bool BasicVolumeTexture::ReserveGLTextures() {
    if (uploaded) return true;
    std::lock_guard guard(lock);
    if (uploaded) return true;
    const glm::ivec3 d = dimensions;
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) return false;
    if (!AcquireTexture(dataTexture, "Texture3D ")) return false;
    bool stored = false;
    {
        std::lock_guard octreeGuard(octree.Lock());
        stored = dataTexture->Reserve3D(GL::ComponentCount(pixelFormat), d.x, d.y, d.z, pixelType, pixelFormat,
                                        internalFormat) == TextureResult::Done;
        octree.Build(OctreeSource{}, OctreeLevels{1, 1, 1});
    }
    if (!AcquireTexture(gradientTexture, "Gradient3D ")) return false;
    stored = stored && gradientTexture->Reserve3D(4, d.x, d.y, d.z, GL_FLOAT, GL_RGBA, GL_RGBA16F) ==
                           TextureResult::Done;
    if (!AcquireTexture(maskTexture, "Mask3D ")) return false;
    stored = stored && maskTexture->Reserve3D(4, d.x, d.y, d.z, GL_UNSIGNED_BYTE, GL_RED, GL_R8) ==
                           TextureResult::Done;
    SetPhysicalSize(glm::dvec3(d) * spacing);
    SetUpProgramsOnMainThread();
    UpdateBoundingBox();
    if (!(lowerThreshold < upperThreshold)) upperThreshold = 1.0f;
    if (!GL::IsMainThread()) glFinish();
    uploaded = stored;
    return stored;
}

void BasicVolumeTexture::SetUpProgramsOnMainThread() {
    if (!GL::IsMainThread()) return;
    UpdateTransferFunction();
    LoadPrograms();
    SetUniforms(programIndex);
}

void BasicVolumeTexture::UpdateHistogram() {
    // Volumes are added on loading threads without a context: the histogram
    // follows with the upload on a thread that has one.
    if (GL::ComponentCount(pixelFormat) != 1 || !platform::GLWindow::IsContextCurrent()) return;
    const int bins = HistogramBinsForLevels(levelCount);
    if (!VolumeHistogram().Calculate(GetTextureId(), histogram, bins, HistogramFlags::NormalizeToMax)) return;
    // Raised to a small power, the rare values still show next to the peak.
    for (float& value : histogram) value = std::pow(value, 0.2f);
}

void BasicVolumeTexture::UpdateTransferFunction() {
    const bool preIntegrated = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.VolumeUsePreInt; });
    transferFunction.BuildTables(histogram.size() / 4, preIntegrated);
    UpdateWindow();
}

void BasicVolumeTexture::UpdateWindow() {
    if (GetTextureId() == 0 || GL::ComponentCount(pixelFormat) != 1) return;
    std::lock_guard octreeGuard(octree.Lock());
    const float high = std::max(upperThreshold.load(), transferFunction.GetWindowMaximum());
    const float low = std::min(lowerThreshold.load(), transferFunction.GetWindowMinimum());
    // Every threshold, window and transfer-function change comes here, and
    // a start alone brings several with the same range; recording the lists
    // costs about 10 ms on a software renderer.
    const RecordedRange& last = octreeListsRange;
    if (octree.GetDisplayList() != 0 && octree.GetOuterFaceList() != 0 &&
        octree.GetChangeCount() == last.changeCount && low == last.low && high == last.high)
        return;
    octree.Cull(OctreeDrawDepth, low, high);
    if (octree.GetDisplayList() == 0) octree.SetDisplayList(glGenLists(1));
    glNewList(octree.GetDisplayList(), GL_COMPILE);
    octree.Draw(OctreeDrawDepth);
    glEndList();
    if (octree.GetOuterFaceList() == 0) octree.SetOuterFaceList(glGenLists(1));
    glNewList(octree.GetOuterFaceList(), GL_COMPILE);
    octree.DrawOuterFaces(OctreeDrawDepth);
    glEndList();
    octreeListsRange = RecordedRange{octree.GetChangeCount(), low, high};
}

void BasicVolumeTexture::ApplyMask() {
    // ReadMask is empty without a mask texture of the volume's size, which
    // would otherwise clear every voxel.
    ClearOutsideMask(voxels, ReadMask());
}
