/*
 * Computes the Laplacian of a one-channel volume with ITK, despite the "Gradient Magnitude" in its
 * name. Process converts the texture to an ITK image, runs the filter in physical or voxel units
 * and adds the output as a new volume. It drives the ITK filter itself because the spacing has to
 * be changed before the update and put back after it.
 */
#include "filters/library/Filter_GradientMagnitudeLaplacian.h"

#include <itkImage.h>
#include <itkLaplacianImageFilter.h>

#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"

namespace {

// This filter's own text: "image", singular.
const char* const MoreThanOneComponentImage = "Unable to filter image of more than one component.";

}  // namespace

Filter_GradientMagnitudeLaplacian* Filter_GradientMagnitudeLaplacian::CreateInstance() {
    static Filter_GradientMagnitudeLaplacian* const instance = new Filter_GradientMagnitudeLaplacian();
    return instance;
}

Filter_GradientMagnitudeLaplacian::Filter_GradientMagnitudeLaplacian()
    : FilterInterface("Gradient Magnitude (Laplacian)") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Use Physical Space",
                 "Use image spacing for gaussian calculations (checked) or voxel spacing (unchecked)",
                 FilterParameter::CheckBox, "1");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_GradientMagnitudeLaplacian::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const bool physicalSpace = ParameterValue(parameters, "Use Physical Space").ToInt() != 0;
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, MoreThanOneComponentImage);
        return;
    }
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    // ITK's Laplacian divides by the image spacing whatever its flag says;
    // in voxels it is given unit spacing, and the output gets the input's
    // spacing back so that the result sits where the input does.
    const BasicVolumeTexture::ItkImage::SpacingType spacing = image->GetSpacing();
    // Must follow the copy of the spacing above, or the real one would be lost. For voxels 0.5
    // long, a second difference of 1 along an axis counts as 1 / 0.25 = 4 in physical space and as
    // 1 with unit spacing.
    if (!physicalSpace) image->SetSpacing(1.0);
    using Laplacian = itk::LaplacianImageFilter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>;
    const auto laplacian = Laplacian::New();
    laplacian->SetInput(image);
    laplacian->SetUseImageSpacing(physicalSpace);
    // Attached before the update, since ITK reports progress while it runs. The last 0.05 is left
    // for adding the result.
    WatchFilterProgress(laplacian, 0.0, 0.95);
    // Runs the whole computation here and throws on an ITK error, so the lines below see a
    // finished output.
    laplacian->Update();
    const BasicVolumeTexture::ItkImagePointer output = laplacian->GetOutput();
    // In physical mode this writes back the value the output already has.
    output->SetSpacing(spacing);
    static_cast<void>(AddItkResult(*input, input->name + " (Gradient Magnitude, Laplacian)", output));
}
