// Volumes from scalar ITK images. All ITK filter code of the conversions
// lives in this one translation unit.
#include <itkImage.h>
#include <itkMinimumMaximumImageFilter.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itkUnaryFunctorImageFilter.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

#include "volume/data/SeriesVolume.h"
#include "volume/data/SeriesVolumeGeometry.h"

namespace {

// The smallest and largest voxel, found on ITK's threads.
template <class ImagePointer>
auto ValueRange(const ImagePointer& image) {
    using Image = typename ImagePointer::ObjectType;
    auto range = itk::MinimumMaximumImageFilter<Image>::New();
    range->SetInput(image);
    range->Update();
    return std::make_pair(range->GetMinimum(), range->GetMaximum());
}

// The image's range [lo, hi] mapped onto [0, 1] as ITK's
// RescaleIntensityImageFilter maps it, factor and offset alike, from the
// range already found rather than a second pass over the voxels.
SeriesVolume::FloatImagePointer RescaleToFractions(SeriesVolume::FloatImagePointer image, float lo, float hi,
                                                   bool inPlace) {
    using Image = itk::Image<float, 3>;
    using Transform = itk::Functor::IntensityLinearTransform<float, float>;
    double scale = 0.0;
    if (itk::Math::NotAlmostEquals(lo, hi))
        scale = 1.0 / (static_cast<double>(hi) - static_cast<double>(lo));
    else if (itk::Math::NotAlmostEquals(hi, 0.0f))
        scale = 1.0 / static_cast<double>(hi);
    auto rescale = itk::UnaryFunctorImageFilter<Image, Image, Transform>::New();
    rescale->GetFunctor().SetMinimum(0.0f);
    rescale->GetFunctor().SetMaximum(1.0f);
    rescale->GetFunctor().SetFactor(scale);
    rescale->GetFunctor().SetOffset(-static_cast<double>(lo) * scale);
    rescale->SetInput(image);
    rescale->SetInPlace(inPlace);
    rescale->Update();
    return rescale->GetOutput();
}

// Values are divided in floats, not clamped: a negative signed value gives a
// negative fraction.
auto DivideBy(float divisor) {
    return [divisor](auto value) { return static_cast<float>(value) / divisor; };
}

}  // namespace

template <class ImagePointer, class Convert>
void SeriesVolume::FillFromItkImage(const ImagePointer& image, Convert convert) {
    SetGridFromImage(image);
    const auto& region = image->GetBufferedRegion();
    const auto* pixels = image->GetBufferPointer();
    const std::size_t count = region.GetNumberOfPixels();
    voxels.resize(count);
    float* out = voxels.data();
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) {
        if constexpr (std::is_same_v<Convert, std::identity>) {
            std::copy(pixels + begin, pixels + end, out + begin);
        } else {
            std::transform(pixels + begin, pixels + end, out + begin, convert);
        }
    });
}

bool SeriesVolume::FromUCharImage(const String& newName, UCharImagePointer image) {
    if (!image) return false;
    SetScalarSettings(0.0, 255.0, 256, 0.01f, 0.0f, 1.0f);
    FillFromItkImage(image, DivideBy(255.0f));
    FinishConversion(newName);
    return true;
}

template <class ImagePointer>
bool SeriesVolume::FromSixteenBitImage(const String& newName, const ImagePointer& image, std::int32_t largest) {
    if (!image) return false;
    const auto [lo, hi] = ValueRange(image);
    const auto fraction = DivideBy(static_cast<float>(largest));
    SetScalarSettings(0.0, largest, largest, fraction(lo), fraction(lo), fraction(hi));
    FillFromItkImage(image, fraction);
    FinishConversion(newName);
    return true;
}

bool SeriesVolume::FromShortImage(const String& newName, ShortImagePointer image) {
    // 32767 levels, not 32768: the negative half is not counted.
    return FromSixteenBitImage(newName, image, 32767);
}

bool SeriesVolume::FromUShortImage(const String& newName, UShortImagePointer image) {
    return FromSixteenBitImage(newName, image, 65535);
}

bool SeriesVolume::FromFloatImage(const String& newName, FloatImagePointer image, bool inPlace) {
    if (!image) return false;
    const auto [lo, hi] = ValueRange(image);
    const double range = std::abs(static_cast<double>(hi) - static_cast<double>(lo));
    // An image already in 0..1 with a usable range keeps its own values;
    // anything else becomes fractions of its range.
    if (lo < 0.0f || hi > 1.0f || range < 0.5) image = RescaleToFractions(image, lo, hi, inPlace);
    SetScalarSettings(lo, hi, LevelCountForRange(range), 0.01f, 0.0f, 1.0f);
    FillFromItkImage(image, std::identity());
    FinishConversion(newName);
    return true;
}
