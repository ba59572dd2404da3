// Colour volumes from ITK colour and vector images, and back. All ITK code
// of the colour volumes lives in this one translation unit.
#include <GL/glew.h>
#include <itkImage.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>
#include <itkVector.h>

#include <algorithm>
#include <type_traits>

#include "foundation/logging/Log.h"
#include "volume/data/RGBVolume.h"
#include "volume/data/SeriesVolumeGeometry.h"
#include "volume/data/VoxelImageWrap.h"

// Moves colour voxels between ITK images and a volume's flat float array. On import, each From
// function passes its pixel format, value range, level count and lower threshold to
// FromColorImage, which records them, takes the grid from the image, fills the voxels in slices,
// and ends with the name, program and hash. On export, both ToItkImage functions go through
// ExportColorImage, which holds the volume's lock while it checks the voxel count, wraps the
// voxels as an image and writes the geometry.
struct RGBVolume::ColorFormat {
    std::uint32_t pixelFormat;
    std::uint32_t internalFormat;
    // Only recorded as the upper end of the data range; voxel scaling depends on the component
    // type instead.
    double maximum;
    std::int32_t levels;
    float lowerThreshold;
};

namespace {

template <class ImagePointer>
using PixelOf = typename ImagePointer::ObjectType::PixelType;

// The number of floats per voxel of an image's pixel type.
template <class Pixel>
constexpr std::size_t ComponentsOf() {
    // Images are read as a flat run of components, so padding would shift every later value. A
    // float RGB pixel must take exactly 3 * 4 = 12 bytes.
    static_assert(sizeof(Pixel) == Pixel::Length * sizeof(typename Pixel::ValueType), "components are packed");
    return Pixel::Length;
}

}  // namespace

template <class ImagePointer>
bool RGBVolume::FromColorImage(const String& newName, const ImagePointer& image, const ColorFormat& format) {
    if (!image) return false;
    using Pixel = PixelOf<ImagePointer>;
    using Component = typename Pixel::ValueType;
    constexpr std::size_t components = ComponentsOf<Pixel>();

    pixelType = GL_FLOAT;
    pixelFormat = format.pixelFormat;
    internalFormat = format.internalFormat;
    dataMinimum = 0.0;
    dataMaximum = format.maximum;
    levelCount = format.levels;
    lowerThreshold = format.lowerThreshold;
    upperThreshold = 1.0f;
    transferFunction.SetWindowMinimum(0.0f);
    transferFunction.SetWindowMaximum(1.0f);

    SetGridFromImage(image);
    // Counts components, not voxels: a 2 x 2 x 2 RGB image gives 24. A slice may start in
    // mid-pixel without harm, because each component is converted on its own.
    const std::size_t count = image->GetBufferedRegion().GetNumberOfPixels() * components;
    const auto* in = reinterpret_cast<const Component*>(image->GetBufferPointer());
    voxels.resize(count);
    float* out = voxels.data();
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) {
        if constexpr (std::is_same_v<Component, float>) {
            // Float components are neither scaled nor clamped: 1.7 stays 1.7, although the
            // recorded range ends at 1.
            std::copy(in + begin, in + end, out + begin);
        } else {
            // Byte components become fractions, 51 giving 0.2 and 255 giving 1.0, so the voxels
            // are floats even when the internal format is GL_RGB8.
            std::transform(in + begin, in + end, out + begin,
                           [](Component value) { return static_cast<float>(value) / 255.0f; });
        }
    });

    // The argument may be this volume's own name, which then needs no assignment. An empty name
    // stays empty here.
    if (&newName != &name) name = newName;
    SelectProgram(ColorProgram);
    GetHash();
    return true;
}

bool RGBVolume::FromVectorImage(const String& newName, VectorImagePointer image) {
    return FromColorImage(newName, image, {GL_RGB, GL_RGB32F, 1.0, 255, 0.01f});
}

bool RGBVolume::FromRGBAImage(const String& newName, RGBAImagePointer image) {
    return FromColorImage(newName, image, {GL_RGBA, GL_RGBA32F, 1.0, 255, 0.01f});
}

bool RGBVolume::FromRGBA8Image(const String& newName, RGBA8ImagePointer image) {
    return FromColorImage(newName, image, {GL_RGBA, GL_RGBA32F, 255.0, 256, 0.01f});
}

bool RGBVolume::FromRGBImage(const String& newName, RGBImagePointer image) {
    return FromColorImage(newName, image, {GL_RGB, GL_RGB32F, 1.0, 255, 0.01f});
}

bool RGBVolume::FromRGB8Image(const String& newName, RGB8ImagePointer image) {
    // The one 8-bit upload: the threshold sits one step of 256 above zero.
    return FromColorImage(newName, image, {GL_RGB, GL_RGB8, 255.0, 256, 1.0f / 256.0f});
}

namespace {

// The export of both pixel types; kind names the pixel type in the log.
template <class Pixel>
typename itk::Image<Pixel, 3>::Pointer ExportColorImage(const BasicVolumeTexture::Pointer& volume, const char* kind) {
    using Image = itk::Image<Pixel, 3>;
    if (!volume || volume->voxels.empty()) return nullptr;
    constexpr std::size_t components = ComponentsOf<Pixel>();
    std::lock_guard guard(volume->Lock());
    const glm::ivec3 d = volume->dimensions;
    // Widened before multiplying: 2048 x 2048 x 1024 is 2^32 voxels, more than a 32-bit product
    // holds. Any dimension of zero or less gives 0, which is refused below.
    const std::size_t voxelCount =
        d.x > 0 && d.y > 0 && d.z > 0 ? std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z) : 0;
    // Importing more pixels than the vector holds would let ITK read past it.
    if (voxelCount == 0 || volume->voxels.size() != voxelCount * components) {
        Log("Cannot export " + volume->name + " as " + kind + ": " + String(std::int64_t(volume->voxels.size())) +
            " values for " + String(std::int64_t(voxelCount)) + " voxels");
        return nullptr;
    }
    typename Image::Pointer image = WrapVoxels<Pixel>(*volume, volume);
    typename Image::SpacingType spacing;
    for (unsigned i = 0; i < 3; ++i) spacing[i] = volume->spacing[i];
    image->SetSpacing(spacing);
    const glm::dmat4 model = volume->GetModelMatrix();
    typename Image::DirectionType direction;
    typename Image::PointType origin;
    for (unsigned i = 0; i < 3; ++i) {
        // glm indexes by column and ITK by row, so this transposes the upper-left block, mirroring
        // the transposition on import.
        for (unsigned j = 0; j < 3; ++j) direction[i][j] = model[i][j];
        origin[i] = model[3][i];
    }
    image->SetDirection(direction);
    image->SetOrigin(origin);
    return image;
}

}  // namespace

RGBVolume::RGBImagePointer RGBVolume::ToItkImageRGB(BasicVolumeTexture::Pointer volume) {
    // The volume must hold three values per voxel: with four, 10 voxels have 40 values instead of
    // 30 and the result is null.
    return ExportColorImage<itk::RGBPixel<float>>(volume, "RGB");
}

RGBVolume::RGBAImagePointer RGBVolume::ToItkImageRGBA(BasicVolumeTexture::Pointer volume) {
    return ExportColorImage<itk::RGBAPixel<float>>(volume, "RGBA");
}
