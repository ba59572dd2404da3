/*
 * Labels the connected regions of a scalar volume with ITK and adds the labels as a new volume.
 * Process turns the input into an ITK image, runs the labelling to its end and builds a
 * SeriesVolume from the output, which then takes the input's placement.
 */
#include "filters/library/Filter_ConnectedComponent.h"

#include <itkConnectedComponentImageFilter.h>
#include <itkImage.h>

#include "filters/library/ItkProgress.h"
#include "filters/registry/FilterRun.h"
#include "volume/data/SeriesVolume.h"

Filter_ConnectedComponent* Filter_ConnectedComponent::CreateInstance() {
    static Filter_ConnectedComponent* const instance = new Filter_ConnectedComponent();
    return instance;
}

Filter_ConnectedComponent::Filter_ConnectedComponent() : FilterInterface("Connected Components") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Diagonal Connectivity", "Determines if we allow connectivity to be defined diagonally.",
                 FilterParameter::CheckBox, "0");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_ConnectedComponent::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // The check box arrives as text, and a number other than 0 switches it on.
    const bool diagonal = ParameterValue(parameters, "Diagonal Connectivity").ToInt() != 0;
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    const BasicVolumeTexture::ItkImagePointer image = BasicVolumeTexture::ToItkImage(input);
    if (!image) return;
    using Labels = itk::Image<unsigned short, 3>;
    const auto components = itk::ConnectedComponentImageFilter<BasicVolumeTexture::ItkImage, Labels>::New();
    components->SetInput(image);
    // Two voxels that touch only at a corner, such as (0, 0, 0) and (1, 1, 1), form one region
    // when this is true and two when it is false.
    components->SetFullyConnected(diagonal);
    // The labelling reports up to 0.95, which leaves the last part of the range for building the
    // result.
    WatchFilterProgress(components, 0.0, 0.95);
    components->Update();
    auto result = std::make_shared<SeriesVolume>("Imported Volume Objects");
    if (!result->FromUShortImage(UniqueResultName(input->name + " (Connected Component)"), components->GetOutput()))
        return;
    CopyPlacement(*input, *result);
    AddFilterResult(result);
}
