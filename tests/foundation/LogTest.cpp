// The free log functions on the program's own registry. That registry lives
// for the whole process and never shrinks, so every case that depends on its
// state runs in a fresh child process (a death test in the "threadsafe"
// style re-executes the test program) and reports through its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <latch>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "foundation/Log.h"
#include "foundation/LogRegistry.h"

namespace {

using logtest::AfterTimeStamp;
using logtest::CrlfLines;
using logtest::ReadBytes;

// Ends the child with a message when a check fails; gtest shows its output.
#define CHILD_CHECK(condition)                                                           \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            std::fflush(stderr);                                                         \
            std::_Exit(1);                                                               \
        }                                                                                \
    } while (0)

// Runs `scenario` in a child process that starts with the registry empty.
void ExpectInFreshProcess(void (*scenario)()) {
    // The style has to be set before EXPECT_EXIT runs. The re-executed child goes through the test
    // body again from its start, so statements placed before this call in a test would run in the
    // child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code is the whole verdict: a scenario that returns gives 0, a failed CHILD_CHECK
    // gives 1. _Exit runs no static destructors and need not flush streams, so stdout is flushed
    // by hand first.
    EXPECT_EXIT(
        {
            scenario();
            std::fflush(stdout);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The current second in local time, for example "20200204 105703": 15 characters and the
// terminator, well within the buffer. localtime_r fills the caller's own struct, not a shared
// static one.
std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d %H%M%S", &local);
    return text;
}

TEST(LogFileTimeStamp, IsLocalDateBlankTimeWithPaddedFields) {
    // The clock may turn between two calls, so the stamp is bracketed: if the second changes from
    // 03 to 04 midway, it must equal one of the two readings.
    const std::string before = LocalStamp();
    const std::string stamp = LogFileTimeStamp();
    const std::string after = LocalStamp();
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{8} \d{6})"))) << stamp;
    EXPECT_TRUE(stamp == before || stamp == after) << stamp << " not in " << before << ".." << after;
}

TEST(LogErrorLine, ComposesStarLineBarFunctionAndMessage) {
    EXPECT_EQ(LogErrorLine(212, "CreateGLWindow", "Failed to make the context current"),
              "* 212|CreateGLWindow Failed to make the context current");
}

TEST(LogLineTimeStamp, HasTheNineteenCharacterUtcLayout) {
    // Checks the shape alone: ten characters of date, a blank and eight of time. The value is not
    // compared with a clock.
    EXPECT_TRUE(std::regex_match(std::string(LogLineTimeStamp()),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(LogGlobal, WithoutARegisteredLogNothingIsWritten) {
    ExpectInFreshProcess([] {
        // Clears what an earlier run may have left in the working directory, as the last check
        // needs the folder to be absent. Removing a missing folder is no error.
        std::filesystem::remove_all("Viewer");
        Log("nowhere");
        LogBegin("nowhere either");
        CHILD_CHECK(LogGetCurrentPath().empty());
        CHILD_CHECK(!LogIsCurrentFile(""));
        CHILD_CHECK(LoggerFile::FindForCurrentThread() == nullptr);
        CHILD_CHECK(!std::filesystem::exists("Viewer"));
    });
}

TEST(LogGlobal, OpenForThreadNamesTheFileAndWritesIntoIt) {
    ExpectInFreshProcess([] {
        std::filesystem::remove_all("Viewer");
        const std::string before = LocalStamp();
        LogOpenForThread("View");
        const std::string after = LocalStamp();
        const std::string path = LogGetCurrentPath();
        // The reported path has backslashes, yet the folder is found below as Viewer/Logs: where a
        // backslash is an ordinary file name character, this shows that the separators were
        // translated for the disk.
        CHILD_CHECK(path == "Viewer\\Logs\\View " + before + ".log" ||
                    path == "Viewer\\Logs\\View " + after + ".log");
        CHILD_CHECK(std::filesystem::is_directory("Viewer/Logs"));
        CHILD_CHECK(LogIsCurrentFile(String(path)));
        // The path contains capitals, so its lower-case form is a different string: the comparison
        // heeds case.
        CHILD_CHECK(!LogIsCurrentFile(String(path).ToLower()));

        Log("Version: Feb  4 2020 10:57:03", false);
        LogBegin("scope");
        LogCategory("cat", "in\nscope");
        LogCategoryText("cat", nullptr);
        LogMessage("", "message", false);
        LogEnd("end");
        // After the stamp come the category, a blank, the indentation and the message. Inside the
        // scope the indentation is two blanks, so "cat" gives "cat   in scope", with the line feed
        // turned into a blank. The null text still makes a line. The LogBegin and LogEnd lines
        // themselves are not indented.
        const auto lines = CrlfLines(ReadBytes(String(path)));
        CHILD_CHECK(lines.size() == 6);
        CHILD_CHECK(AfterTimeStamp(lines[0]) == " Version: Feb  4 2020 10:57:03");
        CHILD_CHECK(AfterTimeStamp(lines[1]) == " scope");
        CHILD_CHECK(AfterTimeStamp(lines[2]) == "cat   in scope");
        CHILD_CHECK(AfterTimeStamp(lines[3]) == "cat   ");
        CHILD_CHECK(AfterTimeStamp(lines[4]) == "   message");
        CHILD_CHECK(AfterTimeStamp(lines[5]) == " end");
    });
}

TEST(LogGlobal, SecondOpenKeepsTheFirstFileButMakesTheFolder) {
    ExpectInFreshProcess([] {
        std::filesystem::remove_all("Viewer");
        LogOpenForThread("View");
        const String first = LogGetCurrentPath();
        // Takes away the folder together with anything in it, so the second open has to create it
        // again although it keeps the first path.
        std::filesystem::remove_all("Viewer");
        LogOpenForThread("Other");
        CHILD_CHECK(LogGetCurrentPath() == first);
        CHILD_CHECK(std::filesystem::is_directory("Viewer/Logs"));
        Log("kept", false);
        // The line is read back by path after the folder was deleted, so the write must have
        // reached a file in the new folder.
        CHILD_CHECK(CrlfLines(ReadBytes(first)).size() == 1);
    });
}

TEST(LogGlobal, OtherThreadsWriteIntoTheMainThreadsLog) {
    ExpectInFreshProcess([] {
        std::filesystem::remove_all("Viewer");
        LogOpenForThread("View");
        const String path = LogGetCurrentPath();
        String seen;
        LoggerFile* found = nullptr;
        std::thread stray([&] {
            seen = LogGetCurrentPath();
            found = LoggerFile::FindForCurrentThread();
            Log("from a stray thread", false);
        });
        // The join must come before the checks: it ends the other thread's writes to `seen` and
        // `found`, which are not otherwise synchronized.
        stray.join();
        CHILD_CHECK(seen == path);
        CHILD_CHECK(found != nullptr && found->path == path);
        const auto lines = CrlfLines(ReadBytes(path));
        CHILD_CHECK(lines.size() == 1 && AfterTimeStamp(lines[0]) == " from a stray thread");
    });
}

// Returns just after the clock has turned to a new second, so that what
// follows at once falls within one second.
void WaitForTheNextSecond() {
    // Whole seconds are compared, so the wait lasts about a second at most.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(LogGlobal, TwoThreadsOpeningOneNameInOneSecondShareOneFileLineByLine) {
    ExpectInFreshProcess([] {
        constexpr int kLines = 200;
        std::filesystem::remove_all("Viewer");
        std::latch go(1);
        // Neither client writes until both have opened, so their lines compete for the file.
        std::latch bothOpen(2);
        String paths[2];
        std::vector<std::thread> clients;
        for (int c = 0; c < 2; ++c) {
            // `c` is captured by value because the loop changes it. The rest is captured by
            // reference and outlives the threads, which are joined below; each writes only its own
            // slot of `paths`.
            clients.emplace_back([&, c] {
                go.wait();
                LogOpenForThread("WsCT");
                paths[c] = LogGetCurrentPath();
                bothOpen.arrive_and_wait();
                for (int i = 0; i < kLines; ++i) Log(String::Format("client%d %d", c, i), false);
            });
        }
        // The order matters: wait for a fresh second, take the stamp, then release the clients, so
        // that both opens fall within the stamped second and one expected name is enough.
        WaitForTheNextSecond();
        const std::string stamp = LocalStamp();
        go.count_down();
        for (std::thread& client : clients) client.join();

        CHILD_CHECK(paths[0] == "Viewer\\Logs\\WsCT " + stamp + ".log");
        CHILD_CHECK(paths[1] == paths[0]);
        // The main thread opened nothing: its lines go to the same file too.
        Log("main", false);
        const auto lines = CrlfLines(ReadBytes(paths[0]));
        CHILD_CHECK(lines.size() == static_cast<std::size_t>(2 * kLines + 1));
        CHILD_CHECK(AfterTimeStamp(lines.back()) == " main");
        // Two blanks follow the time: one ends the stamp, the other follows the empty category.
        const std::regex layout(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  client(\d) (\d+))");
        std::map<int, int> next;
        // The bound leaves out the last line, "main", which does not fit the layout.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            std::smatch match;
            CHILD_CHECK(std::regex_match(lines[i], match, layout));
            const int client = std::stoi(match[1]);
            // The clients' lines may interleave freely, but each client's numbers must run 0, 1, 2
            // and so on; a missing map entry starts at 0. A torn or mixed line fails the match
            // above.
            CHILD_CHECK(std::stoi(match[2]) == next[client]++);
        }
        CHILD_CHECK(next[0] == kLines && next[1] == kLines);
    });
}

// Global because the hook is a plain function, which cannot capture a local string.
std::string debuggerText;
void CaptureDebuggerOutput(const char* text, std::size_t size) { debuggerText.append(text, size); }

TEST(LogGlobal, DebuggerOutputGetsTheRawMessageWithOrWithoutALog) {
    ExpectInFreshProcess([] {
        LogSetDebuggerOutput(CaptureDebuggerOutput);
        Log("before\nany log", false);
        CHILD_CHECK(debuggerText == "before\nany log\n");
        // Drops the text of the first half, so the last check sees only what is logged with a log
        // open.
        debuggerText.clear();
        std::filesystem::remove_all("Viewer");
        LogOpenForThread("View");
        LogCategory("cat", "x");
        LogEnd("y");
        // Neither the category "cat" nor a time stamp reaches the hook, just each message and its
        // line feed.
        CHILD_CHECK(debuggerText == "x\ny\n");
    });
}

}  // namespace
