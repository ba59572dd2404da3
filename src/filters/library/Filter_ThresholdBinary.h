#pragma once
// "Threshold (Binary)": every voxel of a scalar volume within [Threshold
// Minimum, Threshold Maximum] becomes the inside value, every other the
// outside value; named input name + " (Threshold [" + minimum + " to  " +
// maximum + ", " + outside + " and " + inside + "])". Its form opens like
// "Threshold"'s (the shared OnWidgetsCreated). A minimum above the maximum
// is refused by ITK's update (shown as "Filter Error").
#include "filters/library/Filter_Threshold.h"

class Filter_ThresholdBinary : public Filter_Threshold {
public:
    static Filter_ThresholdBinary* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_ThresholdBinary();
};
