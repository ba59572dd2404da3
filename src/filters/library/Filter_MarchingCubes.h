#pragma once
// "Isosurface (Marching Cubes)": the isosurface of a scalar volume (voxels
// outside its mask texture taken as 0) at "Isosurface Value", optionally
// only its largest piece, attached in "Isosurface Color" to the element
// "Marching Cubes [Isosurface=<value>]" of the volume's element group.
// A second run with the same value adds a second copy to that element.
#include "filters/registry/FilterInterface.h"

class Filter_MarchingCubes : public FilterInterface {
public:
    static Filter_MarchingCubes* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_MarchingCubes();
};
