// The volume's voxels seen as an ITK image, for rescaling and for export.
#include <itkImage.h>
#include <itkRescaleIntensityImageFilter.h>

#include <algorithm>

#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/VoxelImageWrap.h"

void BasicVolumeTexture::RescaleIntensity() {
    // The value range starts from the first voxel: an empty volume has none.
    if (voxels.empty()) return;
    using Rescale = itk::RescaleIntensityImageFilter<ItkImage, ItkImage>;
    auto rescale = Rescale::New();
    rescale->SetInput(WrapVoxels<float>(*this, nullptr));
    rescale->SetOutputMinimum(0.0f);
    rescale->SetOutputMaximum(1.0f);
    rescale->InPlaceOn();
    rescale->Update();

    const auto [low, high] = std::minmax_element(voxels.begin(), voxels.end());
    dataMinimum = *low;
    dataMaximum = *high;
    levelCount = static_cast<std::int32_t>(dataMaximum - dataMinimum);
    if (levelCount == 0) levelCount = 2048;
}

BasicVolumeTexture::ItkImagePointer BasicVolumeTexture::ToItkImage(Pointer volume) {
    if (!volume || volume->voxels.empty()) return nullptr;
    std::lock_guard guard(volume->lock);
    ItkImagePointer image = WrapVoxels<float>(*volume, volume);
    ItkImage::SpacingType spacing;
    for (unsigned i = 0; i < 3; ++i) spacing[i] = volume->spacing[i];
    image->SetSpacing(spacing);
    volume->RebuildTransform();
    // The fixed matrix holds the transposed direction, and the origin its
    // negation: undoing both gives back the source image's geometry exactly.
    ItkImage::DirectionType direction;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) direction[i][j] = volume->placement.fixedMatrix[i][j];
    }
    image->SetDirection(direction);
    ItkImage::PointType origin;
    for (unsigned i = 0; i < 3; ++i) origin[i] = -volume->placement.origin[i];
    image->SetOrigin(origin);
    return image;
}
