#pragma once
// Starts the program itself, as a user starts it, from a copy in a folder of
// its own, and watches its logs. Each start gets a runtime folder of its own
// ($XDG_RUNTIME_DIR, where the single-instance lock lives), so programs that
// tests start at the same time never take each other for a running viewer.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Copies `program` into a new empty `folder` (replacing an earlier one) with
// config.cfg holding `configText`; returns the copy's path.
std::filesystem::path InstallProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                                     const std::string& configText);

struct ProgramStart {
    std::filesystem::path program;
    // The folder the program is started in (its current folder at start);
    // made when missing. Empty: the test's own.
    std::filesystem::path startFolder;
    // $XDG_RUNTIME_DIR of the run; made when missing. Two starts that share
    // it see each other's instance lock.
    std::filesystem::path runtimeFolder;
    // "NAME=value" entries added to the test's environment, replacing an
    // inherited entry of the same name.
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    // Where standard error goes; empty to keep the test's.
    std::filesystem::path errorOutput;
    // Where standard output goes; empty to keep the test's.
    std::filesystem::path standardOutput;
};

// The child's process id; 0 when it could not be started.
pid_t StartProgram(const ProgramStart& start);

// Waits until the main thread's log ("View") of the program in `folder` holds
// `line`; false when the program ended first or the wait ran out.
bool WaitForLogLine(const std::filesystem::path& folder, const std::string& line, pid_t pid,
                    std::chrono::seconds patience = std::chrono::seconds(120));

// Waits for the program's end and returns its wait status; a program still
// running after `patience` is killed.
int WaitForExit(pid_t pid, std::chrono::seconds patience = std::chrono::seconds(30));

// Sends what a session's end sends (SIGTERM), then WaitForExit.
int AskToQuit(pid_t pid);

// The error lines of a log ("* " right after the time stamp and indentation).
std::string ErrorLines(const std::string& log);

// The lines of a started program's standard error that open a sanitizer's
// report; empty when there is none. A program of a sanitizer build reports
// and goes on, so a test that passes would otherwise lose its report.
std::string SanitizerReportLines(const std::filesystem::path& errorOutput);

}  // namespace testsupport
