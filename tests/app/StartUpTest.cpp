// The program started as a user starts it: from a folder of its own with a
// window configuration, until it is asked to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A copy of the program in a new folder: it works in its own folder, so the
// copy's logs and settings stay in the test's scratch space.
fs::path InstallProgram(const std::string& configText) {
    const fs::path folder = fs::current_path() / "program";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(VELKORA_PROGRAM, folder / "velkora");
    std::ofstream(folder / "config.cfg", std::ios::binary) << configText;
    return folder;
}

pid_t Start(const fs::path& program) {
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
    return pid;
}

bool WaitForLogLine(const fs::path& folder, const std::string& line, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        // The main thread's log is named "View".
        if (testsupport::ReadThreadLog(folder, "View").find(line) != std::string::npos) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;  // ended early
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Sends what a session's end sends and waits for the program to end; a
// program that does not end within half a minute is killed.
int AskToQuit(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int tries = 0; tries < 300; ++tries) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// Error lines carry "* " right after the time stamp and the indentation.
std::string ErrorLines(const std::string& log) {
    std::string errors;
    for (const std::string& line : testsupport::LogLines(log))
        if (testsupport::LogMessage(line).rfind("* ", 0) == 0) errors += line + "\n";
    return errors;
}

}  // namespace

TEST(StartUp, OpensTheConfiguredWindowAndShutsDownCleanlyWhenAskedToQuit) {
    const fs::path folder = InstallProgram("1920\r\n1080\r\n100\r\n0\r\n");
    const pid_t pid = Start(folder / "velkora");
    ASSERT_GT(pid, 0);

    const bool started = WaitForLogLine(folder, "CreateGLWindow Success (width=1920, height=1080)", pid);
    // Give the pictures and programs time to load before asking to quit.
    if (started) std::this_thread::sleep_for(std::chrono::seconds(2));
    const int status = AskToQuit(pid);

    const std::string log = testsupport::ReadThreadLog(folder, "View");
    const std::string workerLog = testsupport::ReadThreadLog(folder, "OpenGL");
    EXPECT_TRUE(started) << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log.find("Program Start (Left=0, Top=0, Width=1920, Height=1080, Scale=100)"),
              std::string::npos) << log;
    EXPECT_NE(workerLog.find("OpenGL MakeCurrent: 1"), std::string::npos) << workerLog;
    EXPECT_NE(workerLog.find("OpenGL Information: 1"), std::string::npos) << workerLog;
    EXPECT_NE(log.find("Goodbye. LogOffQuit=0"), std::string::npos) << log;
    EXPECT_EQ(ErrorLines(log) + ErrorLines(workerLog), "");
    EXPECT_EQ(log.find("Crashed"), std::string::npos) << log;
}

// Start-up installs the crash handler (no debugger is attached here): a
// crash leaves a dump beside the logs and the program ends with code 0.
TEST(StartUp, ACrashLeavesADumpBesideTheLogsAndEndsWithCodeZero) {
    const fs::path folder = InstallProgram("1920\r\n1080\r\n100\r\n0\r\n");
    const pid_t pid = Start(folder / "velkora");
    ASSERT_GT(pid, 0);
    const bool started = WaitForLogLine(folder, "CreateGLWindow Success (width=1920, height=1080)", pid);
    kill(pid, SIGSEGV);
    const int status = AskToQuit(pid);

    EXPECT_TRUE(started) << testsupport::ReadThreadLog(folder, "View");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(folder / "Viewer" / "Logs"))
        if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    // Named after the log of the thread the signal reached.
    const std::string name = dumps[0].filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\w+ \d{8} \d{6}\.log\.\d{8} \d{6}\.dmp)"))) << name;
    std::ifstream dump(dumps[0]);
    std::string first, second;
    std::getline(dump, first);
    std::getline(dump, second);
    EXPECT_EQ(first, "Velkora Viewer crash dump");
    EXPECT_EQ(second, "Crash: SIGSEGV");
}
