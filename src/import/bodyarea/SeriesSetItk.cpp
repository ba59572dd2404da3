// SeriesSet::FromItkImage: the ITK side of the body-area series, kept apart
// so that only this file and the load see ITK's image.
#include <GL/glew.h>
#include <itkImage.h>

#include <algorithm>

#include "import/bodyarea/SeriesSet.h"

bool SeriesSet::FromItkImage(const String& newName, ItkImagePointer image) {
    if (!image) return false;
    name = newName;
    lowerThreshold = 0.15f;
    upperThreshold = 1.0f;
    pixelType = GL_FLOAT;
    pixelFormat = GL_RED;
    internalFormat = GL_R32F;
    dataMinimum = 0.0;
    dataMaximum = 255.0;
    levelCount = 256;
    transferFunction.SetWindowMinimum(0.0f);
    transferFunction.SetWindowMaximum(1.0f);

    const ItkImage::SpacingType& imageSpacing = image->GetSpacing();
    spacing = glm::dvec3(imageSpacing[0], imageSpacing[1], imageSpacing[2]);
    // Size and voxel count both come from the buffered region, the part of the image actually in
    // memory, so the copy below never reads past ITK's buffer.
    const ItkImage::RegionType& region = image->GetBufferedRegion();
    const ItkImage::SizeType size = region.GetSize();
    dimensions = glm::ivec3(static_cast<std::int32_t>(size[0]), static_cast<std::int32_t>(size[1]),
                            static_cast<std::int32_t>(size[2]));
    const std::size_t count = region.GetNumberOfPixels();
    const float* values = image->GetBufferPointer();
    // The resize comes before the data pointer is taken, because it may move the storage.
    voxels.resize(count);
    float* out = voxels.data();
    // Each call fills the half-open range begin to end. Nothing is clamped: 51 becomes 0.2, 510
    // becomes 2.0, and a negative value stays negative.
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) {
        std::transform(values + begin, values + end, out + begin, [](float value) { return value / 255.0f; });
    });
    // The hash covers the content, so it is taken only once the voxels are filled.
    GetHash();
    image = nullptr;
    return true;
}
