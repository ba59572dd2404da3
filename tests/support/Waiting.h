#pragma once
// Waiting in tests for what another thread or process does: a condition
// polled until it holds or the patience runs out (a bound against hanging,
// never a measure of speed), and the number of threads of this process.
#include <dirent.h>

#include <chrono>
#include <cstddef>
#include <thread>

#include "support/Patience.h"

namespace testsupport {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::seconds patience = std::chrono::seconds(10)) {
    const auto deadline = testsupport::DeadlineAfter(patience);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The threads of this process as the kernel lists them.
inline std::size_t ThreadCount() {
    std::size_t count = 0;
    if (DIR* const tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

}  // namespace testsupport
