// The program started as a user starts it: from a folder of its own with a
// window configuration, until it is asked to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ProgramLauncher.h"
#include "support/SanitizerBuild.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ErrorLines;
using testsupport::ReadThreadLog;

const char* kFullHd = "1920\r\n1080\r\n100\r\n0\r\n";

// A copy of the program in `name` below the test's folder, started with a
// runtime folder of its own unless one is given.
struct ProgramRun {
    fs::path folder;
    pid_t pid = 0;
};

ProgramRun Launch(const std::string& name, const std::string& config, std::vector<std::string> environment = {},
           fs::path runtime = {}) {
    ProgramRun run;
    run.folder = fs::current_path() / name;
    testsupport::ProgramStart start;
    start.program = testsupport::InstallProgram(VELKORA_PROGRAM, run.folder, config);
    start.runtimeFolder = runtime.empty() ? fs::current_path() / (name + "-runtime") : runtime;
    start.environment = std::move(environment);
    // Runs side by side share the loopback: none starts the storage server.
    start.arguments = {"--disable-PACS"};
    start.errorOutput = run.folder / "stderr.txt";
    run.pid = testsupport::StartProgram(start);
    return run;
}

// The log's messages without time stamps.
std::vector<std::string> Messages(const std::string& log) {
    std::vector<std::string> messages;
    for (const std::string& line : testsupport::LogLines(log)) messages.push_back(testsupport::LogMessage(line));
    return messages;
}

std::string LastMessage(const std::string& log) {
    const std::vector<std::string> messages = Messages(log);
    return messages.empty() ? std::string() : messages.back();
}

// The entries of a /proc list, one a line.
std::string Printable(std::string entries) {
    std::replace(entries.begin(), entries.end(), '\0', '\n');
    return entries;
}

// The "VmFlags:" line of each part of the heap in a process's smaps.
std::vector<std::string> HeapMappingFlags(const std::string& smaps) {
    std::vector<std::string> flags;
    std::istringstream lines(smaps);
    bool inHeap = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (inHeap) flags.push_back(line);
            inHeap = false;
        } else if (line.size() > 6 && line.compare(line.size() - 6, 6, "[heap]") == 0) {
            inHeap = true;
        }
    }
    return flags;
}

}  // namespace

TEST(StartUp, RunsTheMainLoopAndShutsDownInOrderWhenTheSessionEnds) {
    const ProgramRun run = Launch("program", kFullHd);
    ASSERT_GT(run.pid, 0);

    const bool looping = testsupport::WaitForLogLine(run.folder, "MAIN LOOP", run.pid);
    const int status = testsupport::AskToQuit(run.pid);

    const std::string log = ReadThreadLog(run.folder, "View");
    const std::string workerLog = ReadThreadLog(run.folder, "OpenGL");
    EXPECT_TRUE(looping) << log;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log.find("Program Start (Left=0, Top=0, Width=1920, Height=1080, Scale=100)"), std::string::npos)
        << log;
    EXPECT_NE(workerLog.find("OpenGL MakeCurrent: 1"), std::string::npos) << workerLog;
    EXPECT_NE(workerLog.find("OpenGL Information: 1"), std::string::npos) << workerLog;
    EXPECT_EQ(LastMessage(log), "Goodbye. LogOffQuit=0") << log;
    // Start-up, then the shutdown's steps, each after the one before.
    const std::vector<std::string> inOrder = {
        "Endianness: Little", "CreateGLWindow", "CreateGLWindow Success (width=1920, height=1080)",
        "MiddleMan Interface Initialized", "Make Document", "GLDocument Created", "Testing CaptureRGB",
        "No Capture Devices found", "MAIN LOOP",
        "Skipping removal of .", "Goodbye. LogOffQuit=0"};
    const std::vector<std::string> messages = Messages(log);
    auto from = messages.begin();
    for (const std::string& message : inOrder) {
        from = std::find(from, messages.end(), message);
        ASSERT_NE(from, messages.end()) << "missing or out of order: " << message << "\n" << log;
        ++from;
    }
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "MAIN LOOP"), 2) << "the loop's scope opens and closes";
    const std::string backgroundLog = ReadThreadLog(run.folder, "Bkgd");
    const std::vector<std::string> background = Messages(backgroundLog);
    EXPECT_EQ(std::count(background.begin(), background.end(), "Start: GLDocument::GLDocument"), 5) << backgroundLog;
    EXPECT_EQ(std::count(background.begin(), background.end(), "Stop: GLDocument::GLDocument"), 5) << backgroundLog;
    EXPECT_EQ(ErrorLines(log) + ErrorLines(workerLog), "");
    EXPECT_EQ(log.find("Crashed"), std::string::npos) << log;
}

