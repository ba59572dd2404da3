/*
 * Averages the time between successive samples over a sliding window, and separately holds one
 * clock reading per frame, so that code within a frame can share its start time.
 */
#include "gl/window/FrameTime.h"

#include <algorithm>
#include <cmath>

#include "foundation/time/Clock.h"
#include "gl/window/ThreadContract.h"

namespace GL {

FrameTimeHistory FrameTimes;

double FrameTimeHistory::Next() {
    CHECK_MAIN_THREAD();
    const double now = MonotonicMilliseconds();
    if (!started_) {
        started_ = true;
        lastMilliseconds_ = now;
    }
    const double dt = (now - lastMilliseconds_) / 1000.0;
    // Moved on even when the sample is rejected below, so a hitch is measured once and not added
    // to the next frame.
    lastMilliseconds_ = now;
    if (std::fabs(dt - average_) < 1.0) {
        // Copied from the back because the ranges overlap; the oldest sample drops off the end.
        std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
        history_[0] = dt;
        count_ = std::min(count_ + 1, Length);
        double sum = 0;
        for (int i = 0; i < count_; ++i) sum += history_[std::size_t(i)];
        average_ = sum / count_;
    }
    return average_;
}

void FrameTimeHistory::Reset() { *this = FrameTimeHistory(); }

double GetFrameTime() { return FrameTimes.Next(); }

namespace {
double frameStart = 0;
}  // namespace

void StampFrameClock() {
    CHECK_MAIN_THREAD();
    frameStart = MonotonicMilliseconds();
}

double FrameStartMilliseconds() {
    CHECK_MAIN_THREAD();
    return frameStart;
}

}  // namespace GL
