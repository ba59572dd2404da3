// Volumes from scalar ITK images. All ITK filter code of the conversions
// lives in this one translation unit.
#include <itkImage.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkRescaleIntensityImageFilter.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

#include "volume/data/SeriesVolume.h"
#include "volume/data/SeriesVolumeGeometry.h"

namespace {

template <class ImagePointer>
auto ValueRange(const ImagePointer& image) {
    using Image = typename ImagePointer::ObjectType;
    auto calculator = itk::MinimumMaximumImageCalculator<Image>::New();
    calculator->SetImage(image);
    calculator->Compute();
    return std::make_pair(calculator->GetMinimum(), calculator->GetMaximum());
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
    if (lo < 0.0f || hi > 1.0f || range < 0.5) {
        using Rescale = itk::RescaleIntensityImageFilter<itk::Image<float, 3>, itk::Image<float, 3>>;
        auto rescale = Rescale::New();
        rescale->SetInput(image);
        rescale->SetOutputMinimum(0.0f);
        rescale->SetOutputMaximum(1.0f);
        rescale->SetInPlace(inPlace);
        rescale->Update();
        FloatImagePointer output = rescale->GetOutput();
        image = output;
    }
    SetScalarSettings(lo, hi, LevelCountForRange(range), 0.01f, 0.0f, 1.0f);
    FillFromItkImage(image, std::identity());
    FinishConversion(newName);
    return true;
}
