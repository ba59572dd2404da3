// Volumes from one-component float VTK images.
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageNormalize.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include <algorithm>
#include <cmath>

#include "foundation/logging/Log.h"
#include "volume/data/SeriesVolume.h"

bool SeriesVolume::FromImage(const String& newName, vtkSmartPointer<vtkImageData> image, bool normalize) {
    if (!image) return false;
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    if (!scalars) return false;
    int dims[3];
    image->GetDimensions(dims);
    const std::size_t count = static_cast<std::size_t>(std::max(dims[0], 0)) * std::max(dims[1], 0) *
                              std::max(dims[2], 0);
    // The voxels are copied straight from the scalar memory: anything but
    // one float per voxel, all present, would be read as garbage or past
    // the end of the array.
    if (scalars->GetDataType() != VTK_FLOAT || scalars->GetNumberOfComponents() != 1 ||
        static_cast<std::size_t>(scalars->GetNumberOfValues()) < count) {
        Log("SeriesVolume::FromImage: " + String(newName) + " needs one float per voxel; the image has " +
            String(scalars->GetNumberOfComponents()) + " component(s) of type " +
            String(scalars->GetDataTypeAsString()) + " and " + String(static_cast<long long>(scalars->GetNumberOfValues())) +
            " value(s) for " + String(static_cast<unsigned long long>(count)) + " voxel(s)");
        return false;
    }
    double range[2];
    scalars->GetRange(range, 0);
    const double lo = range[0];
    const double hi = range[1];
    // An array without values reports an inverted range: there is nothing
    // to take a value range, levels or voxels from.
    if (lo > hi) {
        Log("SeriesVolume::FromImage: " + String(newName) + " has no scalar range");
        return false;
    }
    const double width = std::abs(hi - lo);
    if (normalize && (lo < 0.0 || hi > 1.0 || width < 0.5)) {
        auto normalizer = vtkSmartPointer<vtkImageNormalize>::New();
        normalizer->SetInputData(image);
        normalizer->Update();
        image = normalizer->GetOutput();
    }
    SetScalarSettings(lo, hi, LevelCountForRange(width), 0.01f, 0.0f, 1.0f);
    double imageSpacing[3];
    image->GetSpacing(imageSpacing);
    spacing = glm::dvec3(imageSpacing[0], imageSpacing[1], imageSpacing[2]);
    dimensions = glm::ivec3(dims[0], dims[1], dims[2]);
    const auto* data = static_cast<const float*>(image->GetScalarPointer());
    voxels.resize(count);
    float* out = voxels.data();
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) { std::copy(data + begin, data + end, out + begin); });
    FinishConversion(newName);
    return true;
}

SeriesVolume::Pointer SeriesVolume::MakeFromVtkImage(vtkSmartPointer<vtkImageData> image, const String& name) {
    if (!image) return nullptr;
    auto volume = std::make_shared<SeriesVolume>(name);
    if (!volume->FromImage(name, std::move(image), true)) return nullptr;
    return volume;
}
