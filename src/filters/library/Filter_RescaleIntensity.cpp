/*
 * Stretches or squeezes the values of a scalar volume so that its lowest and highest voxels land
 * on two typed limits. Process reads the limits, refuses inputs of several components, runs ITK's
 * rescaling filter and adds the output as a new volume placed like the input.
 */
#include "filters/library/Filter_RescaleIntensity.h"

#include <itkImage.h>
#include <itkRescaleIntensityImageFilter.h>

#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"

Filter_RescaleIntensity* Filter_RescaleIntensity::CreateInstance() {
    static Filter_RescaleIntensity* const instance = new Filter_RescaleIntensity();
    return instance;
}

Filter_RescaleIntensity::Filter_RescaleIntensity() : FilterInterface("Rescale Intensity") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Output Minimum", "Specifies the minimum for the thresholding operation", FilterParameter::Text,
                 "0.0");
    AddParameter("Output Maximum", "Specifies the maximum for the thresholding operation", FilterParameter::Text,
                 "1.0");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_RescaleIntensity::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // The limits are free text, and text that does not parse counts as 0.
    const float minimum = ParameterValue(parameters, "Output Minimum").ToFloat();
    const float maximum = ParameterValue(parameters, "Output Maximum").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    using Rescale = itk::RescaleIntensityImageFilter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>;
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    const auto rescale = Rescale::New();
    rescale->SetInput(image);
    // The input's own extremes are found by the filter. With limits 0 and 1, a volume spanning 10
    // to 60 has its voxel of 35 mapped to (35 - 10) / 50 = 0.5.
    rescale->SetOutputMinimum(minimum);
    rescale->SetOutputMaximum(maximum);
    // Has to precede Update, which runs the filter to its end.
    WatchFilterProgress(rescale, 0.0, 0.95);
    rescale->Update();
    // Each limit is written with six decimals, so the defaults give " (Threshold [0.000000to
    // 1.000000])".
    const String name = input->name + " (Threshold [" + String::Format("%f", double(minimum)) + "to  " +
                        String::Format("%f", double(maximum)) + "])";
    static_cast<void>(AddItkResult(*input, name, rescale->GetOutput()));
}
