#pragma once
// "Normalize" (input name + " (Normalized)"):
//   1 component   ITK's statistical normalisation (zero mean, unit
//                 variance), stored rescaled to 0..1;
//   2 components  refused with "Unable to filter images of two components.";
//   3 components  the colour vectors divided by the magnitude of the colour
//                 field's spatial gradient (0 where that magnitude is 0),
//                 with "Add Alpha Channel" the magnitude as fourth component;
//   4 components  each (r, g, b, a) becomes (r, g, b, 1) / |(r, g, b, 1)|.
#include "filters/registry/FilterInterface.h"

class Filter_Normalize : public FilterInterface {
public:
    static Filter_Normalize* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_Normalize();
};
