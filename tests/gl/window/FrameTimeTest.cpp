// The averaged frame time on the program clock.
#include <gtest/gtest.h>

#include "foundation/time/Clock.h"
#include "gl/window/FrameTime.h"

namespace {

// Runs `frames` frames of `milliseconds` each; returns the last average.
double RunFrames(GL::FrameTimeHistory& history, ManualClock& clock, int frames, double milliseconds) {
    double average = 0;
    for (int i = 0; i < frames; ++i) {
        clock.Advance(milliseconds);
        average = history.Next();
    }
    return average;
}

}  // namespace

TEST(FrameTime, TheFirstCallIsAZeroSample) {
    ManualClock clock(5000.0);
    GL::FrameTimeHistory history;
    EXPECT_EQ(history.Average(), 0.0);
    EXPECT_EQ(history.Next(), 0.0);
    clock.Advance(20.0);
    EXPECT_DOUBLE_EQ(history.Next(), 0.010) << "mean of 0 and 0.020";
}

TEST(FrameTime, AveragesTheLastFiftyFrames) {
    ManualClock clock(0.0);
    GL::FrameTimeHistory history;
    history.Next();
    EXPECT_NEAR(RunFrames(history, clock, 60, 20.0), 0.020, 1e-12);
    // 25 slower frames: half of the history.
    EXPECT_NEAR(RunFrames(history, clock, 25, 40.0), 0.030, 1e-12);
    // After fifty more the old frames have all fallen out.
    EXPECT_NEAR(RunFrames(history, clock, 50, 40.0), 0.040, 1e-12);
}

TEST(FrameTime, AFrameASecondOffTheAverageIsLeftOut) {
    ManualClock clock(0.0);
    GL::FrameTimeHistory history;
    history.Next();
    const double steady = RunFrames(history, clock, 60, 1000.0 / 60.0);
    clock.Advance(1000.0 / 60.0 + 1500.0);  // one frame 1.5 s longer than usual
    EXPECT_DOUBLE_EQ(history.Next(), steady);
    // The frame after it is measured from its end, so it counts normally.
    EXPECT_NEAR(RunFrames(history, clock, 1, 1000.0 / 60.0), steady, 1e-12);
    // Just under a second off still counts.
    clock.Advance(1000.0 / 60.0 + 990.0);
    EXPECT_GT(history.Next(), steady);
}

TEST(FrameTime, ResetStartsOver) {
    ManualClock clock(0.0);
    GL::FrameTimeHistory history;
    history.Next();
    RunFrames(history, clock, 10, 30.0);
    history.Reset();
    clock.Advance(500.0);
    EXPECT_EQ(history.Next(), 0.0) << "the time before the reset is not a frame";
}
