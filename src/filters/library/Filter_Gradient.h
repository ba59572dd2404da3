#pragma once
// "Gradient": a one-channel volume's gradient (x, y, z, length) by central
// differences or the 3 x 3 x 3 Sobel kernel, computed on the card into an
// RGBA32F result named input name + " Gradients".
#include "filters/registry/FilterInterface.h"

class Filter_Gradient : public FilterInterface {
public:
    static Filter_Gradient* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Gradient();
};
