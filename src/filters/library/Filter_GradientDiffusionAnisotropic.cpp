/*
 * Smooths a volume while holding back at strong edges, using ITK's gradient anisotropic diffusion.
 * Process reads the three numbers once, then applies them through one generic lambda to either the
 * scalar or the vector filter, depending on the component count. Two-component volumes are refused
 * with a message.
 */
#include "filters/library/Filter_GradientDiffusionAnisotropic.h"

#include <itkGradientAnisotropicDiffusionImageFilter.h>
#include <itkVectorGradientAnisotropicDiffusionImageFilter.h>

#include "filters/library/ItkFilterSteps.h"
#include "filters/library/IterationCount.h"

Filter_GradientDiffusionAnisotropic* Filter_GradientDiffusionAnisotropic::CreateInstance() {
    static Filter_GradientDiffusionAnisotropic* const instance = new Filter_GradientDiffusionAnisotropic();
    return instance;
}

Filter_GradientDiffusionAnisotropic::Filter_GradientDiffusionAnisotropic()
    : FilterInterface("Gradient Diffusion (Anisotropic)") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Number of Iterations", "Number of times to run the kernel", FilterParameter::Text, "5");
    AddParameter("Conductance", "Specifies how much the gradient magnitude matters for the blurring",
                 FilterParameter::Text, "1");
    // The default follows the rule in the text: three dimensions give 1 / 2^3 = 0.125.
    AddParameter("Time Step", "How far to compute per iteration (usually 1 / 2^Dimensionality ) ",
                 FilterParameter::Text, "0.125");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GradientDiffusionAnisotropic::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // The count already raised to at least 0 goes into both the name and the filter, so an entry
    // of "-3" is named [0] and runs no pass.
    const int iterations = IterationCount(parameters);
    const float conductance = ParameterValue(parameters, "Conductance").ToFloat();
    const float timeStep = ParameterValue(parameters, "Time Step").ToFloat();
    const String name = input->name + " (Gradient Diffusion, Anisotropic [" + String(iterations) + "])";
    // Generic because the scalar and vector filters are different types that share these setters.
    const auto configure = [&](auto& diffusion) {
        diffusion.SetTimeStep(double(timeStep));
        // A smaller conductance makes diffusion stop at weaker edges, while a larger one lets it
        // smooth across stronger ones.
        diffusion.SetConductanceParameter(double(conductance));
        // The cast relies on the count being at least 0: a raw -1 would wrap to about four billion
        // passes.
        diffusion.SetNumberOfIterations(static_cast<unsigned>(iterations));
    };
    switch (FilterComponentCount(*input)) {
    case 1:
        FilterScalarVolume<itk::GradientAnisotropicDiffusionImageFilter>(input, name, configure);
        break;
    case 2:
        ShowFilterMessage(FilterMessages::DimensionCaption, TwoComponentsImageMessage);
        break;
    case 3:
        // The vector form measures one gradient over all channels, so an edge in one colour holds
        // back the smoothing of the others too and colours do not drift apart there.
        FilterColourVolume<3, itk::VectorGradientAnisotropicDiffusionImageFilter>(input, name, configure);
        break;
    case 4:
        FilterColourVolume<4, itk::VectorGradientAnisotropicDiffusionImageFilter>(input, name, configure);
        break;
    default:
        break;
    }
}
