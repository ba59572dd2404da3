#pragma once
// The program's one clock for animations, timeouts and transitions: wall
// time that never jumps back, in milliseconds. C's clock() counts CPU time
// here, which stands still while a thread sleeps, so nothing may use it.
//
// Tests drive time with a ManualClock: while one exists, every reader of the
// clock sees its value instead of the host's.
#include <atomic>

// Milliseconds since an arbitrary fixed start, with a fraction: frame times
// at 60 or 90 frames per second are not whole milliseconds.
double MonotonicMilliseconds();

class ManualClock {
public:
    explicit ManualClock(double startMilliseconds = 0);
    // Gives the clock back to the one that was in force before.
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Set(double milliseconds);
    void Advance(double milliseconds);
    double Now() const;

private:
    // Read from any thread that asks the clock while a test moves it.
    std::atomic<double> now_;
    ManualClock* previous_;
};
