// The thread contract checks: silent where the rule holds, stopping the
// program with the function's name where it is broken.
#include <gtest/gtest.h>

#include <thread>

#include "gl/view/LiveDrawSettings.h"
#include "gl/view/Viewport.h"
#include "gl/window/ThreadContract.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"

namespace {

// Runs the body on a thread of its own and waits for it.
template <class Body>
void OnOtherThread(Body body) {
    std::thread thread(body);
    thread.join();
}

class ThreadContract : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST_F(ThreadContract, TheThreadRunningMainIsTheMainThread) {
    EXPECT_TRUE(GL::IsMainThread());
    bool elsewhere = true;
    OnOtherThread([&] { elsewhere = GL::IsMainThread(); });
    EXPECT_FALSE(elsewhere);
}

TEST_F(ThreadContract, HeldRulesPassSilently) {
    testsupport::TestWindow();
    testing::internal::CaptureStderr();
    GL::RequireMainThread("Draw");
    GL::RequireCurrentContext("Upload");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ThreadContract, AnotherThreadStopsTheProgramNamingTheFunction) {
    EXPECT_DEATH(OnOtherThread([] { GL::RequireMainThread("Draw"); }),
                 "Thread contract broken: Draw must run on the main thread");
}

TEST_F(ThreadContract, NoCurrentContextStopsTheProgramNamingTheFunction) {
    EXPECT_DEATH(
        {
            platform::GLWindow::ReleaseCurrentContext();
            GL::RequireCurrentContext("Upload");
        },
        "Thread contract broken: Upload needs a current OpenGL context");
    // A thread of its own has no context even while the main thread has one.
    testsupport::TestWindow();
    EXPECT_DEATH(OnOtherThread([] { GL::RequireCurrentContext("Upload"); }), "Upload needs a current");
}

TEST_F(ThreadContract, DebugBuildsCheckTheFunctionsThatStateARule) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds compile the checks away";
#else
    testsupport::TestWindow();
    EXPECT_DEATH(OnOtherThread([] { CurrentSettings.Frame(); }), "Frame must run on the main thread");
    EXPECT_DEATH(OnOtherThread([] { GL::SetViewport(0, 0, 8, 8); }), "SetViewport must run on the main thread");
    EXPECT_DEATH(
        {
            platform::GLWindow::ReleaseCurrentContext();
            GL::SetViewport(0, 0, 8, 8);
        },
        "SetViewport needs a current OpenGL context");
    // Where the rules hold the same calls just work.
    GL::SetViewport(0, 0, 8, 8);
    CurrentSettings.BeginFrame();
    CurrentSettings.Frame();
#endif
}
