#pragma once
// Helpers for the tests of threads that never end (the task workers) or that
// are let go of (CThread::Stop): such a test runs in a child process of its
// own, so no thread outlives it, and reads back the log lines it produced.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/support/LogTestSupport.h"
#include "support/AddressSpaceCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "foundation/logging/Log.h"
#include "foundation/text/String.h"
#include "foundation/threads/Semaphore.h"

namespace threadtest {

// Long enough for a loaded machine or a sanitizer build; only reached when a
// test fails.
constexpr int kPatienceMilliseconds = 30000;

// Runs `test` in a child process of its own (see tests/support/ChildProcess.h).
using testsupport::InChildProcess;

// The messages of log lines, without time stamp, category or indentation.
// Plain strings, which test failures print as text.
inline std::vector<std::string> LogMessages(const std::string& bytes) {
    std::vector<std::string> messages;
    for (const std::string& line : logtest::CrlfLines(bytes)) messages.push_back(testsupport::LogMessage(line));
    return messages;
}

inline std::vector<std::string> LogMessages(const String& path) {
    return LogMessages(logtest::ReadBytes(path));
}

// The messages of a log once `last` has been written to it (or the patience
// ran out, which the caller's comparison then shows).
inline std::vector<std::string> LogMessagesUpTo(const String& path, const std::string& last) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
    for (;;) {
        const std::string bytes = logtest::ReadBytes(path);
        // A line being appended right now is not read half.
        const bool whole = bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
        const bool late = std::chrono::steady_clock::now() > deadline;
        if (whole || late) {
            std::vector<std::string> messages = LogMessages(bytes);
            if (late || messages.back() == last) return messages;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

using Post = void (*)(String, std::function<void()>);

// Posts a last task that reports the path of the log its worker writes, and
// returns that log's messages once the task's "Stop: " line is there.
inline std::vector<std::string> MessagesAfterLastTask(Post post) {
    Semaphore reached(0);
    String path;
    post("Test::Last", [&] {
        path = LogGetCurrentPath();
        reached.Release();
    });
    if (!reached.Wait(kPatienceMilliseconds)) {
        ADD_FAILURE() << "the worker never ran its last task";
        return {};
    }
    return LogMessagesUpTo(path, "Stop: Test::Last");
}

constexpr bool kCanCapAddressSpace = testsupport::CanCapAddressSpace;

// Caps the address space of the calling process a little above what it uses,
// so that no new thread can get its stack: creation failures become
// reproducible. Only for a child process.
inline bool LeaveNoRoomForAnotherThread() {
    // Room for a few small allocations, far less than a thread's stack.
    return testsupport::CapAddressSpace(std::size_t(1) << 20);
}

}  // namespace threadtest
