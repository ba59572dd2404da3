/*
 * Turns the form's texts into a MeshFilterSettings and leaves the surface extraction to
 * RunMeshFilter. The constructor declares the parameters, and Process reads them back by the same
 * names, so a name has to change in both places.
 */
#include "filters/library/Filter_MeshExport.h"

#include "filters/library/MeshFilterRun.h"

namespace {

// The wall slider's value text is its handle position from 0 to 1 over a
// range of 0 to 25 mm.
constexpr double WallSliderMillimetres = 25.0;

}  // namespace

Filter_MeshExport* Filter_MeshExport::CreateInstance() {
    static Filter_MeshExport* const instance = new Filter_MeshExport();
    return instance;
}

Filter_MeshExport::Filter_MeshExport() : FilterInterface("Mesh Export for 3D Printing") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Isosurface Value", "Specifies the isosurface to extract into a model.", FilterParameter::Slider,
                 "0.1", {"0.0", "1.0"});
    AddParameter("Wall Thickness",
                 "Specifies the amount to erode the mesh to create an interior "
                 "surface (from 0mm to 25mm).",
                 FilterParameter::Slider, "6.0", {"0.0", "25.0"});
    AddParameter("Largest Component", "Extracts the largest connected component from the final mesh.",
                 FilterParameter::CheckBox, "1");
    AddParameter("Isosurface Color", "Specifies the color the resulting surface model should be.",
                 FilterParameter::Colour, "FF8000");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_MeshExport::Process(ParameterMap parameters) {
    MeshFilterSettings settings;
    settings.isoValue = ParameterValue(parameters, "Isosurface Value").ToFloat();
    // The text is the handle's fraction of the range, not a length: a handle at 0.24 gives 0.24 *
    // 25 = 6 mm, and one at 1 gives 25 mm.
    settings.wallMillimetres = ParameterValue(parameters, "Wall Thickness").ToFloat() * WallSliderMillimetres;
    // The check box arrives as text: "0" turns the reduction to one component off, any other
    // integer turns it on.
    settings.largestOnly = ParameterValue(parameters, "Largest Component").ToInt() != 0;
    // Passed on as hexadecimal text, such as the default "FF8000", with no parsing here.
    settings.colourHex = ParameterValue(parameters, "Isosurface Color");
    RunMeshFilter(parameters, settings);
}
