#pragma once
// A volume of three or four float components per voxel, interleaved
// (r, g, b or r, g, b, a) in buffer order: colour and vector images, chiefly
// what the image filters produce. They export a colour volume to ITK, filter
// it and convert the result into a new colour volume.
//
// Colour values are fractions 0..1 already, so a colour volume always draws
// with the window 0..1 and with the "DTI 3D Volume" program, which reads all
// components of the data texture.
//
// Calling order as for every series volume: construct, exactly one
// conversion, then hand the volume to its set. Images are taken by value and
// released before a conversion returns.
#include <cstdint>
#include <memory>

#include "volume/data/SeriesVolume.h"

namespace itk {
template <typename TComponent>
class RGBPixel;
template <typename TComponent>
class RGBAPixel;
template <typename T, unsigned int NVectorDimension>
class Vector;
}  // namespace itk

class RGBVolume : public SeriesVolume {
public:
    using Pointer = std::shared_ptr<RGBVolume>;
    using VectorImage = itk::Image<itk::Vector<float, 3>, 3>;
    using RGBAImage = itk::Image<itk::RGBAPixel<float>, 3>;
    using RGBA8Image = itk::Image<itk::RGBAPixel<unsigned char>, 3>;
    using RGBImage = itk::Image<itk::RGBPixel<float>, 3>;
    using RGB8Image = itk::Image<itk::RGBPixel<unsigned char>, 3>;
    using VectorImagePointer = itk::SmartPointer<VectorImage>;
    using RGBAImagePointer = itk::SmartPointer<RGBAImage>;
    using RGBA8ImagePointer = itk::SmartPointer<RGBA8Image>;
    using RGBImagePointer = itk::SmartPointer<RGBImage>;
    using RGB8ImagePointer = itk::SmartPointer<RGB8Image>;

    // The entry of the volume program table colour volumes draw with.
    static constexpr std::int32_t ColorProgram = 2;

    RGBVolume();
    ~RGBVolume() override;

    // Each returns false, leaving the volume unchanged, for a null image.
    // Unlike the scalar conversions an empty name stays empty. The 8-bit
    // images record the value range 0..255 while their voxels hold the
    // components divided by 255.
    [[nodiscard]] virtual bool FromVectorImage(const String& name, VectorImagePointer image);
    [[nodiscard]] virtual bool FromRGBAImage(const String& name, RGBAImagePointer image);
    [[nodiscard]] virtual bool FromRGBA8Image(const String& name, RGBA8ImagePointer image);
    [[nodiscard]] virtual bool FromRGBImage(const String& name, RGBImagePointer image);
    [[nodiscard]] virtual bool FromRGB8Image(const String& name, RGB8ImagePointer image);

    // Selects the colour program whatever the index: the volume draws with
    // it and caches its uniform locations once the program table is loaded;
    // before that nothing changes (the texture creation applies the stored
    // program index again).
    virtual void SelectProgram(std::int32_t index);

    // Puts the window back to 0..1 (other code may have moved it since the
    // last draw), then draws the element group like any volume.
    void DrawObjects() override;

    // The voxels as an RGB or RGBA image sharing their memory, placed by
    // the model matrix: direction from its upper-left block, origin its
    // translation (not the source image's origin, as the scalar export
    // gives). The image keeps the volume alive for as long as it exists and
    // stays valid only while the voxel vector is not resized. Null for a
    // missing or empty volume, and (logged) for one whose voxel vector does
    // not hold exactly three resp. four floats per voxel.
    static RGBImagePointer ToItkImageRGB(BasicVolumeTexture::Pointer volume);
    static RGBAImagePointer ToItkImageRGBA(BasicVolumeTexture::Pointer volume);

private:
    struct ColorFormat;
    // Settings, geometry and voxels from the image, then name, program and
    // hash. Defined with the ITK conversions.
    template <class ImagePointer>
    [[nodiscard]] bool FromColorImage(const String& newName, const ImagePointer& image, const ColorFormat& format);
};
