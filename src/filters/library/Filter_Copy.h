#pragma once
// "Copy": a duplicate of a volume of the main or the grid set, added to the
// main set as input name + " (Copy)": the same voxels, format, placement,
// value range, thresholds and window. A volume whose values live only on
// the card is copied from its data texture.
#include "filters/registry/FilterInterface.h"

class Filter_Copy : public FilterInterface {
public:
    static Filter_Copy* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Copy();
};
