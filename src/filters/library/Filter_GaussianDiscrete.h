#pragma once
// "Gaussian Blur (Discrete)": a scalar volume convolved with ITK's discrete
// Gaussian. "Variance" is a slider over 0..100 whose value text is its
// fraction 0..1: the filter takes the fraction x 100, the same on all three
// axes. Named input name + " (Gaussian, Discrete [" + the maximum kernel
// error + "])". A maximum error at either end of 0..1 is refused by ITK's
// update (shown as "Filter Error").
#include "filters/registry/FilterInterface.h"

class Filter_GaussianDiscrete : public FilterInterface {
public:
    static Filter_GaussianDiscrete* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GaussianDiscrete();
};
