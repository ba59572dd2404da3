#pragma once
// A one-dimensional histogram drawn as a white curve on black: the first
// channel of each four-channel bin, values in 0 to 1 from the bottom to the
// top of the control, bins spread evenly from the left edge.
//
// Threads: SetData runs on whichever thread hands over a histogram (the
// histogram form's callers, the mouse input thread among them), drawing on
// the main thread; the bins are guarded by the control's own lock.
#include <mutex>

#include "gl/drawing/Histogram.h"
#include "gui/controls/Control.h"

class HistogramControl : public Control {
public:
    HistogramControl(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~HistogramControl() override;

    void OnDraw() override;

    // Copies the bins; they replace the held ones as a whole.
    void SetData(const Histogram& bins);
    Histogram GetData() const;

private:
    mutable std::mutex dataLock_;
    Histogram bins_;
};
