/*
 * Blurs a one-channel volume with ITK's discrete Gaussian on the processor. Process turns the
 * parameter texts into numbers, refuses colour input and hands a configuring lambda to
 * FilterScalarVolume, which applies it to the ITK filter. The result's name carries the kernel
 * error but not the variance, so two runs that differ in variance alone get the same name.
 */
#include "filters/library/Filter_GaussianDiscrete.h"

#include <itkDiscreteGaussianImageFilter.h>

#include "filters/library/ItkFilterSteps.h"

namespace {

// The "Variance" slider's range; its value text is the fraction within it.
constexpr double VarianceMaximum = 100.0;

}  // namespace

Filter_GaussianDiscrete* Filter_GaussianDiscrete::CreateInstance() {
    // Made on the first call and not deleted here, so the pointer given to the registry stays
    // valid.
    static Filter_GaussianDiscrete* const instance = new Filter_GaussianDiscrete();
    return instance;
}

Filter_GaussianDiscrete::Filter_GaussianDiscrete() : FilterInterface("Gaussian Blur (Discrete)") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Variance", "Specifies how much to smooth, larger is smoother", FilterParameter::Slider, "2.0",
                 {"0.0", "100.0"});
    AddParameter("Maximum Kernel Error", "Computes the maximum error so the kernel doesn't truncate improperly",
                 FilterParameter::Slider, "0.01", {"0.0", "1.0"});
    AddParameter("Use Physical Space",
                 "Use image spacing for gaussian calculations (checked) or voxel spacing (unchecked)",
                 FilterParameter::CheckBox, "1");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GaussianDiscrete::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // A slider text of "0.25" gives 0.25 x 100 = 25. The widening to double comes before the
    // product, as ITK takes its variance in double.
    const double variance = double(ParameterValue(parameters, "Variance").ToFloat()) * VarianceMaximum;
    const float maximumError = ParameterValue(parameters, "Maximum Kernel Error").ToFloat();
    const bool physicalSpace = ParameterValue(parameters, "Use Physical Space").ToInt() != 0;
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // The lambda takes auto& because the filter's full type depends on the image type, which is
    // settled inside the helper.
    FilterScalarVolume<itk::DiscreteGaussianImageFilter>(
        input, input->name + " (Gaussian, Discrete [" + String(maximumError) + "])", [&](auto& gaussian) {
            // Decides the unit of the variance: with image spacing on, 4 means a deviation of 2
            // physical units, and with it off, 2 voxels on each axis.
            gaussian.SetUseImageSpacing(physicalSpace);
            gaussian.SetMaximumError(double(maximumError));
            gaussian.SetVariance(variance);
        });
}
