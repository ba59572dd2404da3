// The hand-off mutex: re-entrant for its owner, exclusive between threads,
// and a thread that lets go and asks again at once lets a waiter in first.
#include <gtest/gtest.h>

#include <atomic>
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
