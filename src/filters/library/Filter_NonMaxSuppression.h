#pragma once
// "Non-Maximal Suppression": a four-channel gradient volume's lengths kept
// only where they are strict maxima along the gradient, computed on the
// card into an R32F result named input name + " Non-Max Suppressed".
#include "filters/registry/FilterInterface.h"

class Filter_NonMaxSuppression : public FilterInterface {
public:
    static Filter_NonMaxSuppression* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_NonMaxSuppression();
};
