// Calls handed to the main thread: run at once there, as a render task from
// other threads, and never when the main thread does not take them in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/window/MainThreadCall.h"

namespace {

using namespace std::chrono_literals;

TEST(CallOnMainThread, RunsAtOnceOnTheMainThread) {
    ASSERT_TRUE(platform::IsMainThread());
    bool ran = false;
    EXPECT_TRUE(platform::CallOnMainThread("Test::Call", [&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST(CallOnMainThread, AnotherThreadWaitsForTheMainThreadToRunIt) {
    std::atomic<bool> finished{false}, ranOnMain{false}, result{false};
    std::thread other([&] {
        EXPECT_FALSE(platform::IsMainThread());
        result = platform::CallOnMainThread("Test::Call", [&] { ranOnMain = platform::IsMainThread(); });
        finished = true;
    });
    while (!finished) {
        RenderTaskQueue::RunAll();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnMain);
}

TEST(CallOnMainThread, ACallTheMainThreadDidNotTakeInTimeNeverRuns) {
    std::atomic<bool> ran{false};
    bool result = true;
    std::thread other([&] { result = platform::CallOnMainThread("Test::Late", [&] { ran = true; }, 50ms); });
    other.join();
    EXPECT_FALSE(result);
    // The main thread drains later: the abandoned call stays undone.
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(ran);
}

}  // namespace
