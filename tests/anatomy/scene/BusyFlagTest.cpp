// The busy mark that keeps a document's save and load apart: however many
// threads save and load at once, never two of them are inside, and each
// claim is given back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "anatomy/scene/BusyFlag.h"

TEST(BusyFlag, SavesAndLoadsOnManyThreadsAreNeverInsideTogether) {
    BusyFlag flag;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> held{0};
    constexpr int Threads = 8;
    constexpr int Rounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // Odd threads save and even ones load, so of the eight threads four of each kind
            // compete for the mark.
            const BusyFlag::Work work = t % 2 ? BusyFlag::Saving : BusyFlag::Loading;
            for (int i = 0; i < Rounds; ++i) {
                const BusyFlag::Claim claim(flag, work);
                if (!claim.Held()) continue;
                ++held;
                const int now = ++inside;
                int most = mostInside.load();
                // A failed exchange loads the present value into most, so the loop ends once this
                // count is stored or another thread has stored one at least as high.
                while (now > most && !mostInside.compare_exchange_weak(most, now)) {
                }
                EXPECT_EQ(flag.Current(), work);
                // Counted down while the claim is still held, as it is given back only at the end
                // of the round. The other way round, another thread could enter first and be
                // counted as a second one inside.
                --inside;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mostInside.load(), 1);
    // Refused claims skip every check above, so this shows that some rounds did get in.
    EXPECT_GT(held.load(), 0);
    EXPECT_EQ(flag.Current(), BusyFlag::None) << "every claim given back";
}

TEST(BusyFlag, AClaimWhileHeldIsRefusedAndFreeAgainAfterwards) {
    BusyFlag flag;
    {
        const BusyFlag::Claim save(flag, BusyFlag::Saving);
        ASSERT_TRUE(save.Held());
        const BusyFlag::Claim load(flag, BusyFlag::Loading);
        EXPECT_FALSE(load.Held());
        EXPECT_EQ(flag.Current(), BusyFlag::Saving) << "a refused claim gives back nothing";
    }
    // Can be held only because the end of the block destroyed the first save claim.
    const BusyFlag::Claim load(flag, BusyFlag::Loading);
    EXPECT_TRUE(load.Held());
}
