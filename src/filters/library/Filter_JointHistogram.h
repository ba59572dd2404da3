#pragma once
// "Histogram (Joint Probability)": the joint histogram of two scalar volumes
// of the main or grid set, paired by their placements, shown in the
// program's histogram form. No volume is added.
#include "filters/registry/FilterInterface.h"

class Filter_JointHistogram : public FilterInterface {
public:
    static Filter_JointHistogram* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_JointHistogram();
};
