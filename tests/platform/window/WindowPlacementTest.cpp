// The main window's z-order and minimising: the calls reach the window
// system on the main thread, from whichever thread asked for them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "platform/window/GLWindow.h"
#include "platform/window/MainThreadCall.h"
#include "support/GLTestWindow.h"

namespace {

using platform::WindowPlacementCall;

// The SDL window of the test window: the one whose context is current.
SDL_Window* TestSdlWindow() {
    // This call must come first: it provides the window whose context SDL is then asked for. The
    // lookup also has to run on the thread where that context is current.
    testsupport::TestWindow();
    return SDL_GL_GetCurrentWindow();
}

// Recording is a process-wide switch and the window is shared, so both are put back after each
// test.
class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        platform::RecordWindowPlacementCalls(true);
        // Drops whatever an earlier test left in the record, so each test sees only its own calls.
        static_cast<void>(platform::TakeWindowPlacementCalls());
    }
    void TearDown() override {
        // A test may end with the window still on top, which would carry over into the next one.
        testsupport::TestWindow().SetAlwaysOnTop(false);
        platform::RecordWindowPlacementCalls(false);
    }
};

TEST_F(WindowPlacement, OnTopSetsAndClearsTheWindowsTopmostState) {
    platform::GLWindow& window = testsupport::TestWindow();
    SDL_Window* const sdl = TestSdlWindow();
    ASSERT_NE(sdl, nullptr);

    window.SetAlwaysOnTop(true);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    window.SetAlwaysOnTop(false);
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    EXPECT_EQ(platform::TakeWindowPlacementCalls(),
              (std::vector{WindowPlacementCall::AlwaysOnTop, WindowPlacementCall::NotOnTop}));
}

TEST_F(WindowPlacement, CallsFromAnotherThreadRunOnTheMainThread) {
    platform::GLWindow& window = testsupport::TestWindow();
    ASSERT_TRUE(platform::IsMainThread());
    std::atomic<bool> finished{false};
    // Both calls are made off the main thread; finished turns true only after the second has
    // returned.
    std::thread mouseThread([&] {
        window.SetAlwaysOnTop(true);
        window.Minimize();
        finished = true;
    });
    // Nothing reaches the window system before the main thread drains.
    while (RenderTaskQueue::WaitingCount() == 0 && !finished) std::this_thread::yield();
    // A task is waiting but has not been run, so the record must still be empty. This check has to
    // stay ahead of the first RunAll.
    EXPECT_TRUE(platform::TakeWindowPlacementCalls().empty());
    // One drain is not enough, since the second call may be queued after it. Joining before the
    // drain would leave nobody to run the tasks.
    while (!finished) {
        RenderTaskQueue::RunAll();
        std::this_thread::yield();
    }
    mouseThread.join();
    EXPECT_NE(SDL_GetWindowFlags(TestSdlWindow()) & SDL_WINDOW_ALWAYS_ON_TOP, 0u);
    // The record keeps the order in which the worker made the calls.
    EXPECT_EQ(platform::TakeWindowPlacementCalls(),
              (std::vector{WindowPlacementCall::AlwaysOnTop, WindowPlacementCall::Minimize}));
    // Undoes the minimising, as later tests use the same window.
    SDL_RestoreWindow(TestSdlWindow());
}

TEST_F(WindowPlacement, NothingIsRecordedWhileRecordingIsOff) {
    platform::RecordWindowPlacementCalls(false);
    testsupport::TestWindow().SetAlwaysOnTop(true);
    // Recording is switched on again before the record is read, which shows that the call made
    // meanwhile was not kept for later.
    platform::RecordWindowPlacementCalls(true);
    EXPECT_TRUE(platform::TakeWindowPlacementCalls().empty());
}

}  // namespace
