/*
 * Keeps weak edges just where they connect to strong ones, by repeated passes on the card. Values
 * above the upper threshold are the seeds, and values between the two thresholds join when a
 * seed's region reaches them. Process obtains the program on the main thread, reads the settings
 * and leaves the result texture and failure message to RunGpuFilter.
 */
#include "filters/library/Filter_Hysteresis.h"

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/Hysteresis.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"

Filter_Hysteresis* Filter_Hysteresis::CreateInstance() {
    static Filter_Hysteresis* const instance = new Filter_Hysteresis();
    return instance;
}

Filter_Hysteresis::Filter_Hysteresis() : FilterInterface("Hysteresis Thresholding") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    // By the measure in this text, a volume of 256 voxels a side has a diagonal of about 443,
    // which the default of 512 covers. One of 512 a side has about 887 and may need more.
    AddParameter("Number of Iterations",
                 "The number of iterations to use for the hysteresis thresholding (more takes longer, but is "
                 "better).  The diagonal length of the image is the maximum length it can possibly take",
                 FilterParameter::Text, "512");
    AddParameter("Lower Threshold", "Specifies the minimum value required for a pixel weight to count as an edge.",
                 FilterParameter::Slider, "0.25", {"0.0", "1.0"});
    AddParameter("Upper Threshold",
                 "Specifies the values for which edges are guaranteed to exist.  Weights heigher than this value "
                 "serve as seeds for the rest of the operations.",
                 FilterParameter::Slider, "0.75", {"0.0", "1.0"});
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_Hysteresis::Process(ParameterMap parameters) {
    const glComputeShader* program = nullptr;
    // Needs the thread with the GL context, and must have finished before the pointer is used in
    // the lambda below.
    OnFilterMainThread([&] { program = MakeHysteresisProgram(); });
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const int iterations = ParameterValue(parameters, "Number of Iterations").ToInt();
    const float lower = ParameterValue(parameters, "Lower Threshold").ToFloat();
    const float upper = ParameterValue(parameters, "Upper Threshold").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    RunGpuFilter(
        input, "Hysteresis", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) {
            // The upper threshold goes before the lower one, the reverse of the order they are
            // read in. Both are floats, so a swap would still compile.
            return ComputeHysteresis(program, input, result, iterations, upper, lower);
        },
        "Gradient Calculation Error", "Unable to calculate the hysteresis of this image.");
}
