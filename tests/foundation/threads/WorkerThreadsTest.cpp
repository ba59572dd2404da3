// The OpenGL and background workers and RunAsync, with real threads. The
// workers never end, so each test runs in a child process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/support/ThreadTestSupport.h"
#include "foundation/time/BuildStamp.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/process/ThreadId.h"
#include "foundation/threads/WorkerThreads.h"

namespace {

using threadtest::InChildProcess;
using threadtest::kPatienceMilliseconds;
using threadtest::LogMessagesUpTo;

using threadtest::MessagesAfterLastTask;

// A stand-in for the window layer's contexts that remembers what the worker
// did with it.
struct FakeContext {
    // Zero stands for never made current. This and the flush count are atomic because the worker
    // writes them while the test reads them.
    std::atomic<std::uint32_t> madeCurrentOn{0};
    std::atomic<int> flushes{0};
    // One flag per thread, as a real OpenGL context is current on one thread at a time: it is true
    // only where the first hook has run.
    static thread_local bool current;

    // The hooks make the context current, tell whether it is current on the asking thread, and
    // count a flush. Two of them hold a pointer to this object, so it must outlive the worker's
    // use of it.
    GLWorkerContext Hooks() {
        return {[this] {
                    madeCurrentOn = CurrentThreadId();
                    current = true;
                    return true;
                },
                [] { return current; }, [this] { ++flushes; }};
    }
};
thread_local bool FakeContext::current = false;

TEST(BackgroundWorker, RunsTasksPostedBeforeItStartedAfterItsOpeningLinesInOrder) {
    InChildProcess([] {
        LogOpenForThread("View");
        // Filled on the worker alone and read by the test after `finished` was taken, so it needs
        // no lock.
        std::vector<std::string> ran;
        Semaphore finished(0);
        String path;
        PostBackgroundTask("Test::A", [&] { ran.push_back("A"); });
        PostBackgroundTask("Test::B", [&] {
            ran.push_back("B");
            // Queued behind C, which is waiting already.
            PostBackgroundTask("Test::FromB", [&] {
                ran.push_back("FromB");
                // Log paths belong to a thread, so the worker's path has to be asked for in a task
                // running on it.
                path = LogGetCurrentPath();
                finished.Release();
            });
        });
        PostBackgroundTask("Test::C", [&] { ran.push_back("C"); });
        StartBackgroundTaskThread();
        // The starting line appears in the log of the thread that starts the worker as well as in
        // the worker's own, which is checked below.
        EXPECT_EQ(threadtest::LogMessages(LogGetCurrentPath()).back(),
                  "Starting Background Regular Task");

        ASSERT_TRUE(finished.Wait(kPatienceMilliseconds));
        const std::vector<std::string> expected = {
            "Version: " + BuildStamp(),
            "Current Working Directory: " + WorkingDirectory,
            "Starting Background Regular Task",
            "Start: Test::A", "Stop: Test::A",
            "Start: Test::B", "Stop: Test::B",
            "Start: Test::C", "Stop: Test::C",
            "Start: Test::FromB", "Stop: Test::FromB"};
        // `finished` is released inside the body, before the worker writes the closing "Stop"
        // line, so that line and not the semaphore marks the end of the log to compare.
        EXPECT_EQ(LogMessagesUpTo(path, "Stop: Test::FromB"), expected);
        EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C", "FromB"}));
    });
}

TEST(BackgroundWorker, ThrowingTaskIsLoggedAsCrashedAndTheNextTaskRuns) {
    InChildProcess([] {
        StartBackgroundTaskThread();
        bool nextRan = false;
        PostBackgroundTask("Test::Throws", [] { throw std::runtime_error("broken"); });
        // An int is not a std::exception, so this checks that the worker survives a throw of any
        // type.
        PostBackgroundTask("Test::ThrowsInt", [] { throw 42; });
        PostBackgroundTask("Test::Next", [&] { nextRan = true; });
        // Runs a closing task, seen below as Test::Last, behind the others. Its lines in the log
        // show that Test::Next is over, so `nextRan` can be read.
        const std::vector<std::string> messages = MessagesAfterLastTask(PostBackgroundTask);
        const std::vector<std::string> tail = {
            "Starting Background Regular Task",
            "Start: Test::Throws", "Crashed: Test::Throws", "Stop: Test::Throws",
            "Start: Test::ThrowsInt", "Crashed: Test::ThrowsInt", "Stop: Test::ThrowsInt",
            "Start: Test::Next", "Stop: Test::Next",
            "Start: Test::Last", "Stop: Test::Last"};
        ASSERT_GE(messages.size(), tail.size());
        // Compares only the end of the log, since other lines may precede the starting line. The
        // size check above keeps the start of the range valid.
        EXPECT_EQ(std::vector<std::string>(messages.end() - tail.size(), messages.end()), tail);
        EXPECT_TRUE(nextRan);
    });
}

TEST(GLWorker, MakesTheContextCurrentBeforeTasksAndFlushesAfterEachTaskThatDidNotThrow) {
    InChildProcess([] {
        FakeContext context;
        std::atomic<std::uint32_t> firstTaskOn{0};
        // Queued before the worker exists, like the next two tasks, so the log shows that the
        // context is made current before even a task that was already waiting.
        PostGLTask("Test::First", [&] {
            firstTaskOn = CurrentThreadId();
            // The worker flushes only after the body.
            EXPECT_EQ(context.flushes.load(), 0);
        });
        PostGLTask("Test::Throws", [] { throw std::runtime_error("broken"); });
        // Starts at -1 so that a task that never ran cannot be mistaken for one that saw no flush.
        int flushesBeforeNext = -1;
        PostGLTask("Test::Next", [&] { flushesBeforeNext = context.flushes; });
        StartGLTaskThread(context.Hooks());

        // The context line follows the body of each task, even one that threw, where it comes
        // before the "Crashed" line.
        const std::vector<std::string> expected = {
            "Version: " + BuildStamp(),
            "Current Working Directory: " + WorkingDirectory,
            "Starting Background OpenGL Task",
            "OpenGL MakeCurrent: 1",
            "OpenGL Information: 1",
            "Start: Test::First", "OpenGL Information: 1", "Stop: Test::First",
            "Start: Test::Throws", "OpenGL Information: 1", "Crashed: Test::Throws",
            "Stop: Test::Throws",
            "Start: Test::Next", "OpenGL Information: 1", "Stop: Test::Next",
            "Start: Test::Last", "OpenGL Information: 1", "Stop: Test::Last"};
        EXPECT_EQ(MessagesAfterLastTask(PostGLTask), expected);
        EXPECT_NE(context.madeCurrentOn.load(), 0u);
        // A context is current on one thread only, so the tasks must run on the very thread that
        // called the hook.
        EXPECT_EQ(context.madeCurrentOn.load(), firstTaskOn.load());
        EXPECT_NE(firstTaskOn.load(), CurrentThreadId());
        // First flushed, Throws not.
        EXPECT_EQ(flushesBeforeNext, 1);
    });
}

TEST(GLWorker, ReportsNoContextWhenTheWindowLayerGaveNone) {
    InChildProcess([] {
        // Without hooks the worker still starts and runs its tasks; it reports 0 for the context
        // instead of calling an empty hook.
        StartGLTaskThread({});
        const std::vector<std::string> messages = MessagesAfterLastTask(PostGLTask);
        const std::vector<std::string> expected = {
            "Starting Background OpenGL Task", "OpenGL MakeCurrent: 0", "OpenGL Information: 0",
            "Start: Test::Last", "OpenGL Information: 0", "Stop: Test::Last"};
        ASSERT_GE(messages.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(messages.end() - expected.size(), messages.end()), expected);
    });
}

TEST(GLWorker, RunsTasksFromManyPostersInEachPostersOrder) {
    InChildProcess([] {
        // Started before the posters, so that posting and running overlap.
        StartGLTaskThread({});
        constexpr int kPosters = 4;
        constexpr int kPerPoster = 50;
        // The single worker fills all the lists; the posters only queue the tasks, so no lock is
        // needed.
        std::vector<std::vector<int>> ran(kPosters);
        std::vector<std::thread> posters;
        for (int p = 0; p < kPosters; ++p) {
            posters.emplace_back([&ran, p] {
                for (int i = 0; i < kPerPoster; ++i) {
                    PostGLTask("Test::Post", [&ran, p, i] { ran[p].push_back(i); });
                }
            });
        }
        for (std::thread& poster : posters) poster.join();
        // Called for its waiting, not its result: the closing task is queued behind all 200 posts,
        // so once it has run the lists are complete.
        MessagesAfterLastTask(PostGLTask);
        std::vector<int> inOrder(kPerPoster);
        for (int i = 0; i < kPerPoster; ++i) inOrder[i] = i;
        for (int p = 0; p < kPosters; ++p) EXPECT_EQ(ran[p], inOrder) << "poster " << p;
    });
}

TEST(RunAsync, LinesGoToTheFallbackLogAndAThrowingBodyEndsOnlyItsTask) {
    InChildProcess([] {
        LogOpenForThread("View");
        // The new thread opens no log of its own, so its lines are expected in the one opened
        // here.
        const String log = LogGetCurrentPath();
        std::atomic<std::uint32_t> ranOn{0};
        RunAsync("Folder::Scan", [&] {
            ranOn = CurrentThreadId();
            Log("scanning");
        });
        // Reading up to the "Stop" line also ensures that the body is over before `ranOn`, which
        // it captured by reference, is checked.
        std::vector<std::string> messages = LogMessagesUpTo(log, "Stop: Folder::Scan");
        EXPECT_EQ(messages, (std::vector<std::string>{"Start: Folder::Scan", "scanning",
                                                 "Stop: Folder::Scan"}));
        EXPECT_NE(ranOn.load(), CurrentThreadId());

        RunAsync("Folder::Throws", [] { throw std::runtime_error("broken"); });
        messages = LogMessagesUpTo(log, "Stop: Folder::Throws");
        const std::vector<std::string> tail = {"Start: Folder::Throws", "Crashed: Folder::Throws",
                                          "Stop: Folder::Throws"};
        // Three lines from each of the two tasks make six; the comparison skips the first three.
        ASSERT_EQ(messages.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(messages.begin() + 3, messages.end()), tail);
    });
}

TEST(RunAsync, ThreadCreationFailureIsThrownToTheCallerWithoutALogLine) {
    if (!threadtest::kCanCapAddressSpace) GTEST_SKIP() << "no address-space cap in this build";
    InChildProcess([] {
        LogOpenForThread("View");
        Log("before");
        // From here on the process cannot create a thread. The child process keeps this from
        // affecting the other tests.
        ASSERT_TRUE(threadtest::LeaveNoRoomForAnotherThread());
        bool ran = false;
        // The failure must reach the caller as an exception, with the body not run on the calling
        // thread instead.
        EXPECT_THROW(RunAsync("Never::Runs", [&] { ran = true; }), std::system_error);
        EXPECT_THROW(StartBackgroundTaskThread(), std::system_error);
        EXPECT_THROW(StartGLTaskThread({}), std::system_error);
        EXPECT_FALSE(ran);
        // RunAsync leaves no "Start" line for a task that never began, and the OpenGL start leaves
        // none either. The background start writes its line before creating the thread, so that
        // line is there despite the failure.
        EXPECT_EQ(threadtest::LogMessages(LogGetCurrentPath()),
                  (std::vector<std::string>{"before", "Starting Background Regular Task"}));
    });
}

}  // namespace
