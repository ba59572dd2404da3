#pragma once
// Helpers for the crash tests: a crash runs in a process of its own, forked
// from the test's child process (testsupport::InChildProcess), which then
// checks how it ended and what it left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace crashtest {

struct Ending {
    // False when the process was still running at the time limit (it is
    // killed then).
    bool inTime = false;
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    // The process's id: the id of its main thread too.
    pid_t pid = 0;
};

// Exit code of a crash body that returned: it did not crash.
constexpr int kDidNotCrash = 99;

// Runs `crash` in a forked process and waits for it to end, at most `limit`.
inline Ending RunCrashingProcess(const std::function<void()>& crash,
                                 std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const pid_t pid = fork();
    if (pid == 0) {
        crash();
        _exit(kDidNotCrash);
    }
    Ending ending;
    ending.pid = pid;
    if (pid < 0) return ending;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ending.inTime = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return ending;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ending.exited = WIFEXITED(status);
    ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

// The names of the dump files in `folder`, sorted.
inline std::vector<std::string> DumpNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".dmp") names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace crashtest
