#pragma once
// "Binomial Blur": a scalar volume blurred "Number of Iterations" times by
// ITK's binomial kernel (counts below 0 run as 0); named input name +
// " (Binomial Blur [" + the count run + "])".
#include "filters/registry/FilterInterface.h"

class Filter_BinomialBlur : public FilterInterface {
public:
    static Filter_BinomialBlur* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_BinomialBlur();
};
