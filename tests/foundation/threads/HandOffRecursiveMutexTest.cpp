// The hand-off mutex: re-entrant for its owner, exclusive between threads,
// and a thread that lets go and asks again at once lets a waiter in first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/threads/HandOffRecursiveMutex.h"

namespace {

bool TryLockElsewhere(HandOffRecursiveMutex& mutex) {
    bool taken = false;
    std::thread other([&] {
        taken = mutex.try_lock();
        if (taken) mutex.unlock();
    });
    other.join();
    return taken;
}

void WaitForWaiters(const HandOffRecursiveMutex& mutex, int count) {
    while (mutex.Waiting() < count) std::this_thread::yield();
}

TEST(HandOffRecursiveMutex, OwnerLocksAgainAndOthersWaitUntilTheLastUnlock) {
    HandOffRecursiveMutex mutex;
    mutex.lock();
    EXPECT_TRUE(mutex.try_lock());
    mutex.lock();
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.unlock();
    mutex.unlock();
    EXPECT_FALSE(TryLockElsewhere(mutex));
    mutex.unlock();
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

TEST(HandOffRecursiveMutex, ImmediateRelockLetsTheWaiterInFirst) {
    HandOffRecursiveMutex mutex;
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> waiterGotIn{false};
        mutex.lock();
        std::thread waiter([&] {
            std::lock_guard hold(mutex);
            waiterGotIn = true;
        });
        WaitForWaiters(mutex, 1);
        mutex.unlock();
        mutex.lock();
        EXPECT_TRUE(waiterGotIn) << "round " << round;
        mutex.unlock();
        waiter.join();
    }
}

// Each of the two threads takes the mutex again and again, as the drawing
// thread and the mouse input thread do; whenever one lets go while the other
// is counted as waiting, the other must get in before the first's next hold.
class TakingTurns {
public:
    explicit TakingTurns(HandOffRecursiveMutex& mutex) : mutex_(mutex) {}

    void Run(int rounds, std::chrono::microseconds hold, std::chrono::microseconds pause) {
        bool otherWasWaiting = false;
        int otherHoldsThen = 0;
        for (int round = 0; round < rounds; ++round) {
            {
                std::lock_guard holding(mutex_);
                if (otherWasWaiting && other->holds == otherHoldsThen) ++jumpedTheQueue;
                ++holds;
                std::this_thread::sleep_for(hold);
                otherWasWaiting = mutex_.Waiting() > 0;
                otherHoldsThen = other->holds;
            }
            std::this_thread::sleep_for(pause);
        }
    }

    TakingTurns* other = nullptr;
    std::atomic<int> holds{0};
    std::atomic<int> jumpedTheQueue{0};

private:
    HandOffRecursiveMutex& mutex_;
};

TEST(HandOffRecursiveMutex, TwoThreadsLockingInTurnNeverRelockAheadOfAWaiter) {
    HandOffRecursiveMutex mutex;
    TakingTurns drawing(mutex), input(mutex);
    drawing.other = &input;
    input.other = &drawing;
    using std::chrono::microseconds;
    // The drawing side holds long and comes back at once; the input side
    // holds briefly and comes back after a short pause.
    std::thread drawingThread([&] { drawing.Run(150, microseconds(300), microseconds(0)); });
    std::thread inputThread([&] { input.Run(300, microseconds(20), microseconds(100)); });
    drawingThread.join();
    inputThread.join();
    EXPECT_GT(drawing.holds, 0);
    EXPECT_GT(input.holds, 0);
    EXPECT_EQ(drawing.jumpedTheQueue, 0);
    EXPECT_EQ(input.jumpedTheQueue, 0);
}

TEST(HandOffRecursiveMutex, RelockWithoutWaitersDoesNotStepBack) {
    HandOffRecursiveMutex mutex;
    // Would spin forever if a release without waiters asked for a hand-off.
    for (int i = 0; i < 1000; ++i) {
        mutex.lock();
        mutex.unlock();
    }
    EXPECT_TRUE(TryLockElsewhere(mutex));
}

TEST(HandOffRecursiveMutex, GuardsACounterAcrossThreadsAndLocksWithAnotherMutex) {
    HandOffRecursiveMutex mutex;
    std::mutex other;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    std::lock_guard outer(mutex);
                    std::lock_guard inner(mutex);
                    ++counter;
                } else {
                    std::scoped_lock both(mutex, other);
                    ++counter;
                }
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 8000);
}

}  // namespace
