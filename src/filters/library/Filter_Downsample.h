#pragma once
// "Downsample": a one-channel volume of the main set or, when not there, of
// the grid set, halved on the card along every axis that stays at least 8
// voxels long, into an R32F result named input name + " Downsampled" with
// the input's physical size. The result joins the main set with the input's
// transform and fixed matrix, not its window or thresholds. An input of
// more than one component is refused: the kernel averages one channel.
#include "filters/registry/FilterInterface.h"

class Filter_Downsample : public FilterInterface {
public:
    static Filter_Downsample* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Downsample();
};
