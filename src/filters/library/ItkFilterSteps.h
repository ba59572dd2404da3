#pragma once
// The ITK steps of the one-stage smoothing and edge filters. Included only
// by those filters' sources: it brings ITK's templates.
//
// The colour branch of the filters that also take three- and four-component
// volumes: the colour image cast to a vector image, the filter run on it,
// its output cast back to colour and filled into a new RGBVolume, placed
// like the input and added to the main set. Each stage is updated before
// the next is connected.
#include <itkCastImageFilter.h>
#include <itkCovariantVector.h>
#include <itkImage.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>

#include <memory>

#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"
#include "volume/data/RGBVolume.h"

// The message of these filters for a two-component volume ("image",
// singular, unlike the shared text).
constexpr const char* TwoComponentsImageMessage = "Unable to filter image of two components.";

template <unsigned Components>
struct ColourImages;

template <>
struct ColourImages<3> {
    using Colour = RGBVolume::RGBImage;
    using Vector = itk::Image<itk::CovariantVector<float, 3>, 3>;
    static RGBVolume::RGBImagePointer From(const BasicVolumeTexture::Pointer& volume) {
        return RGBVolume::ToItkImageRGB(volume);
    }
    static bool Fill(RGBVolume& result, const String& name, Colour* image) { return result.FromRGBImage(name, image); }
};

template <>
struct ColourImages<4> {
    using Colour = RGBVolume::RGBAImage;
    using Vector = itk::Image<itk::CovariantVector<float, 4>, 3>;
    static RGBVolume::RGBAImagePointer From(const BasicVolumeTexture::Pointer& volume) {
        return RGBVolume::ToItkImageRGBA(volume);
    }
    static bool Fill(RGBVolume& result, const String& name, Colour* image) {
        return result.FromRGBAImage(name, image);
    }
};

// configure(filter) makes the filter's settings. Nothing is added (and
// nothing shown) when the input has no colour image or the volume refuses
// the output.
template <unsigned Components, template <class, class> class Filter, class Configure>
void FilterColourVolume(const BasicVolumeTexture::Pointer& input, const String& resultName, Configure configure) {
    using Images = ColourImages<Components>;
    using Colour = typename Images::Colour;
    using Vector = typename Images::Vector;
    const auto colours = Images::From(input);
    if (!colours) return;
    const auto toVector = itk::CastImageFilter<Colour, Vector>::New();
    toVector->SetInput(colours);
    toVector->Update();
    const auto filter = Filter<Vector, Vector>::New();
    filter->SetInput(toVector->GetOutput());
    configure(*filter);
    WatchFilterProgress(filter, 0.0, 0.95);
    filter->Update();
    const auto toColour = itk::CastImageFilter<Vector, Colour>::New();
    toColour->SetInput(filter->GetOutput());
    toColour->Update();
    auto result = std::make_shared<RGBVolume>();
    if (!Images::Fill(*result, UniqueResultName(resultName), toColour->GetOutput())) return;
    CopyPlacement(*input, *result);
    AddFilterResult(result);
}

// The scalar branch: the input's float image through
// the filter into a new SeriesVolume (AddItkResult).
template <template <class, class> class Filter, class Configure>
void FilterScalarVolume(const BasicVolumeTexture::Pointer& input, const String& resultName, Configure configure) {
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    const auto filter = Filter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>::New();
    filter->SetInput(image);
    configure(*filter);
    WatchFilterProgress(filter, 0.0, 0.95);
    filter->Update();
    static_cast<void>(AddItkResult(*input, resultName, filter->GetOutput()));
}
