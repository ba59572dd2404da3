// CThread's exit codes and wait results over a thread's life, and the end of
// an object whose bodies still run: it asks them to end and waits for them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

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
        // Read before the test is told the body is done with this object.
        const std::uint32_t result = result_;
        left_.Release();
        return result;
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
}

TEST(CThread, StopWithoutTerminateLetsGoOfARunningBodyWithoutAskingIt) {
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

// What the test sees of the bodies; it outlives the thread objects.
struct BodyCounts {
    Semaphore entered{0};
    Semaphore proceed{0};
    std::atomic<int> returned{0};
};

// A body that goes on until the test lets it, then keeps reading its object
// for a while before it returns. Once the subclass's destructor has run only
// the base is left, so the body reaches its object through the base alone
// and finds its counts through the start parameter. A sanitizer build
// reports any read after the object's memory was freed.
class LingeringThread : public CThread {
public:
    std::uint32_t Run(std::uint64_t parameter) override {
        const CThread& self = *this;
        BodyCounts& counts = *reinterpret_cast<BodyCounts*>(parameter);
        counts.entered.Release();
        counts.proceed.Wait(-1);
        const auto lingerUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        std::uint32_t reads = 0;
        while (std::chrono::steady_clock::now() < lingerUntil) reads += self.ThreadId() != 0;
        counts.returned.fetch_add(1);
        return reads;
    }
};

// How the running body stands when its object is destroyed.
enum class BodyAtDestruction { Held, LetGoByStop, LetGoByStopWithTerminate, ReplacedByAnotherStart };

struct DestructionCase {
    BodyAtDestruction state;
    int bodies;  // bodies started on the object
};

std::string CaseName(const DestructionCase& c) {
    switch (c.state) {
        case BodyAtDestruction::Held: return "Held";
        case BodyAtDestruction::LetGoByStop: return "LetGoByStop";
        case BodyAtDestruction::LetGoByStopWithTerminate: return "LetGoByStopWithTerminate";
        case BodyAtDestruction::ReplacedByAnotherStart: return "ReplacedByAnotherStart";
    }
    return "Unknown";
}

void PrintTo(const DestructionCase& c, std::ostream* out) { *out << CaseName(c); }

class CThreadDestruction : public testing::TestWithParam<DestructionCase> {};

TEST_P(CThreadDestruction, WaitsUntilEveryBodyRunningOnTheObjectHasReturned) {
    const DestructionCase& c = GetParam();
    BodyCounts counts;
    auto thread = std::make_unique<LingeringThread>();
    for (int body = 0; body < c.bodies; ++body) {
        ASSERT_EQ(thread->Start(reinterpret_cast<std::uint64_t>(&counts)), 0);
        ASSERT_TRUE(counts.entered.Wait(kPatienceMilliseconds));
    }
    if (c.state == BodyAtDestruction::LetGoByStop) {
        EXPECT_EQ(thread->Stop(false), CThread::kStillActive);
    } else if (c.state == BodyAtDestruction::LetGoByStopWithTerminate) {
        EXPECT_EQ(thread->Stop(true), CThread::kStillActive);
    }

    // The bodies go on only once the destruction has begun.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int body = 0; body < c.bodies; ++body) counts.proceed.Release();
    });
    thread.reset();
    EXPECT_EQ(counts.returned.load(), c.bodies) << "a body outlived its object";
    letGo.join();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CThreadDestruction,
    testing::Values(DestructionCase{BodyAtDestruction::Held, 1},
                    DestructionCase{BodyAtDestruction::LetGoByStop, 1},
                    DestructionCase{BodyAtDestruction::LetGoByStopWithTerminate, 1},
                    DestructionCase{BodyAtDestruction::ReplacedByAnotherStart, 2}),
    [](const testing::TestParamInfo<DestructionCase>& info) { return CaseName(info.param); });

// A body that fills a container of its object until it is asked to stop, and
// a while after: the container goes with the subclass, before the base
// destructor runs, so the subclass asks its body to stop and waits for it in
// its own destructor. The body touches the members after that destructor has
// begun; a sanitizer build reports any touch of a destroyed member.
class CollectingThread : public CThread {
public:
    explicit CollectingThread(BodyCounts& counts) : counts_(counts) {}
    ~CollectingThread() override { StopAndWait(); }

    std::uint32_t Run(std::uint64_t) override {
        counts_.entered.Release();
        while (!StopRequested()) Collect();
        for (int round = 0; round < 1000; ++round) Collect();
        counts_.returned.fetch_add(1);
        return 0;
    }

private:
    void Collect() {
        collected_.push_back(int(collected_.size()));
        if (collected_.size() > 4096) collected_.clear();
    }

    BodyCounts& counts_;
    std::vector<int> collected_;
};

TEST(CThread, SubclassThatStopsInItsOwnDestructorKeepsItsMembersUntilTheBodyReturned) {
    BodyCounts counts;
    auto thread = std::make_unique<CollectingThread>(counts);
    ASSERT_EQ(thread->Start(0), 0);
    ASSERT_TRUE(counts.entered.Wait(kPatienceMilliseconds));
    thread.reset();
    EXPECT_EQ(counts.returned.load(), 1);
}

}  // namespace
