#pragma once
// Image geometry into a volume's matrices. Include only from translation
// units that already use ITK images.
#include <itkImage.h>

#include "volume/data/SeriesVolume.h"

template <class ImagePointer>
void SeriesVolume::SetGeometryFromImage(ImagePointer image) {
    const auto& direction = image->GetDirection();
    glm::dmat4 fixed(1.0);
    // Element j of column i is D[i][j]: the upper-left block is D transposed.
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) fixed[i][j] = direction[i][j];
    }
    SetFixedMatrix(fixed);
    const auto& o = image->GetOrigin();
    SetOrigin(glm::dvec4(-o[0], -o[1], -o[2], 1.0));
}

template <class ImagePointer>
void SeriesVolume::SetGridFromImage(const ImagePointer& image) {
    const auto& imageSpacing = image->GetSpacing();
    spacing = glm::dvec3(imageSpacing[0], imageSpacing[1], imageSpacing[2]);
    const auto size = image->GetBufferedRegion().GetSize();
    dimensions = glm::ivec3(static_cast<std::int32_t>(size[0]), static_cast<std::int32_t>(size[1]),
                            static_cast<std::int32_t>(size[2]));
    SetGeometryFromImage(image);
}
