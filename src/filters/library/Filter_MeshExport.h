#pragma once
// "Mesh Export for 3D Printing": the isosurface of Filter_MarchingCubes as
// a hollow shell whose wall is "Wall Thickness" thick (its slider's 0 to 1
// scaled to 0 to 25 mm), attached to the element "Marching Cubes
// [Isosurface=<value>, Wall Thickness=<mm>]". No file is written.
#include "filters/registry/FilterInterface.h"

class Filter_MeshExport : public FilterInterface {
public:
    static Filter_MeshExport* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_MeshExport();
};
