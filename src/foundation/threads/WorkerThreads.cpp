/*
 * Runs named tasks on detached threads: an endless loop for each of the two queues, and a separate
 * thread per async call. Bodies pass through RunLoggedBody, which logs start and stop and swallows
 * what they throw; RunLoggedTask also holds a FrameDemand::Busy for the whole run. Async threads
 * are counted in an atomic from just before their start until their body's captures are released.
 */
#include "foundation/threads/WorkerThreads.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "foundation/time/BuildStamp.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/ThreadStart.h"

namespace {

void LogOpeningLines(const String& threadName) {
    LogOpenForThread(threadName);
    Log("Version: " + BuildStamp());
    Log("Current Working Directory: " + WorkingDirectory);
}

// The task boundary: nothing a body throws gets past it.
void RunLoggedBody(const String& name, const std::function<void()>& body) {
    Log("Start: " + name);
    try {
        body();
    } catch (...) {
        Log("Crashed: " + name);
    }
    Log("Stop: " + name);
}

// The frames go on while a task runs: what it changes shows once it ends.
void RunLoggedTask(const String& name, const std::function<void()>& body) {
    const FrameDemand::Busy working;
    RunLoggedBody(name, body);
}

String Flag(const std::function<bool()>& query) { return query && query() ? "1" : "0"; }

[[noreturn]] void GLTaskThreadMain(GLWorkerContext context) {
    // Called before this thread's log is opened, so the answer is kept and logged further down.
    const String madeCurrent = Flag(context.makeCurrent);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    LogOpeningLines("OpenGL");
    Log("Starting Background OpenGL Task");
    Log("OpenGL MakeCurrent: " + madeCurrent);
    Log("OpenGL Information: " + Flag(context.isContextCurrent));
    for (;;) {
        NamedTask task = GLTaskQueue().Take();
        // The context query and the flush sit inside the logged body, so an exception from either
        // is caught there too and the flush comes before the "Stop: " line.
        RunLoggedTask(task.name, [&] {
            Log("OpenGL Information: " + Flag(context.isContextCurrent));
            task.body();
            // Objects made here are used by the main thread's context: the
            // commands must reach the driver before the task counts as done.
            if (context.flush) context.flush();
        });
    }
}

[[noreturn]] void BackgroundTaskThreadMain() {
    LogOpeningLines("Bkgd");
    Log("Starting Background Regular Task");
    for (;;) {
        NamedTask task = BackgroundTaskQueue().Take();
        RunLoggedTask(task.name, task.body);
    }
}

}  // namespace

void StartBackgroundTaskThread() {
    Log("Starting Background Regular Task");
    StartThread(BackgroundTaskThreadMain).detach();
}

namespace {

std::atomic<bool> glTaskThreadStarted{false};

}  // namespace

void StartGLTaskThread(GLWorkerContext context) {
    StartThread(GLTaskThreadMain, std::move(context)).detach();
    // Reached only when the thread was created; if StartThread throws, the flag stays false.
    glTaskThreadStarted = true;
}

bool GLTaskThreadStarted() { return glTaskThreadStarted.load(); }

namespace {

std::atomic<std::size_t> runningAsyncTasks{0};

void StartAsync(String name, std::function<void()> body, bool holdsFrames) {
    // Counted before the thread exists: a quick body could otherwise decrement first and wrap the
    // unsigned count below 0.
    ++runningAsyncTasks;
    try {
        StartThread([name = std::move(name), body = std::move(body), holdsFrames]() mutable {
            if (holdsFrames)
                RunLoggedTask(name, body);
            else
                RunLoggedBody(name, body);
            // Destroys the captures now; left to the closure's own destruction, they would outlive
            // the decrement below.
            body = nullptr;
            --runningAsyncTasks;
        }).detach();
    } catch (...) {
        // The thread never ran, so its decrement has to be made here.
        --runningAsyncTasks;
        throw;
    }
}

}  // namespace

void RunAsync(String name, std::function<void()> body) { StartAsync(std::move(name), std::move(body), true); }

void RunAsyncService(String name, std::function<void()> body) {
    StartAsync(std::move(name), std::move(body), false);
}

std::size_t RunningAsyncTasks() { return runningAsyncTasks.load(); }
