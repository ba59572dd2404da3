// CThread's exit codes and wait results over a thread's life. A thread that
// is let go of while its body runs cannot be joined, so those tests run in a
// child process of their own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/support/ThreadTestSupport.h"
#include "foundation/threads/CThread.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/process/ThreadId.h"

namespace {

using threadtest::InChildProcess;
using threadtest::kPatienceMilliseconds;

// A body the test steps through: it announces itself, then returns `result`
// when the test lets it go on, or when asked to stop if `untilStopped`.
class SteppedThread : public CThread {
public:
    explicit SteppedThread(std::uint32_t result, bool untilStopped = false)
        : result_(result), untilStopped_(untilStopped) {}

    std::uint32_t Run(std::uint64_t parameter) override {
        parameter_ = parameter;
        bodyThreadId_ = CurrentThreadId();
        entered_.Release();
        if (untilStopped_) {
            while (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            proceed_.Wait(-1);
        }
        stopSeen_ = StopRequested();
        left_.Release();
        return result_;
    }

    bool WaitUntilEntered() { return entered_.Wait(kPatienceMilliseconds); }
    void Proceed() { proceed_.Release(); }
    // The body has run its last statement that touches this object.
    bool WaitUntilLeft() { return left_.Wait(kPatienceMilliseconds); }

    std::atomic<std::uint64_t> parameter_{0};
    std::atomic<std::uint32_t> bodyThreadId_{0};
    std::atomic<bool> stopSeen_{false};

private:
    std::uint32_t result_;
    bool untilStopped_;
    Semaphore entered_{0};
    Semaphore proceed_{0};
    Semaphore left_{0};
};

TEST(CThread, ExitCodesAndWaitResultsOverALife) {
    SteppedThread thread(5);
    EXPECT_EQ(thread.GetExitCode(), 0u);
    EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);

    ASSERT_EQ(thread.Start(0x123456789ull), 0);
    ASSERT_TRUE(thread.WaitUntilEntered());
    EXPECT_EQ(thread.parameter_.load(), 0x123456789ull);
    EXPECT_EQ(thread.ThreadId(), thread.bodyThreadId_.load());
    EXPECT_NE(thread.ThreadId(), CurrentThreadId());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), CThread::kStillActive);
    EXPECT_EQ(thread.Wait(0), CThread::kWaitTimeout);
    EXPECT_EQ(thread.Wait(20), CThread::kWaitTimeout);

    thread.Proceed();
    EXPECT_EQ(thread.Wait(CThread::kInfinite), CThread::kWaitEnded);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetExitCode(), 5u);
    EXPECT_EQ(thread.Stop(false), 5u);
    EXPECT_FALSE(thread.stopSeen_);

    // Let go of: no thread to wait for, and the code stays as last read.
    EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);
    EXPECT_EQ(thread.GetExitCode(), 5u);
    EXPECT_EQ(thread.Stop(true), 5u);
}

TEST(CThread, StartAgainAfterTheBodyEndedRunsANewBody) {
    SteppedThread thread(7);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(thread.Start(round), 0);
        ASSERT_TRUE(thread.WaitUntilEntered());
        EXPECT_EQ(thread.parameter_.load(), std::uint64_t(round));
        EXPECT_EQ(thread.GetExitCode(), CThread::kStillActive) << "round " << round;
        thread.Proceed();
        EXPECT_EQ(thread.Wait(CThread::kInfinite), CThread::kWaitEnded);
        EXPECT_EQ(thread.GetExitCode(), 7u);
    }
}

TEST(CThread, DestroyingAnObjectWhoseBodyEndedEndsCleanly) {
    auto thread = std::make_unique<SteppedThread>(3);
    ASSERT_EQ(thread->Start(0), 0);
    thread->Proceed();
    ASSERT_EQ(thread->Wait(CThread::kInfinite), CThread::kWaitEnded);
    EXPECT_FALSE(thread->stopSeen_);
    thread.reset();
}

TEST(CThread, StopWithTerminateAsksARunningBodyToEndAndLetsGoOfIt) {
    InChildProcess([] {
        SteppedThread thread(9, true);
        ASSERT_EQ(thread.Start(0), 0);
        ASSERT_TRUE(thread.WaitUntilEntered());
        EXPECT_EQ(thread.Stop(true), CThread::kStillActive);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.Wait(CThread::kInfinite), CThread::kWaitFailed);
        ASSERT_TRUE(thread.WaitUntilLeft()) << "the body was not asked to stop";
        EXPECT_TRUE(thread.stopSeen_);
        // Without a thread the code is not refreshed: the body's 9 never shows.
        EXPECT_EQ(thread.GetExitCode(), CThread::kStillActive);
    });
}

TEST(CThread, StopWithoutTerminateLetsGoOfARunningBodyWithoutAskingIt) {
    InChildProcess([] {
        SteppedThread thread(9);
        ASSERT_EQ(thread.Start(0), 0);
        ASSERT_TRUE(thread.WaitUntilEntered());
        EXPECT_EQ(thread.Stop(false), CThread::kStillActive);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.Wait(0), CThread::kWaitFailed);
        thread.Proceed();
        ASSERT_TRUE(thread.WaitUntilLeft());
        EXPECT_FALSE(thread.stopSeen_);
        EXPECT_EQ(thread.GetExitCode(), CThread::kStillActive);
    });
}

TEST(CThread, FailedCreationHoldsNoThread) {
    if (!threadtest::kCanCapAddressSpace) GTEST_SKIP() << "no address-space cap in this build";
    InChildProcess([] {
        SteppedThread thread(1);
        ASSERT_TRUE(threadtest::LeaveNoRoomForAnotherThread());
        EXPECT_NE(thread.Start(0), 0);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.Wait(CThread::kInfinite), CThread::kWaitFailed);
        EXPECT_EQ(thread.GetExitCode(), 0xFFFFFFFFu);
        EXPECT_EQ(thread.Stop(true), 0xFFFFFFFFu);
    });
}

}  // namespace
