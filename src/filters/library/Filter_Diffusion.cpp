/*
 * Offers diffusion on the graphics card as a filter with a choice of method, an iteration count
 * and two float settings. Process reads the parameters, accepts one-component volumes only and
 * hands RunGpuFilter a callback that clears the result and then calls GLSLDiffusion::Diffuse.
 */
#include "filters/library/Filter_Diffusion.h"

#include "filters/kernels/Diffusion.h"
#include "filters/kernels/GpuResult.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"
#include "gl/textures/TextureHandle.h"

Filter_Diffusion* Filter_Diffusion::CreateInstance() {
    static Filter_Diffusion* const instance = new Filter_Diffusion();
    return instance;
}

Filter_Diffusion::Filter_Diffusion() : FilterInterface("Diffusion (Isotropic and Anisotropic)") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    // The choices are made with DiffusionMethodName and turned back by DiffusionMethodFromName in
    // Process, so a method added to the list needs both functions to know it. The first entry,
    // Isotropic, is the default.
    std::vector<String> offered;
    for (DiffusionMethod method : {DiffusionMethod::Isotropic, DiffusionMethod::Exponential, DiffusionMethod::Quadratic,
                                   DiffusionMethod::Charbonnier, DiffusionMethod::TukeyBiweight})
        offered.push_back(DiffusionMethodName(method));
    AddParameter("Method", "Method for Diffusion Calculation", FilterParameter::Choice, offered.front(), offered);
    AddParameter("Number of Iterations",
                 "The number of iterations to use for the anisotropic diffusion (more takes longer, but is better)",
                 FilterParameter::Text, "5");
    AddParameter("Gradient Lambda",
                 "Helps the filter estimate the amount of noise in the image, ranges from 0.0 to 0.25",
                 FilterParameter::Text, "0.2");
    AddParameter("Conductance Parameter",
                 "Helps the filter estimate the amount of noise in the image, ranges from 0.0 to 1.0.  The higher "
                 "the value, the more it emphasizes wider edges.  [Anisotropic Only]",
                 FilterParameter::Text, "0.05");
    // Its passes run one a frame: the window answers during a long run.
    runsOffMainThread = true;
    BindAndRegister(this);
}

// The parameter names looked up here must match the constructor's strings letter for letter.
void Filter_Diffusion::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const DiffusionMethod method = DiffusionMethodFromName(ParameterValue(parameters, "Method"));
    const int iterations = ParameterValue(parameters, "Number of Iterations").ToInt();
    const float lambda = ParameterValue(parameters, "Gradient Lambda").ToFloat();
    const float kappa = ParameterValue(parameters, "Conductance Parameter").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // The one-channel R32F result fits the component check above. The callback's return value
    // tells the run whether the diffusion succeeded, and the last two strings are the caption and
    // text for a failure.
    RunGpuFilter(
        input, "(Anisotropic Diffusion)", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) {
            // Clearing the texture needs the render context, which is current on the main thread,
            // while this filter runs off it; the clear therefore goes there, ahead of the passes.
            OnFilterMainThread([&] {
                if (result->dataTexture) result->dataTexture->Clear();
            });
            return GLSLDiffusion::Diffuse(input, result, method, iterations, lambda, kappa);
        },
        "Diffusion Calculation Error", "Unable to calculate the Diffusion of this image.");
}
