// The volume's voxels seen as an ITK image, for rescaling and for export.
#include <itkImage.h>
#include <itkImportImageContainer.h>
#include <itkRescaleIntensityImageFilter.h>

#include <algorithm>

#include "volume/data/BasicVolumeTexture.h"

namespace {

// A pixel container over memory it does not own that keeps the memory's
// owner alive for as long as any image or filter output shares it.
class OwnedVoxelContainer : public itk::ImportImageContainer<itk::SizeValueType, float> {
public:
    ITK_DISALLOW_COPY_AND_MOVE(OwnedVoxelContainer);
    using Self = OwnedVoxelContainer;
    using Superclass = itk::ImportImageContainer<itk::SizeValueType, float>;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(OwnedVoxelContainer, ImportImageContainer);

    std::shared_ptr<const void> owner;

protected:
    OwnedVoxelContainer() = default;
    ~OwnedVoxelContainer() override = default;
};

// An image over the voxels, region from (0, 0, 0) with the volume's
// dimensions; nothing is copied.
BasicVolumeTexture::ItkImagePointer WrapVoxels(BasicVolumeTexture& volume, std::shared_ptr<const void> owner) {
    using Image = BasicVolumeTexture::ItkImage;
    Image::RegionType region;
    region.SetIndex({0, 0, 0});
    region.SetSize({static_cast<itk::SizeValueType>(volume.dimensions.x),
                    static_cast<itk::SizeValueType>(volume.dimensions.y),
                    static_cast<itk::SizeValueType>(volume.dimensions.z)});
    Image::Pointer image = Image::New();
    image->SetRegions(region);
    auto container = OwnedVoxelContainer::New();
    container->SetImportPointer(volume.voxels.data(), volume.voxels.size(), false);
    container->owner = std::move(owner);
    image->SetPixelContainer(container);
    return image;
}

}  // namespace

void BasicVolumeTexture::RescaleIntensity() {
    // The value range starts from the first voxel: an empty volume has none.
    if (voxels.empty()) return;
    using Rescale = itk::RescaleIntensityImageFilter<ItkImage, ItkImage>;
    auto rescale = Rescale::New();
    rescale->SetInput(WrapVoxels(*this, nullptr));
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
    ItkImagePointer image = WrapVoxels(*volume, volume);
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
