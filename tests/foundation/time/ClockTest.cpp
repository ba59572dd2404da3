// The program clock: wall time that keeps running while a thread sleeps, and
// the manual clock that tests drive it with.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/time/Clock.h"

TEST(Clock, RunsWhileTheThreadSleeps) {
    // CPU-time clocks stand still here; the program clock must not.
    const double before = MonotonicMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const double after = MonotonicMilliseconds();
    EXPECT_GE(after - before, 50.0);
}

TEST(Clock, NeverGoesBack) {
    double last = MonotonicMilliseconds();
    for (int i = 0; i < 10000; ++i) {
        const double now = MonotonicMilliseconds();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(Clock, AManualClockReplacesTheHostClockWhileItExists) {
    {
        ManualClock clock(1000.0);
        EXPECT_EQ(MonotonicMilliseconds(), 1000.0);
        clock.Advance(16.5);
        EXPECT_EQ(MonotonicMilliseconds(), 1016.5);
        clock.Set(5.0);
        EXPECT_EQ(MonotonicMilliseconds(), 5.0);
        {
            ManualClock inner(77.0);
            EXPECT_EQ(MonotonicMilliseconds(), 77.0);
        }
        EXPECT_EQ(MonotonicMilliseconds(), 5.0) << "the outer clock is back in force";
    }
    // The host clock again: it is far past a few milliseconds after boot.
    const double host = MonotonicMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(MonotonicMilliseconds(), host);
}

TEST(Clock, OtherThreadsSeeTheManualClock) {
    ManualClock clock(0.0);
    std::thread mover([&] {
        for (int i = 0; i < 1000; ++i) clock.Advance(1.0);
    });
    for (int i = 0; i < 1000; ++i) clock.Advance(1.0);
    mover.join();
    double seen = 0;
    std::thread reader([&] { seen = MonotonicMilliseconds(); });
    reader.join();
    EXPECT_EQ(seen, 2000.0);
}
