/*
 * Fills the volume from the area's cache file or, when that does not read, from slice pictures
 * that are loaded as textures and read back one at a time into a single float array. LoadFolder
 * checks the id, has LoadSlices fill the voxels and asks for the hash only once that has
 * succeeded. ReadSliceThicknesses runs on both paths, and only after the dimensions are set,
 * because it divides by them.
 */
#include "volume/bodyarea/BMPSet.h"

#include <GL/glew.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/textures/TextureManager.h"
#include "volume/bodyarea/ScanSettings.h"
#include "volume/bodyarea/SliceThicknesses.h"
#include "volume/data/VolumeCacheFile.h"

namespace {

// The area's slice folder, spelled as the installations have always named
// it; the path conversion finds the folder whatever its case on disk.
String SliceFolder(int area) { return WorkingDirectory + "\\Viewer\\scans\\" + String(area); }

// The slice pictures of the folder in stacking order: names holding ".bmp"
// that begin with a number, sorted byte-wise as texts (1, 10, 2).
std::vector<String> ListSlices(int area) {
    DirectoryTree tree;
    tree.Scan(SliceFolder(area), false, ".bmp");
    std::vector<String> paths = tree.GetAllFiles();
    std::erase_if(paths, [](const String& path) { return !GetFileName(path).IsInteger(); });
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

String BodyAreaCachePath(int area) { return WorkingDirectory + "\\Viewer\\Scans\\S" + String(area) + ".tiny"; }

BMPSet::BMPSet() : BasicVolumeTexture("Body Area Series") {}

BMPSet::~BMPSet() = default;

bool BMPSet::LoadFolder(const String& /*scansFolder*/, const String& id) {
    if (!id.IsInteger()) return false;
    if (!LoadSlices(id.ToInt())) return false;
    GetHash();
    return true;
}

bool BMPSet::LoadSlices(int area) {
    const BasicVolumeTexture::Pointer self = shared_from_this();
    const String cachePath = BodyAreaCachePath(area);
    if (ReadVolumeSet(cachePath, self)) {
        // Read again even on a cache hit, so the spacings in the settings file override what the
        // cache gave.
        ReadSliceThicknesses(area);
        return true;
    }
    name = "Body Area";
    lowerThreshold = 1.0f / 256.0f;
    upperThreshold = 1.0f;
    pixelType = GL_FLOAT;
    pixelFormat = GL_RED;
    internalFormat = GL_R32F;

    const std::vector<String> paths = ListSlices(area);
    TextureManager& textures = TextureManager::Instance();
    // Moves on only past slices that were stored, so z follows the loaded slices and not the file
    // list: if the third of five files fails, the fourth lands at z = 2 and z = 4 stays zero.
    std::size_t offset = 0;
    for (const String& path : paths) {
        if (textures.LoadFile(path) != TextureResult::Done) continue;
        std::unique_ptr<TextureHandle> slice = textures.Get(path);
        const int width = slice->GetWidth();
        const int height = slice->GetHeight();
        // The first loaded picture with a size fixes width and height for the whole stack. The
        // depth counts the files listed, so the array has room for each of them.
        if (voxels.empty() && width > 0 && height > 0) {
            dimensions = glm::ivec3(width, height, int(paths.size()));
            voxels.assign(std::size_t(width) * std::size_t(height) * paths.size(), 0.0f);
        }
        // The read-back below fills exactly one slice of the array; a picture of another size
        // would not match that space.
        if (!voxels.empty() && width == dimensions.x && height == dimensions.y) {
            const std::size_t count = std::size_t(width) * std::size_t(height);
            glGetTextureImage(slice->GetId(), 0, GL_RED, GL_FLOAT, GLsizei(count * sizeof(float)),
                              voxels.data() + offset);
            offset += count;
        }
        // The last handle deletes the texture: a slice is read once and
        // needs no GPU memory afterwards.
        textures.Release(slice);
    }
    levelCount = 256;
    ReadSliceThicknesses(area);
    // Checked before the cache is written, so a folder that gave no slices leaves no cache file
    // behind to be read next time.
    if (voxels.empty()) return false;
    if (!WriteVolumeSet(cachePath, self)) Log("Unable to write the body area cache: " + cachePath);
    return true;
}

void BMPSet::ReadSliceThicknesses(int area) {
    const String file = SliceThicknessesPath();
    ForEachBodyAreaSetting(area, [&](const tinyxml2::XMLElement& element) {
        const BodyAreaScanSettings settings = ReadBodyAreaScanSettings(element, file);
        if (settings.sliceThickness) spacing.z = *settings.sliceThickness;
        // The dimension check avoids a division by zero when no volume has been loaded. A ScaleX
        // of 512 across 256 voxels gives a spacing of 2.
        if (dimensions.x > 0 && settings.scaleX) spacing.x = *settings.scaleX / dimensions.x;
        if (dimensions.y > 0 && settings.scaleY) spacing.y = *settings.scaleY / dimensions.y;
        return true;
    });
}
