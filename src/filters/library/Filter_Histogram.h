#pragma once
// "Histogram (Probability)": the histogram of a volume of the main or grid
// set, counted on the card, background bin dropped and each channel scaled
// to its highest bin, shown in the program's histogram form. No volume is
// added.
#include "filters/registry/FilterInterface.h"

class Filter_Histogram : public FilterInterface {
public:
    static Filter_Histogram* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Histogram();
};
