/*
 * Thins a four-component gradient volume to its ridge voxels on the graphics card. Process gets
 * the kernel program, checks the input and hands RunGpuFilter a callback that fills the
 * single-channel result.
 */
#include "filters/library/Filter_NonMaxSuppression.h"

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/NonMaxSuppression.h"
#include "filters/registry/FilterRun.h"

Filter_NonMaxSuppression* Filter_NonMaxSuppression::CreateInstance() {
    static Filter_NonMaxSuppression* const instance = new Filter_NonMaxSuppression();
    return instance;
}

Filter_NonMaxSuppression::Filter_NonMaxSuppression() : FilterInterface("Non-Maximal Suppression") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_NonMaxSuppression::Process(ParameterMap parameters) {
    KernelVariants& program = MakeNonMaxSuppressionProgram();
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Exactly four components pass; a scalar volume has to be turned into a gradient volume first.
    if (FilterComponentCount(*input) != 4) {
        ShowFilterMessage(FilterMessages::DimensionCaption, "Unable to filter images of less than four components.");
        return;
    }
    // The callback captures the program and the input by reference, so it may be called only while
    // Process is still running.
    RunGpuFilter(
        input, "Non-Max Suppressed", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputeNonMaxSuppression(program, input, result); },
        "Non-Max Suppression Calculation Error", "Unable to calculate the Non-Max Suppression of this image.");
}
