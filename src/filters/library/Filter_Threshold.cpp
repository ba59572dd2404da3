/*
 * Replaces the voxels of a scalar volume that lie outside a chosen range with a fill value. When
 * the form opens, OnWidgetsCreated moves the range sliders to the selected volume's display
 * thresholds; Process later reads the slider values as text and runs ITK's threshold filter. The
 * binary filter derives from this class to reuse the slider setup, which finds its parameters by
 * name.
 */
#include "filters/library/Filter_Threshold.h"

#include <itkImage.h>
#include <itkThresholdImageFilter.h>

#include "anatomy/scene/DataSynk.h"
#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Slider.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Returns the first match, or null when there is none. The pointer leads into the caller's vector
// and is valid only while that vector is not changed.
const FilterParameter* FindParameter(const std::vector<FilterParameter>& parameters, const char* name) {
    for (const FilterParameter& parameter : parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

}  // namespace

Filter_Threshold* Filter_Threshold::CreateInstance() {
    static Filter_Threshold* const instance = new Filter_Threshold();
    return instance;
}

// Adds no parameters and registers nothing: the derived constructor has to do both, after this one
// has run.
Filter_Threshold::Filter_Threshold(String displayName) : FilterInterface(std::move(displayName)) {}

Filter_Threshold::Filter_Threshold() : FilterInterface("Threshold") {
    const std::vector<String> unitRange{"0.0", "1.0"};
    AddParameter("Input", "Input image used for thresholding", FilterParameter::Volume, "");
    AddParameter("Threshold Minimum", "Specifies the minimum for the thresholding operation", FilterParameter::Slider,
                 "0.1", unitRange);
    AddParameter("Threshold Maximum", "Specifies the maximum for the thresholding operation", FilterParameter::Slider,
                 "1.0", unitRange);
    AddParameter("Fill Value", "Specifies what value to fill the image with outside the threshold",
                 FilterParameter::Slider, "0.0", unitRange);
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_Threshold::OnWidgetsCreated() {
    const std::shared_ptr<VolumeTexture> mainSet = CurrentVolumeTexture();
    if (!mainSet) return;
    const FilterParameter* input = FindParameter(parameters, "Input");
    const FilterParameter* minimum = FindParameter(parameters, "Threshold Minimum");
    const FilterParameter* maximum = FindParameter(parameters, "Threshold Maximum");
    if (!input || !minimum || !maximum) return;
    // A missing widget or one of another kind gives null here, and the check below then leaves
    // both sliders as they were, so the range is never half set.
    const auto inputBox = std::dynamic_pointer_cast<DropDownBox>(input->widget);
    const auto minimumSlider = std::dynamic_pointer_cast<Slider>(minimum->widget);
    const auto maximumSlider = std::dynamic_pointer_cast<Slider>(maximum->widget);
    if (!inputBox || !minimumSlider || !maximumSlider) return;
    // Holding the strong pointer keeps the volume alive while its two thresholds are read.
    const std::shared_ptr<BasicVolumeTexture> volume = mainSet->FindByName(inputBox->GetSelectedValue()).lock();
    if (!volume) return;
    // The thresholds are atomics, each loaded on its own; the pair is not read as one step.
    minimumSlider->SetValue(volume->lowerThreshold.load());
    maximumSlider->SetValue(volume->upperThreshold.load());
}

void Filter_Threshold::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const float minimum = ParameterValue(parameters, "Threshold Minimum").ToFloat();
    const float maximum = ParameterValue(parameters, "Threshold Maximum").ToFloat();
    const float fill = ParameterValue(parameters, "Fill Value").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    using Threshold = itk::ThresholdImageFilter<BasicVolumeTexture::ItkImage>;
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    const auto threshold = Threshold::New();
    threshold->SetInput(image);
    // The limits themselves count as inside. With 0.1 to 1.0 and a fill of 0, a voxel of 0.05
    // becomes 0, while 0.1 and 0.6 keep their values.
    threshold->ThresholdOutside(minimum, maximum);
    threshold->SetOutsideValue(fill);
    WatchFilterProgress(threshold, 0.0, 0.95);
    threshold->Update();
    // The range and the fill value tell results of different settings apart: the defaults give "
    // (Threshold [0.100000 to  1.000000, 0.000000])".
    const String name = input->name + " (Threshold [" + String::Format("%f", double(minimum)) + " to  " +
                        String::Format("%f", double(maximum)) + ", " + String::Format("%f", double(fill)) + "])";
    static_cast<void>(AddItkResult(*input, name, threshold->GetOutput()));
}
