#pragma once
// "Rescale Intensity": a scalar volume mapped linearly onto [Output
// Minimum, Output Maximum], named input name + " (Threshold [" + minimum +
// "to  " + maximum + "])". A minimum above the maximum is refused by ITK
// (shown as "Filter Error" by the run's boundary).
#include "filters/registry/FilterInterface.h"

class Filter_RescaleIntensity : public FilterInterface {
public:
    static Filter_RescaleIntensity* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_RescaleIntensity();
};
