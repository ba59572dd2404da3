#pragma once
// "Gradient Magnitude (Laplacian)": the Laplacian of a scalar volume, in
// the image spacing or in voxels ("Use Physical Space"; ITK's own flag is
// not enough, see Process); named input name + " (Gradient Magnitude,
// Laplacian)".
#include "filters/registry/FilterInterface.h"

class Filter_GradientMagnitudeLaplacian : public FilterInterface {
public:
    static Filter_GradientMagnitudeLaplacian* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GradientMagnitudeLaplacian();
};
