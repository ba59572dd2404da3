// The automatic lower threshold of a scalar volume: the triangle method over
// a 128-bin histogram of its voxels separates the background peak from the
// tissue.
#include <itkImage.h>
#include <itkImageToHistogramFilter.h>
#include <itkTriangleThresholdCalculator.h>

#include <glm/vec2.hpp>

#include <algorithm>
#include <exception>

#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

constexpr unsigned ThresholdHistogramBins = 128;
// A lower threshold above the middle would hide most of any scan.
constexpr float HighestAutomaticThreshold = 0.5f;

float TriangleThreshold(const BasicVolumeTexture::ItkImagePointer& image) {
    using HistogramFilter = itk::Statistics::ImageToHistogramFilter<BasicVolumeTexture::ItkImage>;
    auto histogramFilter = HistogramFilter::New();
    histogramFilter->SetInput(image);
    HistogramFilter::HistogramSizeType size(1);
    size[0] = ThresholdHistogramBins;
    histogramFilter->SetHistogramSize(size);
    histogramFilter->SetAutoMinimumMaximum(true);
    histogramFilter->Update();
    using Calculator = itk::TriangleThresholdCalculator<HistogramFilter::HistogramType, float>;
    auto calculator = Calculator::New();
    calculator->SetInput(histogramFilter->GetOutput());
    calculator->Update();
    return calculator->GetThreshold();
}

}  // namespace

void BasicVolumeTexture::SelectLowerThreshold() {
    // This runs inside the per-frame upload: a failure here must not stop
    // the upload, so the volume keeps its threshold and is still uploaded.
    // A volume not owned by a shared pointer cannot lend ITK its voxels
    // (std::bad_weak_ptr); ITK throws its own exceptions for odd images.
    float threshold = 0.0f;
    try {
        const ItkImagePointer image = ToItkImage(shared_from_this());
        if (!image) return;
        threshold = TriangleThreshold(image);
    } catch (const std::exception& error) {
        Log("Automatic threshold skipped for " + name + ": " + String(error.what()));
        return;
    }
    const float lower = std::clamp(threshold, 0.0f, HighestAutomaticThreshold);
    lowerThreshold = lower;
    if (transferFunction.GetWindowMaximum() < lower) transferFunction.SetWindowMaximum(1.0f);
    Log("Selected Threshold: " + FormatVec2(glm::vec2(lower, upperThreshold.load()), "(%x, %y)"));
}
