// The VR input thread of a set-up wrapper: it runs passes until the wrapper
// shuts down, and a shutdown waits for the pass in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/time/Clock.h"
#include "vr/input/Interaction3D.h"
#include "VRTestRuntime.h"

namespace {

// Waits up to ten seconds for the condition.
template <typename Condition>
bool WaitFor(Condition condition) {
    // The steady clock cannot be set back or forward, so a change of the system time neither
    // shortens nor extends the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

using VRInputThread = VRRuntimeFixture;

TEST_F(VRInputThread, RunsPassesWhileTheWrapperRuns) {
    // The handler runs on the wrapper's input thread while the test reads the counter, so it has
    // to be atomic.
    std::atomic<int> passes{0};
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const Interaction3D::HandlerId id =
        registry->AddStateHandler(0, [&](const vr::TrackedDevicePose_t* poses, const vr::VRControllerState001_t*) {
            // Only passes in which the headset, device 0, is tracked are counted, so the wait also
            // shows that the script's poses arrive.
            if (poses[0].eTrackingResult == vr::TrackingResult_Running_OK) ++passes;
            return false;
        });
    SetUpWrapper();
    EXPECT_TRUE(WaitFor([&] { return passes >= 3; }));
    const std::int32_t before = registry->LastPassTime;
    EXPECT_TRUE(WaitFor([&] { return registry->LastPassTime != before; })) << "every pass stamps its end";
    // The thread must have ended before the local counter goes out of scope, because the handler
    // holds a reference to it.
    wrapper->Shutdown();
    registry->Remove(id);
}

TEST_F(VRInputThread, ShutdownWaitsForTheHandlerInProgressAndNoHandlerRunsAfterwards) {
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const Interaction3D::HandlerId id =
        registry->AddStateHandler(0, [&](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) {
            ++calls;
            // The flag is cleared on every entry, and before entered is set. A Shutdown that
            // returned in the middle of a later call would thus still find it false.
            finished = false;
            entered = true;
            // The sleep keeps the handler busy long enough for Shutdown to be called while it
            // runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return false;
        });
    SteamVRWrapper& vr = SetUpWrapper();
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    vr.Shutdown();
    EXPECT_TRUE(finished) << "the pass in progress ended before Shutdown returned";
    const int callsAtShutdown = calls;
    // 100 ms is twice the handler's own time, so a thread that still ran would show up in the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, callsAtShutdown);
    EXPECT_EQ(vr.System, nullptr);
    registry->Remove(id);
}

TEST_F(VRInputThread, DestroyingAWrapperThatWasNotShutDownJoinsItsThread) {
    std::atomic<int> passes{0};
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    const Interaction3D::HandlerId id =
        registry->AddStateHandler(0, [&](const vr::TrackedDevicePose_t*, const vr::VRControllerState001_t*) {
            ++passes;
            return false;
        });
    SetUpWrapper();
    ASSERT_TRUE(WaitFor([&] { return passes > 0; }));
    // No Shutdown comes first, so the destructor has to stop and join the thread itself. The count
    // read next is then final, and TearDown skips the now empty pointer.
    wrapper.reset();
    const int afterDestruction = passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(passes, afterDestruction);
    registry->Remove(id);
}
