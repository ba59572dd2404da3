#pragma once
// "Gradient Vector Flow": the Sobel gradient field of a one-channel volume
// diffused on the card into an RGBA32F result named input name +
// " Gradient Vector Flow". A count below 1 or not a number, or a failed
// computation, is logged and refused with the gradient error message; no
// volume is added (a negative count would otherwise run about 2^64 passes).
#include "filters/registry/FilterInterface.h"

class Filter_GradientVectorFlow : public FilterInterface {
public:
    static Filter_GradientVectorFlow* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_GradientVectorFlow();
};
