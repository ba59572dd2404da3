#pragma once
// The averaged frame time that drives the cameras' animation. One frame that
// is more than a second off the average (a hitch while a scan loads, a
// breakpoint) is left out, so one slow frame cannot fling a spinning view.
#include <array>

namespace GL {

class FrameTimeHistory {
public:
    static constexpr int Length = 50;

    // Seconds on the program clock since the previous call (0 on the first),
    // entered into the history unless it is a second or more off the
    // average; returns the new average (0 before any sample).
    double Next();
    double Average() const { return average_; }
    void Reset();

private:
    bool started_ = false;
    double lastMilliseconds_ = 0;
    std::array<double, Length> history_{};  // newest first
    int count_ = 0;
    double average_ = 0;
};

// The history of the main loop's frames; used on the main thread only.
extern FrameTimeHistory FrameTimes;

// The averaged frame time in seconds, taking one sample: call once per frame.
double GetFrameTime();

// Records the program clock at the start of a frame (the main loop, first
// thing in every frame); FrameStartMilliseconds reads it, 0 before the
// first frame. Main thread.
void StampFrameClock();
double FrameStartMilliseconds();

}  // namespace GL
