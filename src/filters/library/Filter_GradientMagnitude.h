#pragma once
// "Gradient Magnitude": the length channel of a four-channel gradient
// volume, computed on the card into an R32F result named input name +
// " Gradient Magnitude".
#include "filters/registry/FilterInterface.h"

class Filter_GradientMagnitude : public FilterInterface {
public:
    static Filter_GradientMagnitude* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GradientMagnitude();
};
