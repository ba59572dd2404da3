/*
 * Normalizes a volume in one of three ways chosen by its component count, and adds the outcome as
 * a new volume. Scalars go through ITK's statistical filter, three-component colours through
 * NormalizeColourField, and four-component ones through an in-place pass over a fresh copy. Both
 * colour paths end in AddColourResult, while the scalar path uses AddItkResult.
 */
#include "filters/library/Filter_Normalize.h"

#include <itkCastImageFilter.h>
#include <itkImage.h>
#include <itkNormalizeImageFilter.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>

#include "filters/library/ItkProgress.h"
#include "filters/library/ColourNormalize.h"
#include "filters/registry/FilterRun.h"
#include "volume/data/RGBVolume.h"

namespace {

const char* const Suffix = " (Normalized)";

void NormalizeScalar(const BasicVolumeTexture::Pointer& input) {
    using Normalize = itk::NormalizeImageFilter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>;
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    const auto normalize = Normalize::New();
    normalize->SetInput(image);
    // Attached before Update, because Update does the whole computation and returns only when it
    // is finished.
    WatchFilterProgress(normalize, 0.0, 0.95);
    normalize->Update();
    static_cast<void>(AddItkResult(*input, input->name + Suffix, normalize->GetOutput()));
}

// The placement is copied before the volume is handed over, so it is never added without the
// input's placement.
void AddColourResult(const BasicVolumeTexture& input, const RGBVolume::Pointer& result) {
    CopyPlacement(input, *result);
    AddFilterResult(result);
}

// The field is computed with four components in either case; addAlpha only decides whether the
// fourth is stored or the image is first cast down to three.
void NormalizeColour(const BasicVolumeTexture::Pointer& input, bool addAlpha) {
    const RGBVolume::RGBImagePointer colours = RGBVolume::ToItkImageRGB(input);
    if (!colours) return;
    const RGBVolume::RGBAImagePointer normalized = NormalizeColourField(colours);
    auto result = std::make_shared<RGBVolume>();
    const String name = UniqueResultName(input->name + Suffix);
    bool filled = false;
    if (addAlpha) {
        filled = result->FromRGBAImage(name, normalized);
    } else {
        using ToRGB = itk::CastImageFilter<RGBVolume::RGBAImage, RGBVolume::RGBImage>;
        const auto cast = ToRGB::New();
        cast->SetInput(normalized);
        cast->Update();
        filled = result->FromRGBImage(name, cast->GetOutput());
    }
    // A volume that could not be filled is dropped here: the shared pointer frees it and nothing
    // is added.
    if (filled) AddColourResult(*input, result);
}

// The input's alpha plays no part in the result, since it counts as 1: (1, 1, 1, 0.3) is taken as
// (1, 1, 1, 1), whose length is 2, and becomes (0.5, 0.5, 0.5, 0.5).
void NormalizeColourAlpha(const BasicVolumeTexture::Pointer& input) {
    auto result = std::make_shared<RGBVolume>();
    if (!result->FromRGBAImage(UniqueResultName(input->name + Suffix), RGBVolume::ToItkImageRGBA(input))) return;
    // The new volume is no one else's yet: its voxels change in place.
    NormalizeHomogeneous(result->voxels);
    AddColourResult(*input, result);
}

}  // namespace

Filter_Normalize* Filter_Normalize::CreateInstance() {
    static Filter_Normalize* const instance = new Filter_Normalize();
    return instance;
}

Filter_Normalize::Filter_Normalize() : FilterInterface("Normalize") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Add Alpha Channel",
                 "If it's a color channel image, adds an alpha channel based on the norm of the data.",
                 FilterParameter::CheckBox, "1");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_Normalize::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Only the three-component case uses this; the other cases ignore the check box.
    const bool addAlpha = ParameterValue(parameters, "Add Alpha Channel").ToInt() != 0;
    switch (FilterComponentCount(*input)) {
    case 1:
        NormalizeScalar(input);
        break;
    case 2:
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::TwoComponents);
        break;
    case 3:
        NormalizeColour(input, addAlpha);
        break;
    case 4:
        NormalizeColourAlpha(input);
        break;
    // Any other component count ends the run without a message or a result.
    default:
        break;
    }
}