// The program restarts itself at once, in the same process, to have its heap
// on large pages: the C library marks the heap for them where the system
// gives them on request. The arguments are the ones it was started with.
TEST(StartUp, RunsOnALargePageHeapWithTheArgumentsItWasStartedWith) {
    const ProgramRun run = Launch("large-pages", kFullHd);
    ASSERT_GT(run.pid, 0);
    const bool looping = testsupport::WaitForLogLine(run.folder, "MAIN LOOP", run.pid);
    const std::string proc = "/proc/" + std::to_string(run.pid);
    const std::string environment = testsupport::ReadFileText(proc + "/environ");
    const std::string arguments = testsupport::ReadFileText(proc + "/cmdline");
    const std::vector<std::string> heapFlags = HeapMappingFlags(testsupport::ReadFileText(proc + "/smaps"));
    const int status = testsupport::AskToQuit(run.pid);

    EXPECT_TRUE(looping) << ReadThreadLog(run.folder, "View");
    EXPECT_NE(environment.find("glibc.malloc.hugetlb=1"), std::string::npos) << Printable(environment);
    EXPECT_NE(arguments.find(std::string("--disable-PACS") + '\0'), std::string::npos) << Printable(arguments);
    // A sanitizer's allocator takes the C library heap's place.
    const bool libraryHeap = !testsupport::SanitizerBuild;
    if (libraryHeap && testsupport::ReadFileText("/sys/kernel/mm/transparent_hugepage/enabled").find("[madvise]") !=
                           std::string::npos) {
        const bool marked = std::any_of(heapFlags.begin(), heapFlags.end(),
                                        [](const std::string& flags) { return flags.find(" hg") != std::string::npos; });
        std::string shown;
        for (const std::string& flags : heapFlags) shown += flags + "\n";
        EXPECT_TRUE(marked) << "no part of the heap asks for large pages:\n" << shown;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StartUp, ASecondStartWhileTheFirstRunsLogsViewerAlreadyRunningAndEndsWithZero) {
    const fs::path runtime = fs::current_path() / "shared-runtime";
    const ProgramRun first = Launch("first", kFullHd, {}, runtime);
    ASSERT_GT(first.pid, 0);
    const bool looping = testsupport::WaitForLogLine(first.folder, "MAIN LOOP", first.pid);

    const ProgramRun second = Launch("second", kFullHd, {}, runtime);
    ASSERT_GT(second.pid, 0);
    const int secondStatus = testsupport::WaitForExit(second.pid, std::chrono::seconds(60));
    const std::string secondLog = ReadThreadLog(second.folder, "View");
    const int firstStatus = testsupport::AskToQuit(first.pid);

    EXPECT_TRUE(looping) << ReadThreadLog(first.folder, "View");
    ASSERT_TRUE(WIFEXITED(secondStatus)) << secondLog;
    EXPECT_EQ(WEXITSTATUS(secondStatus), 0);
    EXPECT_EQ(LastMessage(secondLog), "Viewer Already Running") << secondLog;
    // Ended before reading the configuration or opening a window.
    EXPECT_EQ(secondLog.find("Program Start"), std::string::npos) << secondLog;
    ASSERT_TRUE(WIFEXITED(firstStatus));
    EXPECT_EQ(WEXITSTATUS(firstStatus), 0);
    EXPECT_EQ(LastMessage(ReadThreadLog(first.folder, "View")), "Goodbye. LogOffQuit=0");
}

TEST(StartUp, ProgramsWithRuntimeFoldersOfTheirOwnRunSideBySide) {
    const ProgramRun one = Launch("one", kFullHd);
    const ProgramRun two = Launch("two", kFullHd);
    ASSERT_GT(one.pid, 0);
    ASSERT_GT(two.pid, 0);
    EXPECT_TRUE(testsupport::WaitForLogLine(one.folder, "MAIN LOOP", one.pid));
    EXPECT_TRUE(testsupport::WaitForLogLine(two.folder, "MAIN LOOP", two.pid));
    const int oneStatus = testsupport::AskToQuit(one.pid);
    const int twoStatus = testsupport::AskToQuit(two.pid);
    EXPECT_TRUE(WIFEXITED(oneStatus) && WEXITSTATUS(oneStatus) == 0);
    EXPECT_TRUE(WIFEXITED(twoStatus) && WEXITSTATUS(twoStatus) == 0);
}

// The full-screen size question is declined, so the width stays 0.
TEST(StartUp, AZeroWidthEndsWithTheWindowDimensionsErrorAndNoWindow) {
    const ProgramRun run = Launch("program", "0\r\n1080\r\n100\r\n0\r\n", {"VELKORA_MESSAGEBOX_ANSWER=no"});
    ASSERT_GT(run.pid, 0);
    const int status = testsupport::WaitForExit(run.pid, std::chrono::seconds(60));

    const std::string log = ReadThreadLog(run.folder, "View");
    const std::string boxes = testsupport::ReadFileText(run.folder / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(boxes.find("Message box \"Window Dimensions Error\": \"Unable to determine window dimensions!  "
                         "Please check the config file exists.\" answered no"),
              std::string::npos)
        << boxes;
    EXPECT_NE(log.find("Program Start (Left=0, Top=0, Width=0, Height=1080, Scale=100)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Window Initialization"), std::string::npos) << log;
    EXPECT_EQ(log.find("Goodbye"), std::string::npos) << "no shutdown without a loop\n" << log;
}

// Start-up installs the crash handler (no debugger is attached here): a
// crash leaves a dump beside the logs and the program ends with code 0.
TEST(StartUp, ACrashLeavesADumpBesideTheLogsAndEndsWithCodeZero) {
    // A crash ends the process with its threads where they are; the thread
    // sanitizer build would count that as leaked threads and end with its
    // own code.
    const ProgramRun run = Launch("program", kFullHd, {"TSAN_OPTIONS=report_thread_leaks=0"});
    ASSERT_GT(run.pid, 0);
    const bool started = testsupport::WaitForLogLine(run.folder, "MAIN LOOP", run.pid);
    kill(run.pid, SIGSEGV);
    const int status = testsupport::WaitForExit(run.pid);

    EXPECT_TRUE(started) << ReadThreadLog(run.folder, "View");
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(run.folder / "Viewer" / "Logs"))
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
