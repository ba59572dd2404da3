#pragma once
// Voxel memory seen as an ITK image without copying it. Include only from
// translation units that already use ITK images.
#include <itkImage.h>
#include <itkImportImageContainer.h>

#include <memory>

#include "volume/data/BasicVolumeTexture.h"

// A pixel container over memory it does not own that keeps the memory's
// owner alive for as long as any image or filter output shares it.
template <class Pixel>
class OwnedVoxelContainer : public itk::ImportImageContainer<itk::SizeValueType, Pixel> {
public:
    ITK_DISALLOW_COPY_AND_MOVE(OwnedVoxelContainer);
    using Self = OwnedVoxelContainer;
    using Superclass = itk::ImportImageContainer<itk::SizeValueType, Pixel>;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(OwnedVoxelContainer, ImportImageContainer);

    std::shared_ptr<const void> owner;

protected:
    OwnedVoxelContainer() = default;
    ~OwnedVoxelContainer() override = default;
};

// An image of Pixel over the volume's voxels, read as consecutive pixels of
// sizeof(Pixel) / sizeof(float) floats each; region from (0, 0, 0) with the
// volume's dimensions. The caller makes sure the voxel vector holds whole
// pixels for every voxel.
template <class Pixel>
typename itk::Image<Pixel, 3>::Pointer WrapVoxels(BasicVolumeTexture& volume, std::shared_ptr<const void> owner) {
    static_assert(sizeof(Pixel) % sizeof(float) == 0, "a pixel is a whole number of floats");
    using Image = itk::Image<Pixel, 3>;
    typename Image::RegionType region;
    region.SetIndex({0, 0, 0});
    region.SetSize({static_cast<itk::SizeValueType>(volume.dimensions.x),
                    static_cast<itk::SizeValueType>(volume.dimensions.y),
                    static_cast<itk::SizeValueType>(volume.dimensions.z)});
    typename Image::Pointer image = Image::New();
    image->SetRegions(region);
    auto container = OwnedVoxelContainer<Pixel>::New();
    constexpr std::size_t components = sizeof(Pixel) / sizeof(float);
    container->SetImportPointer(reinterpret_cast<Pixel*>(volume.voxels.data()), volume.voxels.size() / components,
                                false);
    container->owner = std::move(owner);
    image->SetPixelContainer(container);
    return image;
}
