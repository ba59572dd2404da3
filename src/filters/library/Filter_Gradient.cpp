/*
 * Computes the gradient of a one-channel volume on the card, by one of two kernels. Process
 * settles the method from the parameter text and passes a lambda to RunGpuFilter, which supplies
 * the result texture the lambda has to fill. The lambda's return value tells that helper whether
 * the computation worked.
 */
#include "filters/library/Filter_Gradient.h"

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/GpuResult.h"
#include "filters/registry/FilterRun.h"

namespace {
// These two texts are both the choices offered and the value Process compares with, so a change
// here reaches both places.
constexpr const char* CentralDifferences = "Central Differences";
constexpr const char* SobelKernel = "Sobel Kernel (3x3x3)";
}  // namespace

Filter_Gradient* Filter_Gradient::CreateInstance() {
    static Filter_Gradient* const instance = new Filter_Gradient();
    return instance;
}

Filter_Gradient::Filter_Gradient() : FilterInterface("Gradient") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Method", "Method for Gradient Calculation", FilterParameter::Choice, CentralDifferences,
                 {CentralDifferences, SobelKernel});
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_Gradient::Process(ParameterMap parameters) {
    // Shared by both methods and fetched before the input is looked up, so it is set up even on a
    // run that is then refused.
    GLSLGradient& gradient = GLSLGradient::Instance();
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // An exact text match: a value other than the Sobel text falls back to central differences.
    const bool sobel = ParameterValue(parameters, "Method") == SobelKernel;
    RunGpuFilter(
        input, "Gradients", GL_RGBA32F,
        [&](const BasicVolumeTexture::Pointer& result) {
            return sobel ? gradient.RunSobel(input, result) : gradient.RunCentralDifferences(input, result);
        },
        "Gradient Calculation Error", "Unable to calculate the gradient of this image.");
}
