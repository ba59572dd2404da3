// The automatic lower threshold of a scalar volume: the triangle method over
// a 128-bin histogram of its voxels separates the background peak from the
// tissue.
#include <itkImage.h>
#include <itkImageToHistogramFilter.h>
#include <itkTriangleThresholdCalculator.h>

#include <glm/vec2.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>

#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/ThresholdHistogram.h"

namespace {

constexpr unsigned ThresholdHistogramBins = 128;
// A lower threshold above the middle would hide most of any scan.
constexpr float HighestAutomaticThreshold = 0.5f;

using HistogramFilter = itk::Statistics::ImageToHistogramFilter<BasicVolumeTexture::ItkImage>;
using Histogram = HistogramFilter::HistogramType;
static_assert(std::is_same_v<Histogram, ThresholdHistogramType>);

// ITK's triangle calculator answers with the bin after the one it picks, and
// reads past the end of the histogram when the peak and the 1% and 99%
// quantiles all lie in the last bin (a volume of one value, or nearly so).
// Such a volume has no background to cut off anyway.
bool TriangleStaysInside(const Histogram& histogram) {
    const Histogram::SizeValueType bins = histogram.GetSize(0);
    if (bins < 2) return false;
    const auto last = static_cast<itk::IndexValueType>(bins - 1);
    itk::IndexValueType peak = 0;
    for (Histogram::SizeValueType j = 1; j < bins; ++j) {
        if (histogram.GetFrequency(j, 0) > histogram.GetFrequency(Histogram::SizeValueType(peak), 0))
            peak = itk::IndexValueType(j);
    }
    auto quantileBin = [&](double p) {
        Histogram::MeasurementVectorType value(1);
        value.Fill(histogram.Quantile(0, p));
        Histogram::IndexType index;
        histogram.GetIndex(value, index);
        return index[0];
    };
    return !(peak == last && quantileBin(0.01) == last && quantileBin(0.99) == last);
}

// ITK's histogram of the image's values, counted directly where it can be.
Histogram::ConstPointer ValueHistogram(const BasicVolumeTexture::ItkImagePointer& image) {
    Histogram::ConstPointer counted = CountThresholdHistogram(
        image->GetBufferPointer(), image->GetBufferedRegion().GetNumberOfPixels(), ThresholdHistogramBins);
    if (counted) return counted;
    auto histogramFilter = HistogramFilter::New();
    histogramFilter->SetInput(image);
    HistogramFilter::HistogramSizeType size(1);
    size[0] = ThresholdHistogramBins;
    histogramFilter->SetHistogramSize(size);
    histogramFilter->SetAutoMinimumMaximum(true);
    histogramFilter->Update();
    return histogramFilter->GetOutput();
}

// The triangle threshold of the image's values; empty where it is not defined.
std::optional<float> TriangleThreshold(const BasicVolumeTexture::ItkImagePointer& image) {
    const Histogram::ConstPointer histogram = ValueHistogram(image);
    if (!TriangleStaysInside(*histogram)) return std::nullopt;
    using Calculator = itk::TriangleThresholdCalculator<Histogram, float>;
    auto calculator = Calculator::New();
    calculator->SetInput(histogram);
    calculator->Update();
    return calculator->GetThreshold();
}

}  // namespace

void BasicVolumeTexture::SelectLowerThreshold() {
    // This runs inside the per-frame upload: a failure here must not stop
    // the upload, so the volume keeps its threshold and is still uploaded.
    // A volume not owned by a shared pointer cannot lend ITK its voxels
    // (std::bad_weak_ptr); ITK throws its own exceptions for odd images.
    std::optional<float> threshold;
    try {
        const ItkImagePointer image = ToItkImage(shared_from_this());
        if (!image) return;
        threshold = TriangleThreshold(image);
    } catch (const std::exception& error) {
        Log("Automatic threshold skipped for " + name + ": " + String(error.what()));
        return;
    }
    if (!threshold) {
        Log("Automatic threshold skipped for " + name + ": its values have no spread");
        return;
    }
    const float lower = std::clamp(*threshold, 0.0f, HighestAutomaticThreshold);
    lowerThreshold = lower;
    if (transferFunction.GetWindowMaximum() < lower) transferFunction.SetWindowMaximum(1.0f);
    Log("Selected Threshold: " + FormatVec2(glm::vec2(lower, upperThreshold.load()), "(%x, %y)"));
}
