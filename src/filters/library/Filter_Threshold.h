#pragma once
// "Threshold": the voxels of a scalar volume outside [Threshold Minimum,
// Threshold Maximum] become the fill value, the others keep theirs; named
// input name + " (Threshold [" + minimum + " to  " + maximum + ", " + fill
// + "])". A minimum above the maximum is refused by ITK (shown as "Filter
// Error" by the run's boundary).
//
// Both threshold filters open their form with the range sliders at the
// chosen volume's display thresholds (OnWidgetsCreated), so the user starts
// from the range already on screen.
#include "filters/registry/FilterInterface.h"

class Filter_Threshold : public FilterInterface {
public:
    static Filter_Threshold* CreateInstance();
    void Process(ParameterMap parameters);

    // Runs on the mouse input thread inside FilterForm::SetFilter, with the
    // form lock held; takes the main set's lock for the lookup. The sliders
    // are set without a signal. Nothing without a main set, without the
    // three parameters or their widgets, or when the "Input" volume is not
    // in the main set.
    void OnWidgetsCreated() override;

protected:
    // For the binary filter, which shares the override: only the name.
    explicit Filter_Threshold(String displayName);

private:
    Filter_Threshold();
};
