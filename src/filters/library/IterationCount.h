#pragma once
// "Number of Iterations" of the filters that repeat a step, as the count
// they run. ITK takes the count unsigned: -1 would reach it as 4294967295,
// a run that never ends while the frame waits for it. Counts below 0 run
// as 0, and the result is named after that count.
#include <algorithm>

#include "filters/registry/FilterInterface.h"

inline int IterationCount(const ParameterMap& parameters) {
    return std::max(0, ParameterValue(parameters, "Number of Iterations").ToInt());
}
