#pragma once
// "Mask": the voxels of a volume kept where the "Mask Volume" (a scalar
// volume of the main set, truncated to a byte) is not 0, and 0 elsewhere;
// one-, three- and four-component inputs, named input name + " (Masked)".
// The mask is looked up before the input's components are examined. A
// mask of more than one component is refused; a mask on another grid is
// refused by ITK (shown as "Filter Error" by the run's boundary).
#include "filters/registry/FilterInterface.h"

class Filter_Mark : public FilterInterface {
public:
    static Filter_Mark* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Mark();
};
