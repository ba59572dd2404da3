/*
 * Keeps the voxels of a volume where a second, scalar volume is nonzero and clears the rest.
 * Process resolves the input and then the mask, refuses a mask of several components, and picks a
 * shared scalar or colour step by the input's component count. That step creates the ITK masking
 * filter and gets its mask through a callback, which turns the float mask into bytes with
 * MaskBytes.
 */
#include "filters/library/Filter_Mark.h"

#include <itkMaskImageFilter.h>

#include "anatomy/scene/DataSynk.h"
#include "filters/library/ItkFilterSteps.h"
#include "volume/set/VolumeTexture.h"

namespace {

using MaskImage = itk::Image<unsigned char, 3>;

// The masking filter in the shape the shared colour and scalar steps take.
template <class Input, class Output>
using MaskBy = itk::MaskImageFilter<Input, MaskImage, Output>;

// The mask's float voxels truncated toward zero into bytes.
itk::SmartPointer<MaskImage> MaskBytes(const BasicVolumeTexture::Pointer& mask) {
    const BasicVolumeTexture::ItkImagePointer values = BasicVolumeTexture::ToItkImage(mask);
    if (!values) return nullptr;
    // A cast drops the fraction without rescaling: a mask voxel of 0.7 becomes 0 and blanks its
    // voxel, while 1.0 becomes 1 and keeps it.
    const auto cast = itk::CastImageFilter<BasicVolumeTexture::ItkImage, MaskImage>::New();
    cast->SetInput(values);
    cast->Update();
    return cast->GetOutput();
}

}  // namespace

Filter_Mark* Filter_Mark::CreateInstance() {
    static Filter_Mark* const instance = new Filter_Mark();
    return instance;
}

Filter_Mark::Filter_Mark() : FilterInterface("Mask") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Mask Volume", "Image used for the mask, white is carried through, black is transparent",
                 FilterParameter::Volume, "");
    runsOffMainThread = true;
    // Comes last, so that the object passed on already has its parameters and its run flag.
    BindAndRegister(this);
}

void Filter_Mark::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const std::shared_ptr<VolumeTexture> mainSet = CurrentVolumeTexture();
    // The lock gives a strong pointer, which keeps the mask alive for the rest of the run. No main
    // set and an unknown name both end in the same message.
    const BasicVolumeTexture::Pointer mask =
        mainSet ? mainSet->FindByName(ParameterValue(parameters, "Mask Volume")).lock() : nullptr;
    if (!mask) {
        ShowFilterMessage("Volume Selection Error", "Unable to select the mask chosen.");
        return;
    }
    // The scalar conversion of a colour mask would read its channels as
    // voxels of a larger grid: refused rather than masked with nonsense.
    if (FilterComponentCount(*mask) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    const String name = input->name + " (Masked)";
    // Generic because the scalar and colour steps use different filter types. The mask is
    // converted only when a step calls this, so a refused input costs no conversion.
    const auto withMask = [&mask](auto& filter) {
        const auto bytes = MaskBytes(mask);
        filter.SetMaskImage(bytes);
    };
    switch (FilterComponentCount(*input)) {
        case 1:
            FilterScalarVolume<MaskBy>(input, name, withMask);
            break;
        case 2:
            ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::TwoComponents);
            break;
        case 3:
            FilterColourVolume<3, MaskBy>(input, name, withMask);
            break;
        case 4:
            FilterColourVolume<4, MaskBy>(input, name, withMask);
            break;
        default:
            break;
    }
}
