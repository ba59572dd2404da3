#pragma once
// Helpers for the tests of threads that never end (the task workers) or that
// are let go of (CThread::Stop): such a test runs in a child process of its
// own, so no thread outlives it, and reads back the log lines it produced.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "foundation/String.h"

namespace threadtest {

// Long enough for a loaded machine or a sanitizer build; only reached when a
// test fails.
constexpr int kPatienceMilliseconds = 30000;

// Runs `test` in a child process, inside a new empty folder that becomes the
// working directory: logs of tests that run at the same time never share a
// file. The test passes when `test` records no failure; the child's failures
// are shown as its output.
inline void InChildProcess(const std::function<void()>& test) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            namespace fs = std::filesystem;
            const fs::path parent = fs::current_path();
            std::random_device random;
            fs::path folder;
            do {
                folder = parent / ("child-" + std::to_string(random()));
            } while (!fs::create_directory(folder));
            fs::current_path(folder);
            ::testing::TestPartResultArray results;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                test();
            }
            bool failed = false;
            for (int i = 0; i < results.size(); ++i) {
                const ::testing::TestPartResult& result = results.GetTestPartResult(i);
                if (!result.failed()) continue;
                failed = true;
                std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "",
                             result.line_number(), result.message());
            }
            fs::current_path(parent);
            std::error_code error;
            fs::remove_all(folder, error);
            std::fflush(nullptr);
            std::_Exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The messages of log lines, without time stamp, category or indentation.
// Plain strings, which test failures print as text.
inline std::vector<std::string> LogMessages(const std::string& bytes) {
    std::vector<std::string> messages;
    for (const std::string& line : logtest::CrlfLines(bytes)) {
        const std::string rest = logtest::AfterTimeStamp(line);
        const std::size_t message = rest.find_first_not_of(' ');
        messages.push_back(message == std::string::npos ? std::string() : rest.substr(message));
    }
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

}  // namespace threadtest
