#pragma once
// "Hysteresis Thresholding": a one-channel edge-strength volume thresholded
// with hysteresis on the card into an R32F result named input name +
// " Hysteresis". A count that is below 1 or not a number is refused with
// the filter's error message: it would run no pass.
#include "filters/registry/FilterInterface.h"

class Filter_Hysteresis : public FilterInterface {
public:
    static Filter_Hysteresis* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Hysteresis();
};
