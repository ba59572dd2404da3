#pragma once
// "Gradient Vector Flow Snake": the displacements of points moved along a
// four-channel vector field on the card, into an RGBA32F result named input
// name + " Gradient Vector Flow Snake". A failed computation is logged and
// adds nothing.
#include "filters/registry/FilterInterface.h"

class Filter_Snake : public FilterInterface {
public:
    static Filter_Snake* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Snake();
};
