// ProduceAheadInOrder: every piece is produced once and taken once, in index
// order on the calling thread; producing stays within the window; pieces are
// produced on several threads at once; a failure on either side surfaces on
// the calling thread after every helper has stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/ProduceAhead.h"

namespace {

struct Shape {
    std::size_t count;
    std::size_t window;
    std::size_t helpers;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const Shape& c, std::ostream* os) {
    *os << "count " << c.count << ", window " << c.window << ", helpers " << c.helpers;
}

std::string ShapeName(const ::testing::TestParamInfo<Shape>& info) {
    return "Count" + std::to_string(info.param.count) + "Window" + std::to_string(info.param.window) + "Helpers" +
           std::to_string(info.param.helpers);
}

class ProduceAheadShape : public ::testing::TestWithParam<Shape> {};

// Each slot holds the index produced into it; taking checks it is the one
// expected, that the slot was not overwritten early, and the order.
TEST_P(ProduceAheadShape, TakesEveryPieceOnceInOrderFromItsOwnSlot) {
    const Shape shape = GetParam();
    const std::size_t window = std::max<std::size_t>(1, shape.window);
    std::vector<std::size_t> slots(window, SIZE_MAX);
    std::vector<std::atomic<int>> produced(shape.count);
    std::atomic<std::size_t> takenSoFar{0};
    std::atomic<bool> producedOutsideWindow{false};
    std::vector<std::size_t> taken;
    const std::thread::id caller = std::this_thread::get_id();
    bool takenElsewhere = false;

    ProduceAheadInOrder(
        shape.count, shape.window, shape.helpers,
        [&](std::size_t i) {
            if (i >= takenSoFar.load() + window) producedOutsideWindow = true;
            ++produced[i];
            slots[i % window] = i;
        },
        [&](std::size_t i) {
            if (std::this_thread::get_id() != caller) takenElsewhere = true;
            taken.push_back(slots[i % window]);
            ++takenSoFar;
        });

    EXPECT_FALSE(producedOutsideWindow.load());
    EXPECT_FALSE(takenElsewhere);
    ASSERT_EQ(taken.size(), shape.count);
    for (std::size_t i = 0; i < shape.count; ++i) {
        EXPECT_EQ(taken[i], i) << "piece " << i;
        EXPECT_EQ(produced[i].load(), 1) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProduceAheadShape,
                         ::testing::Values(Shape{0, 4, 3}, Shape{1, 4, 3}, Shape{5, 1, 3}, Shape{300, 8, 0},
                                           Shape{300, 8, 3}, Shape{3000, 64, 7}, Shape{50, 0, 2}),
                         ShapeName);

// Pieces 0 and 1 each wait for the other to have started: they finish only
// when two threads produce at once.
TEST(ProduceAhead, ProducesOnSeveralThreadsAtOnce) {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    bool metInTime = true;
    ProduceAheadInOrder(
        2, 2, 1,
        [&](std::size_t) {
            std::unique_lock guard(lock);
            ++started;
            changed.notify_all();
            if (!changed.wait_for(guard, std::chrono::seconds(30), [&] { return started == 2; })) metInTime = false;
        },
        [](std::size_t) {});
    EXPECT_TRUE(metInTime);
}

// Taking piece 0 waits until pieces 1 and 2 were produced meanwhile: the
// helper goes on producing while the calling thread takes.
TEST(ProduceAhead, ProducesAheadWhileAPieceIsTaken) {
    std::mutex lock;
    std::condition_variable changed;
    std::size_t producedCount = 0;
    bool aheadInTime = true;
    ProduceAheadInOrder(
        3, 3, 1,
        [&](std::size_t) {
            std::lock_guard guard(lock);
            ++producedCount;
            changed.notify_all();
        },
        [&](std::size_t i) {
            if (i != 0) return;
            std::unique_lock guard(lock);
            if (!changed.wait_for(guard, std::chrono::seconds(30), [&] { return producedCount == 3; }))
                aheadInTime = false;
        });
    EXPECT_TRUE(aheadInTime);
}

// Producing only on helpers: every piece, of a long job or of one piece,
// is produced off the calling thread and still taken there in order.
TEST(ProduceAhead, ProducingOnlyOnHelpersLeavesTheCallingThreadToTake) {
    for (const std::size_t count : {std::size_t(1), std::size_t(200)}) {
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> producedOnCaller{false};
        std::vector<std::size_t> slots(2, SIZE_MAX);
        std::vector<std::size_t> taken;
        ProduceAheadInOrder(
            count, 2, 1,
            [&](std::size_t i) {
                if (std::this_thread::get_id() == caller) producedOnCaller = true;
                slots[i % 2] = i;
            },
            [&](std::size_t i) { taken.push_back(slots[i % 2]); }, ProducingAside::OnlyOnHelpers);
        EXPECT_FALSE(producedOnCaller.load()) << count << " pieces";
        ASSERT_EQ(taken.size(), count);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(taken[i], i);
    }
}

// Piece 10 fails while others take 1 ms each: the failure reaches the caller,
// no piece is produced after the call returned, and no piece at or after the
// failing one is taken.
TEST(ProduceAhead, RethrowsAProducingFailureAfterTheHelpersStopped) {
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    std::size_t takenCount = 0;
    EXPECT_THROW(ProduceAheadInOrder(
                     1000, 16, 3,
                     [&](std::size_t i) {
                         if (i == 10) throw std::runtime_error("piece 10");
                         ++running;
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         --running;
                         ++finished;
                     },
                     [&](std::size_t) { ++takenCount; }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    EXPECT_LE(takenCount, 10u);
    const int afterReturn = finished.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(finished.load(), afterReturn);
    EXPECT_LT(afterReturn, 999);
}

TEST(ProduceAhead, RethrowsATakingFailureAfterTheHelpersStopped) {
    std::atomic<int> running{0};
    std::atomic<int> finished{0};
    EXPECT_THROW(ProduceAheadInOrder(
                     1000, 16, 3,
                     [&](std::size_t) {
                         ++running;
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         --running;
                         ++finished;
                     },
                     [&](std::size_t i) {
                         if (i == 5) throw std::logic_error("taking 5");
                     }),
                 std::logic_error);
    EXPECT_EQ(running.load(), 0);
    // The window bounds what was produced beyond the failing piece.
    EXPECT_LE(finished.load(), 5 + 16);
}

}  // namespace
