#pragma once
// Runs a test body in a child process of its own, for code whose threads
// never end (the task workers, the OpenGL worker) or whose state is
// process-wide and set once (the main window).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "foundation/files/File.h"

namespace testsupport {

// Runs `test` in a child process, inside a new empty folder that becomes the
// working directory (and the WorkingDirectory text): logs of tests that run
// at the same time never share a file. The test passes when `test` records
// no failure; the child's failures are shown as its output.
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
            // As start-up does once it has moved to the program's folder.
            GetWorkingDirectory();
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

}  // namespace testsupport
