#include "filters/library/Filter_Downsample.h"

#include "filters/kernels/Downsample.h"
#include "filters/kernels/GpuResult.h"
#include "filters/registry/FilterRun.h"

Filter_Downsample* Filter_Downsample::CreateInstance() {
    static Filter_Downsample* const instance = new Filter_Downsample();
    return instance;
}

Filter_Downsample::Filter_Downsample() : FilterInterface("Downsample") {
    AddParameter("Input", "Input image used for duplication", FilterParameter::Volume, "");
    BindAndRegister(this);
}

void Filter_Downsample::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", true);
    if (!input) return;
    static_cast<void>(MakeDownsamplerProgram());
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    const BasicVolumeTexture::Pointer result =
        MakeResizedGpuResult(input, "Downsampled", DownsampledSize(input->dimensions));
    if (!result || !ComputeDownsample(input, result)) {
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    // Copies the placement (transform and fixed matrix) only: the window
    // and thresholds the texture creation picked stay.
    AddGpuResult(input, result);
}
