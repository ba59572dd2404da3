#pragma once
// "Histogram Equalization": a scalar volume's voxels mapped through its
// stretched cumulative histogram on the card, into an R32F result named
// input name + " (Histogram Equalized)".
#include "filters/registry/FilterInterface.h"

class Filter_HistogramEqualization : public FilterInterface {
public:
    static Filter_HistogramEqualization* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_HistogramEqualization();
};
