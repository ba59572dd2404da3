// ParallelFor: every index runs exactly once, the pieces really run at the
// same time, and a failing piece surfaces on the calling thread only after
// every helper has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/threads/ParallelFor.h"

namespace {

class ParallelForCount : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ParallelForCount, RunsEveryIndexExactlyOnce) {
    const std::size_t count = GetParam();
    std::vector<std::atomic<int>> runs(count);
    ParallelFor(count, [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, ParallelForCount, ::testing::Values(0, 1, 2, 7, 300, 5000),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Count" + std::to_string(info.param);
                         });

TEST(ParallelFor, UsesOneThreadPerProcessorAtMostAndNeverMoreThanThePieces) {
    EXPECT_EQ(ParallelThreadCount(0), 1u);
    EXPECT_EQ(ParallelThreadCount(1), 1u);
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(ParallelThreadCount(1000), processors);
    EXPECT_EQ(ParallelThreadCount(2), std::min<std::size_t>(2, processors));
}

// Two pieces that each wait for the other to have started: they finish only
// when they run at the same time.
TEST(ParallelFor, PiecesRunAtTheSameTime) {
    if (ParallelThreadCount(2) < 2) GTEST_SKIP() << "one processor";
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    std::set<std::thread::id> threads;
    bool metInTime = true;
    ParallelFor(2, [&](std::size_t) {
        std::unique_lock guard(lock);
        ++started;
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
        if (!changed.wait_for(guard, std::chrono::seconds(30), [&] { return started == 2; })) metInTime = false;
    });
    EXPECT_TRUE(metInTime);
    EXPECT_EQ(threads.size(), 2u);
}

// Piece 0 fails at once while the others take 2 ms each: the pieces not yet
// started are skipped, and none runs after the call has returned.
TEST(ParallelFor, RethrowsTheFirstFailureAfterEveryPieceHasStopped) {
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    EXPECT_THROW(ParallelFor(1000,
                             [&](std::size_t i) {
                                 if (i == 0) throw std::runtime_error("piece 0");
                                 ++running;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 --running;
                                 ++finished;
                             }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    const int afterReturn = finished.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(finished.load(), afterReturn);
    EXPECT_LT(afterReturn, 999);
}

}  // namespace
