// The counting semaphore: every release is taken exactly once, a wait of 0
// never blocks, and a limited wait gives up with false.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "foundation/support/ThreadTestSupport.h"
#include "foundation/threads/Semaphore.h"

namespace {

// One row of the count test: the semaphore starts at `initial`, is released `releases` times and
// must then give exactly `takes` successful waits.
struct CountCase {
    int initial;
    int releases;
    int takes;  // successful Wait(0) calls expected before the first false
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter
// of a case.
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << "initial " << c.initial << ", releases " << c.releases;
}

class SemaphoreCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(SemaphoreCount, WaitZeroTakesEachCountOnceThenFailsAtOnce) {
    const CountCase c = GetParam();
    Semaphore semaphore(c.initial);
    for (int i = 0; i < c.releases; ++i) ASSERT_TRUE(semaphore.Release());
    for (int i = 0; i < c.takes; ++i) EXPECT_TRUE(semaphore.Wait(0)) << "take " << i;
    EXPECT_FALSE(semaphore.Wait(0));
    // Repeated to show that a failed wait does not hand back a count.
    EXPECT_FALSE(semaphore.Wait(0));
}

// Starting count and releases add up: 1 and 3 allow 4 takes. A negative start counts as 0, so -5
// with one release allows 1 take instead of leaving the count at -4.
INSTANTIATE_TEST_SUITE_P(Counts, SemaphoreCount,
                         ::testing::Values(CountCase{0, 0, 0}, CountCase{0, 1, 1},
                                           CountCase{2, 0, 2}, CountCase{1, 3, 4},
                                           CountCase{-5, 1, 1}));

TEST(Semaphore, LimitedWaitWithoutReleaseReturnsFalse) {
    Semaphore semaphore(0);
    // Nobody releases, so the wait can end only by its own limit of 20 ms.
    EXPECT_FALSE(semaphore.Wait(20));
}

TEST(Semaphore, ReleaseOnAnotherThreadEndsAnUnlimitedWait) {
    Semaphore semaphore(0);
    // Tells the test that the waiter is about to wait. The release may still come just before the
    // wait or during it; both must work, since the count is kept.
    Semaphore waiting(0);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        waiting.Release();
        taken = semaphore.Wait(-1);
    });
    ASSERT_TRUE(waiting.Wait(threadtest::kPatienceMilliseconds));
    EXPECT_TRUE(semaphore.Release());
    waiter.join();
    EXPECT_TRUE(taken);
    // The waiter used up the single release, so nothing may be left.
    EXPECT_FALSE(semaphore.Wait(0));
}

TEST(Semaphore, EveryReleaseFromManyThreadsIsTakenExactlyOnce) {
    constexpr int kProducers = 4;
    constexpr int kConsumers = 3;
    constexpr int kPerConsumer = 800;
    // 3 times 800 is 2400, which the 4 producers share as 600 each. The total must stay divisible
    // by the number of producers, or the consumers would wait for releases that never come.
    constexpr int kTotal = kConsumers * kPerConsumer;
    Semaphore semaphore(0);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPerConsumer; ++i) {
                // The limit turns a lost release into a total that is too low instead of a test
                // that hangs.
                if (semaphore.Wait(threadtest::kPatienceMilliseconds)) ++taken;
            }
        });
    }
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < kTotal / kProducers; ++i) semaphore.Release();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(taken.load(), kTotal);
    // A release that was counted twice would still be here to take.
    EXPECT_FALSE(semaphore.Wait(0));
}

// The common one-off hand-over: the waiter owns the semaphore and drops it as
// soon as its wait returns, while the releasing thread may still be inside
// Release.
TEST(Semaphore, MayBeDestroyedAsSoonAsTheWaitReturns) {
    // Whether the two threads overlap depends on scheduling, so the hand-over is repeated.
    for (int round = 0; round < 200; ++round) {
        auto handOver = std::make_unique<Semaphore>(0);
        std::thread releaser([semaphore = handOver.get()] { semaphore->Release(); });
        EXPECT_TRUE(handOver->Wait(threadtest::kPatienceMilliseconds));
        // Must come before the join: joining first would let Release finish and the overlap could
        // not occur.
        handOver.reset();
        releaser.join();
    }
}

TEST(Semaphore, ReleaseAtTheMaximumCountFailsAndKeepsTheCount) {
    Semaphore semaphore(Semaphore::kMaximumCount);
    EXPECT_FALSE(semaphore.Release());
    // One take makes room for exactly one release, which brings the count back to the maximum, so
    // the last release is refused again.
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release());
}

}  // namespace
