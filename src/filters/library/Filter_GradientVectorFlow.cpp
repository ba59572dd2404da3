/*
 * Builds a smoothed gradient field of a one-channel volume on the card by repeated diffusion
 * passes. Process first obtains the program on the main thread, then checks the input and passes a
 * lambda to RunGpuFilter, which supplies the RGBA32F result. A failed computation is logged by the
 * lambda and reported to the user by that helper.
 */
#include "filters/library/Filter_GradientVectorFlow.h"

#include <cstdint>

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/GradientVectorFlow.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "foundation/logging/Log.h"

Filter_GradientVectorFlow* Filter_GradientVectorFlow::CreateInstance() {
    static Filter_GradientVectorFlow* const instance = new Filter_GradientVectorFlow();
    return instance;
}

Filter_GradientVectorFlow::Filter_GradientVectorFlow() : FilterInterface("Gradient Vector Flow") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Number of Iterations",
                 "The number of iterations to use for the gradient vector flow (more takes longer, but is better)",
                 FilterParameter::Text, "1");
    AddParameter("Noise Estimate", "Helps the filter estimate the amount of noise in the image",
                 FilterParameter::Slider, "0.05", {"0.0", "1.0"});
    // Its passes run one a frame: the window answers during a long run.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GradientVectorFlow::Process(ParameterMap parameters) {
    const glComputeShader* program = nullptr;
    // Process runs on another thread, while creating a GL program needs the one that owns the
    // context. The lambda fills a local by reference, so the call has to finish before the program
    // is used below.
    OnFilterMainThread([&] { program = MakeGradientVectorFlowProgram(); });
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Text that is no number reads as 0, which the computation refuses like other counts below 1.
    const std::int64_t iterations = ParameterValue(parameters, "Number of Iterations").ToInt();
    // Used as the slider gives it, from 0 to 1. Larger values weigh smoothness more against the
    // original gradient.
    const float mu = ParameterValue(parameters, "Noise Estimate").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, "Unable to filter image of two or more components.");
        return;
    }
    RunGpuFilter(
        input, "Gradient Vector Flow", GL_RGBA32F,
        [&](const BasicVolumeTexture::Pointer& result) {
            // False is what makes the helper show the error message instead of adding the volume.
            if (ComputeGradientVectorFlow(program, input, result, iterations, mu)) return true;
            Log("Unable to calculate our GVF!!!");
            return false;
        },
        "Gradient Calculation Error", "Unable to calculate the gradient vector flow of this image.");
}
