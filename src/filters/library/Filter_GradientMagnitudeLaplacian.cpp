#include "filters/library/Filter_GradientMagnitudeLaplacian.h"

#include <itkLaplacianImageFilter.h>

#include "filters/library/ItkFilterSteps.h"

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
    FilterScalarVolume<itk::LaplacianImageFilter>(input, input->name + " (Gradient Magnitude, Laplacian)",
                                                  [&](auto& laplacian) { laplacian.SetUseImageSpacing(physicalSpace); });
}
