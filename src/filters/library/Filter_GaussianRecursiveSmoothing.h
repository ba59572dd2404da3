#pragma once
// "Gaussian Blur (Recursive Smoothing)": a scalar, RGB or RGBA volume
// smoothed by ITK's recursive Gaussian with "Smoothing Sigma" read as a
// whole number ("2.5" gives 2); named input name + " (Gaussian, Recursive
// Smoothing [" + sigma + "])". A sigma of 0 or below is refused by ITK's
// update (shown as "Filter Error").
#include "filters/registry/FilterInterface.h"

class Filter_GaussianRecursiveSmoothing : public FilterInterface {
public:
    static Filter_GaussianRecursiveSmoothing* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GaussianRecursiveSmoothing();
};
