/*
 * Extracts an isosurface from a volume as a mesh. Process just translates the parameter texts into
 * settings, while RunMeshFilter finds the input, builds the mesh and attaches it.
 */
#include "filters/library/Filter_MarchingCubes.h"

#include "filters/library/MeshFilterRun.h"

Filter_MarchingCubes* Filter_MarchingCubes::CreateInstance() {
    static Filter_MarchingCubes* const instance = new Filter_MarchingCubes();
    return instance;
}

Filter_MarchingCubes::Filter_MarchingCubes() : FilterInterface("Isosurface (Marching Cubes)") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    AddParameter("Isosurface Value", "Specifies the isosurface to extract into a model.", FilterParameter::Slider,
                 "0.1", {"0.0", "1.0"});
    AddParameter("Largest Component", "Extracts the largest connected component from the final mesh.",
                 FilterParameter::CheckBox, "1");
    AddParameter("Isosurface Color", "Specifies the color the resulting surface model should be.",
                 FilterParameter::Colour, "FF8000");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_MarchingCubes::Process(ParameterMap parameters) {
    // Fields not assigned below keep the structure's own defaults.
    MeshFilterSettings settings;
    settings.isoValue = ParameterValue(parameters, "Isosurface Value").ToFloat();
    settings.largestOnly = ParameterValue(parameters, "Largest Component").ToInt() != 0;
    // Stays as hex text at this point, such as the default "FF8000".
    settings.colourHex = ParameterValue(parameters, "Isosurface Color");
    // The parameters go along with the settings because the input has not been looked up yet.
    RunMeshFilter(parameters, settings);
}
