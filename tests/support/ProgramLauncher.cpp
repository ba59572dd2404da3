/*
 * Installs a program in a folder of its own, runs it as a child process and judges it by its log,
 * exit status and error output. A test usually calls InstallProgram, then StartProgram, and hands
 * the resulting pid to the waiting functions. WaitForLogLine leaves an ended child uncollected, so
 * that WaitForExit or AskToQuit can still fetch its status; those two collect it, after which the
 * pid must not be waited for again. ErrorLines and SanitizerReportLines then filter the text left
 * behind.
 */
#include "support/ProgramLauncher.h"

#include <algorithm>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <fstream>
#include <thread>

#include "support/LogCapture.h"
#include "support/Patience.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

fs::path InstallProgram(const fs::path& program, const fs::path& folder, const std::string& configText) {
    // Whatever an earlier run left in the folder is deleted, so it must hold nothing worth
    // keeping. It also clears the way for copy_file, which refuses to overwrite.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / program.filename();
    fs::copy_file(program, copy);
    std::ofstream(folder / "config.cfg", std::ios::binary) << configText;
    return copy;
}

pid_t StartProgram(const ProgramStart& start) {
    fs::create_directories(start.runtimeFolder);
    std::vector<std::string> own = start.environment;
    own.push_back("XDG_RUNTIME_DIR=" + start.runtimeFolder.string());
    // An inherited entry of a name the start sets is left out: the first
    // entry of a name is the one a program reads.
    const auto setByStart = [&own](const std::string& text) {
        // The name keeps its "=", so setting "HOME=" does not drop an inherited "HOMEPAGE=".
        const std::string name = text.substr(0, text.find('=') + 1);
        return std::any_of(own.begin(), own.end(), [&name](const std::string& entry) { return entry.rfind(name, 0) == 0; });
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!setByStart(*entry)) environment.push_back(*entry);
    environment.insert(environment.end(), own.begin(), own.end());

    std::vector<std::string> arguments{start.program.string()};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings themselves, so `arguments` must be complete before this
    // loop and unchanged until the spawn; the same holds for `environment` and envp.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!start.startFolder.empty()) {
        fs::create_directories(start.startFolder);
        // File actions run in the order they are added, so relative output paths below are
        // resolved in the start folder.
        posix_spawn_file_actions_addchdir_np(&actions, start.startFolder.c_str());
    }
    if (!start.errorOutput.empty())
        posix_spawn_file_actions_addopen(&actions, 2, start.errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!start.standardOutput.empty())
        posix_spawn_file_actions_addopen(&actions, 1, start.standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno, and does not search PATH.
    // Failure is passed on as pid 0.
    const int result = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

bool WaitForLogLine(const fs::path& folder, const std::string& line, pid_t pid, std::chrono::seconds patience) {
    const auto deadline = testsupport::DeadlineAfter(patience);
    while (std::chrono::steady_clock::now() < deadline) {
        // The main thread's log is named "View".
        if (ReadThreadLog(folder, "View").find(line) != std::string::npos) return true;
        // Ended (left for WaitForExit to collect): its last lines are in the log by now.
        siginfo_t info{};
        // WNOWAIT leaves the child collectable. With WNOHANG the call also succeeds while the
        // child still runs, so si_pid, zeroed beforehand, tells the two apart. The log is read
        // again because the line may have been written between the first read and the exit.
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return ReadThreadLog(folder, "View").find(line) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int WaitForExit(pid_t pid, std::chrono::seconds patience) {
    const auto deadline = testsupport::DeadlineAfter(patience);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // The result is the raw wait status, to be taken apart with WIFEXITED and its companions.
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Out of patience: the child is killed and collected, so no zombie remains. The status then
    // normally shows an end by SIGKILL, which tells a hang from an ordinary exit.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// A program that does not end on SIGTERM is killed once WaitForExit's default patience runs out.
int AskToQuit(pid_t pid) {
    kill(pid, SIGTERM);
    return WaitForExit(pid);
}

std::string ErrorLines(const std::string& log) {
    std::string errors;
    // Only messages that begin with "* " count, not those with it further in. The lines are
    // returned with their time stamps, ending in a bare newline.
    for (const std::string& line : LogLines(log))
        if (LogMessage(line).rfind("* ", 0) == 0) errors += line + "\n";
    return errors;
}

std::string SanitizerReportLines(const std::filesystem::path& errorOutput) {
    static const char* const kOpenings[] = {"WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer",
                                            "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error: "};
    std::ifstream in(errorOutput);
    std::string reports, line;
    while (std::getline(in, line))
        for (const char* opening : kOpenings)
            if (line.find(opening) != std::string::npos) {
                reports += line + "\n";
                // One match is enough; going on could add the same line twice.
                break;
            }
    return reports;
}

}  // namespace testsupport
