/*
 * Turns a scalar volume into one of two values, depending on whether each voxel lies in a chosen
 * range. The slider setup on opening the form is inherited from Filter_Threshold, while the
 * parameters and Process are its own. Process reads four numbers, runs ITK's binary threshold
 * filter and adds the output under a name that lists them.
 */
#include "filters/library/Filter_ThresholdBinary.h"

#include <itkBinaryThresholdImageFilter.h>
#include <itkImage.h>

#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"

Filter_ThresholdBinary* Filter_ThresholdBinary::CreateInstance() {
    static Filter_ThresholdBinary* const instance = new Filter_ThresholdBinary();
    return instance;
}

// The base constructor only sets the name, so the parameters are added here. "Input", "Threshold
// Minimum" and "Threshold Maximum" must keep these exact names: the inherited OnWidgetsCreated
// looks them up and does nothing if one is missing.
Filter_ThresholdBinary::Filter_ThresholdBinary() : Filter_Threshold("Threshold (Binary)") {
    const std::vector<String> unitRange{"0.0", "1.0"};
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Threshold Minimum", "Specifies the minimum for the thresholding operation", FilterParameter::Slider,
                 "0.1", unitRange);
    AddParameter("Threshold Maximum", "Specifies the maximum for the thresholding operation", FilterParameter::Slider,
                 "1.0", unitRange);
    AddParameter("Outside Value", "Specifies what value to fill the image with outside the threshold",
                 FilterParameter::Slider, "0.0", unitRange);
    AddParameter("Inside Value", "Specifies what value to fill the image with inside the threshold",
                 FilterParameter::Slider, "1.0", unitRange);
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_ThresholdBinary::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const float minimum = ParameterValue(parameters, "Threshold Minimum").ToFloat();
    const float maximum = ParameterValue(parameters, "Threshold Maximum").ToFloat();
    const float outside = ParameterValue(parameters, "Outside Value").ToFloat();
    const float inside = ParameterValue(parameters, "Inside Value").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    using Threshold = itk::BinaryThresholdImageFilter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>;
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    const auto threshold = Threshold::New();
    threshold->SetInput(image);
    // Both limits belong to the range. With 0.1 to 1.0, inside 1 and outside 0, a voxel of 0.6
    // becomes 1 and one of 0.05 becomes 0. ITK compares the two limits only when the filter runs,
    // and throws if the lower one is above the upper.
    threshold->SetLowerThreshold(minimum);
    threshold->SetUpperThreshold(maximum);
    threshold->SetInsideValue(inside);
    threshold->SetOutsideValue(outside);
    WatchFilterProgress(threshold, 0.0, 0.95);
    threshold->Update();
    // The outside value comes before the inside one: the defaults give " (Threshold [0.100000 to
    // 1.000000, 0.000000 and 1.000000])".
    const String name = input->name + " (Threshold [" + String::Format("%f", double(minimum)) + " to  " +
                        String::Format("%f", double(maximum)) + ", " + String::Format("%f", double(outside)) +
                        " and " + String::Format("%f", double(inside)) + "])";
    static_cast<void>(AddItkResult(*input, name, threshold->GetOutput()));
}
