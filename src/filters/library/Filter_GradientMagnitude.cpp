/*
 * Reduces a four-channel gradient volume to a single channel of gradient lengths on the card. It
 * is the second step after the "Gradient" filter, whose RGBA32F result has the layout expected
 * here. RunGpuFilter supplies the R32F result and the lambda fills it.
 */
#include "filters/library/Filter_GradientMagnitude.h"

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/GpuResult.h"
#include "filters/registry/FilterRun.h"

Filter_GradientMagnitude* Filter_GradientMagnitude::CreateInstance() {
    static Filter_GradientMagnitude* const instance = new Filter_GradientMagnitude();
    return instance;
}

Filter_GradientMagnitude::Filter_GradientMagnitude() : FilterInterface("Gradient Magnitude") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GradientMagnitude::Process(ParameterMap parameters) {
    // Requested ahead of the input lookup, so the program is asked for even on a run that is then
    // refused.
    static_cast<void>(MakeGradientMagnitudeProgram());
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // A plain scalar volume is turned away here: it has to go through "Gradient" first.
    if (FilterComponentCount(*input) != 4) {
        ShowFilterMessage(FilterMessages::DimensionCaption, "Unable to filter images of less than four component.");
        return;
    }
    RunGpuFilter(
        input, "Gradient Magnitude", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputeGradientMagnitude(input, result); },
        "Gradient Calculation Error", "Unable to calculate the gradient magnitude of this image.");
}
