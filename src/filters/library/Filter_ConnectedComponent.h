#pragma once
// "Connected Components": the connected non-zero regions of a scalar volume
// numbered 1, 2, ... (0 background), faces only or, with "Diagonal
// Connectivity", faces, edges and corners. The labels are stored as
// label / 65535 (FromUShortImage); named input name + " (Connected
// Component)". More than 65535 objects is refused by ITK (shown as
// "Filter Error" by the run's boundary).
#include "filters/registry/FilterInterface.h"

class Filter_ConnectedComponent : public FilterInterface {
public:
    static Filter_ConnectedComponent* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_ConnectedComponent();
};
