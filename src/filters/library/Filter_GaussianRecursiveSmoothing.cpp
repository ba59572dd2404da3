/*
 * Smooths scalar, RGB and RGBA volumes with ITK's recursive Gaussian. Process builds the name and
 * one configuring lambda from the same sigma, then picks the helper that matches the component
 * count. ITK approximates the kernel by recursion, so a larger sigma costs no more time per voxel.
 */
#include "filters/library/Filter_GaussianRecursiveSmoothing.h"

#include <itkSmoothingRecursiveGaussianImageFilter.h>

#include "filters/library/ItkFilterSteps.h"

Filter_GaussianRecursiveSmoothing* Filter_GaussianRecursiveSmoothing::CreateInstance() {
    static Filter_GaussianRecursiveSmoothing* const instance = new Filter_GaussianRecursiveSmoothing();
    return instance;
}

Filter_GaussianRecursiveSmoothing::Filter_GaussianRecursiveSmoothing()
    : FilterInterface("Gaussian Blur (Recursive Smoothing)") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Smoothing Sigma", "Real-world radius of smoothing kernel.", FilterParameter::Text, "1");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GaussianRecursiveSmoothing::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Cut to a whole number before use, so "0.8" becomes 0 and is refused by ITK.
    const int sigma = ParameterValue(parameters, "Smoothing Sigma").ToInt();
    const String name = input->name + " (Gaussian, Recursive Smoothing [" + String(sigma) + "])";
    // One sigma serves all axes and is measured in the image's spacing: with voxels 0.5 long, a
    // sigma of 1 spans two voxels.
    const auto configure = [&](auto& gaussian) { gaussian.SetSigma(double(sigma)); };
    // The pixel type is fixed at compile time, so each colour count needs its own instantiation.
    // Counts outside 1 to 4 leave without a result.
    switch (FilterComponentCount(*input)) {
    case 1:
        FilterScalarVolume<itk::SmoothingRecursiveGaussianImageFilter>(input, name, configure);
        break;
    case 2:
        ShowFilterMessage(FilterMessages::DimensionCaption, TwoComponentsImageMessage);
        break;
    case 3:
        FilterColourVolume<3, itk::SmoothingRecursiveGaussianImageFilter>(input, name, configure);
        break;
    case 4:
        FilterColourVolume<4, itk::SmoothingRecursiveGaussianImageFilter>(input, name, configure);
        break;
    default:
        break;
    }
}
