// What asks the main loop for a frame: a one-shot request, a period of
// frames on the program clock, a frame at a time on it, and work in flight
// with its settling period.
#include "foundation/threads/FrameDemand.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/time/Clock.h"

namespace {

class FrameDemandTest : public ::testing::Test {
protected:
    void SetUp() override { FrameDemand::Reset(); }
    void TearDown() override { FrameDemand::Reset(); }
    ManualClock clock_{5000.0};
};

TEST_F(FrameDemandTest, NothingAskedGivesNoFrame) { EXPECT_FALSE(FrameDemand::Take(clock_.Now())); }

TEST_F(FrameDemandTest, ARequestGivesOneFrame) {
    std::thread([] { FrameDemand::Request(); }).join();
    EXPECT_TRUE(FrameDemand::Take(clock_.Now()));
    EXPECT_FALSE(FrameDemand::Take(clock_.Now())) << "taken by the first pass";
}

TEST_F(FrameDemandTest, APeriodGivesFramesUntilItsEnd) {
    FrameDemand::RequestFor(100.0);
    for (const double at : {0.0, 50.0, 99.0}) EXPECT_TRUE(FrameDemand::Take(clock_.Now() + at)) << at;
    EXPECT_FALSE(FrameDemand::Take(clock_.Now() + 100.0));
}

TEST_F(FrameDemandTest, AShorterPeriodNeverCutsALongerOne) {
    FrameDemand::RequestFor(300.0);
    FrameDemand::RequestFor(10.0);
    FrameDemand::Take(clock_.Now());
    EXPECT_TRUE(FrameDemand::Take(clock_.Now() + 200.0));
}

// A change due on the clock gets the one frame at its time, none while it
// is waited for; of two times asked the earlier comes first and the later
// still comes.
TEST_F(FrameDemandTest, ATimedRequestGivesOneFrameWhenItComesDue) {
    const double now = clock_.Now();
    FrameDemand::RequestAt(now + 300.0);
    FrameDemand::RequestAt(now + 100.0);
    EXPECT_FALSE(FrameDemand::Take(now));
    EXPECT_FALSE(FrameDemand::Take(now + 99.0));
    EXPECT_TRUE(FrameDemand::Take(now + 100.0));
    EXPECT_FALSE(FrameDemand::Take(now + 101.0)) << "taken by the pass it came due in";
    FrameDemand::RequestAt(now + 300.0);
    EXPECT_FALSE(FrameDemand::Take(now + 299.0));
    EXPECT_TRUE(FrameDemand::Take(now + 300.0));
    EXPECT_FALSE(FrameDemand::Take(now + 1000.0));
}

TEST_F(FrameDemandTest, WorkInFlightGivesFramesAndASettlingPeriodAfterIt) {
    auto working = std::make_unique<FrameDemand::Busy>();
    EXPECT_TRUE(FrameDemand::AnyBusy());
    clock_.Advance(60000.0);
    EXPECT_TRUE(FrameDemand::Take(clock_.Now())) << "however long it runs";
    EXPECT_TRUE(FrameDemand::Take(clock_.Now()));
    working.reset();
    EXPECT_FALSE(FrameDemand::AnyBusy());
    FrameDemand::Take(clock_.Now());
    EXPECT_TRUE(FrameDemand::Take(clock_.Now() + FrameDemand::kSettleMilliseconds - 1.0));
    EXPECT_FALSE(FrameDemand::Take(clock_.Now() + FrameDemand::kSettleMilliseconds));
}

}  // namespace
