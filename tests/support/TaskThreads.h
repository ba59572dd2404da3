#pragma once
// A task a test started on a thread of its own (RunAsync) can outlive the
// test's last check; a tear-down or the next test's set-up would then change
// what the task still reads. Waits for those threads to be done, at most a
// minute, and says so when one is still running then.
#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/threads/WorkerThreads.h"
#include "support/Patience.h"

namespace testsupport {

inline void WaitForTaskThreads(const char* test) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (RunningAsyncTasks() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (const std::size_t left = RunningAsyncTasks())
        std::fprintf(stderr, "%s left %zu task thread(s) running\n", test, left);
}

}  // namespace testsupport
