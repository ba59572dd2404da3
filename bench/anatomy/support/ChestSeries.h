/*
 * Gathers the readable slices of a scan folder in a map, then joins them into one voxel array held
 * in main memory. A file that fails to load or lacks a needed tag is passed over, so the result is
 * null only when no slice remains; OpenChestArea then skips the benchmark.
 */
#pragma once
// The default phantom's chest series, read with DCMTK into one float volume
// (the viewer's own series loading sits in the import area, above anatomy).
#include <GL/glew.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "volume/data/BasicVolumeTexture.h"

namespace anatomybench {

// The chest's series as one float volume from 0 to 1: slices stacked by
// InstanceNumber, values over 4095.
inline BasicVolumeTexture::Pointer ReadChestSeries(const std::string& phantom) {
    // Directory iteration has no set order; the map's ascending keys sort the slices. Gaps between
    // instance numbers close up, as the depth is the slice count.
    std::map<long, std::vector<float>> slices;
    int columns = 0, rows = 0;
    double spacing[3] = {1.0, 1.0, 2.0};
    for (const auto& entry : std::filesystem::directory_iterator(phantom + "/Viewer/Scans/2")) {
        if (entry.path().filename().string().rfind("IM", 0) != 0) continue;
        DcmFileFormat file;
        if (file.loadFile(entry.path().c_str()).bad()) continue;
        DcmDataset* data = file.getDataset();
        Uint16 c = 0, r = 0;
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        Sint32 instance = 0;
        // The pixel pointer belongs to the dataset, so the values are copied out before `file`
        // goes away. The count test keeps that copy within the array: 512 x 512 needs 262,144
        // values.
        if (data->findAndGetUint16(DCM_Columns, c).bad() || data->findAndGetUint16(DCM_Rows, r).bad() ||
            data->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad() ||
            data->findAndGetSint32(DCM_InstanceNumber, instance).bad() || count < unsigned(c) * r)
            continue;
        columns = c;
        rows = r;
        Float64 value = 0.0;
        // A missing tag leaves the value from an earlier file, or the starting 1, 1, 2.
        if (data->findAndGetFloat64(DCM_PixelSpacing, value, 0).good()) spacing[0] = value;
        if (data->findAndGetFloat64(DCM_PixelSpacing, value, 1).good()) spacing[1] = value;
        if (data->findAndGetFloat64(DCM_SliceThickness, value).good()) spacing[2] = value;
        std::vector<float>& slice = slices[instance];
        slice.resize(std::size_t(c) * r);
        // 4095 becomes 1.0 and 2048 about 0.5; larger values are not clamped.
        for (std::size_t i = 0; i < slice.size(); ++i) slice[i] = float(pixels[i]) / 4095.0f;
    }
    if (slices.empty()) return nullptr;
    const String name("Bench Chest Series");
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->dimensions = glm::ivec3(columns, rows, int(slices.size()));
    volume->spacing = glm::dvec3(spacing[0], spacing[1], spacing[2]);
    volume->internalFormat = GL_R32F;
    volume->levelCount = 256;
    volume->AllocateVoxels();
    std::size_t at = 0;
    for (const auto& [instance, slice] : slices) {
        std::copy(slice.begin(), slice.end(), volume->voxels.begin() + std::ptrdiff_t(at));
        at += slice.size();
    }
    // On this scale 0.15 is a stored value of about 614.
    volume->transferFunction.SetPresets({{0.15f, 0.0f, Color(120, 60, 50, 255)}, {1.0f, 0.6f, Color(255, 240, 220, 255)}});
    volume->lowerThreshold = 0.15f;
    return volume;
}

}  // namespace anatomybench
