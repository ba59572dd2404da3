// The free log functions on the program's own registry. That registry lives
// for the whole process and never shrinks, so every case that depends on its
// state runs in a fresh child process, in an empty folder of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/support/LogTestSupport.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/LogRegistry.h"
#include "support/ChildProcess.h"
#include "support/LocalFileStamp.h"

namespace {

using logtest::AfterTimeStamp;
using logtest::CrlfLines;
using logtest::ReadBytes;
using testsupport::InChildProcess;

TEST(LogFileTimeStamp, IsLocalDateBlankTimeWithPaddedFields) {
    // The clock may turn to a new second between two readings, so one is taken on each side of the
    // call and a match with either passes.
    const std::string before = testsupport::LocalFileStamp();
    const std::string stamp = LogFileTimeStamp();
    const std::string after = testsupport::LocalFileStamp();
    EXPECT_TRUE(logtest::FollowsDigitLayout(stamp, "######## ######")) << stamp;
    EXPECT_TRUE(stamp == before || stamp == after) << stamp << " not in " << before << ".." << after;
}

TEST(LogErrorLine, ComposesStarLineBarFunctionAndMessage) {
    EXPECT_EQ(LogErrorLine(212, "CreateGLWindow", "Failed to make the context current"),
              "* 212|CreateGLWindow Failed to make the context current");
}

TEST(LogLineTimeStamp, HasTheNineteenCharacterUtcLayout) {
    const std::string stamp = LogLineTimeStamp();
    EXPECT_TRUE(logtest::FollowsDigitLayout(stamp, logtest::LineStampLayout)) << stamp;
}

TEST(LogGlobal, WithoutARegisteredLogNothingIsWritten) {
    InChildProcess([] {
        Log("nowhere");
        LogBegin("nowhere either");
        // With no log registered the current path is the empty text, yet the empty text must not
        // count as the current file.
        EXPECT_EQ(LogGetCurrentPath(), "");
        EXPECT_FALSE(LogIsCurrentFile(""));
        EXPECT_EQ(LoggerFile::FindForCurrentThread(), nullptr);
        EXPECT_FALSE(std::filesystem::exists("Viewer"));
    });
}

TEST(LogGlobal, OpenForThreadNamesTheFileAndWritesIntoIt) {
    InChildProcess([] {
        const std::string before = testsupport::LocalFileStamp();
        LogOpenForThread("View");
        const std::string after = testsupport::LocalFileStamp();
        const std::string path = LogGetCurrentPath();
        EXPECT_TRUE(path == "Viewer\\Logs\\View " + before + ".log" ||
                    path == "Viewer\\Logs\\View " + after + ".log")
            << path;
        EXPECT_TRUE(std::filesystem::is_directory("Viewer/Logs"));
        EXPECT_TRUE(LogIsCurrentFile(String(path)));
        EXPECT_FALSE(LogIsCurrentFile(String(path).ToLower()));

        Log("Version: Feb  4 2020 10:57:03", false);
        LogBegin("scope");
        // A line break inside a message is written as a blank, so that one call gives one line and
        // the six calls here make exactly six.
        LogCategory("cat", "in\nscope");
        // Null text is written like empty text: the category and its three blanks remain.
        LogCategoryText("cat", nullptr);
        LogMessage("", "message", false);
        LogEnd("end");
        const auto lines = CrlfLines(ReadBytes(String(path)));
        ASSERT_EQ(lines.size(), 6u);
        // Plain messages follow the stamp after one blank. With a category, that text follows the
        // stamp directly and then come three blanks; an empty category still leaves the three, as
        // in "   message".
        EXPECT_EQ(AfterTimeStamp(lines[0]), " Version: Feb  4 2020 10:57:03");
        EXPECT_EQ(AfterTimeStamp(lines[1]), " scope");
        EXPECT_EQ(AfterTimeStamp(lines[2]), "cat   in scope");
        EXPECT_EQ(AfterTimeStamp(lines[3]), "cat   ");
        EXPECT_EQ(AfterTimeStamp(lines[4]), "   message");
        EXPECT_EQ(AfterTimeStamp(lines[5]), " end");
    });
}

TEST(LogGlobal, SecondOpenKeepsTheFirstFileButMakesTheFolder) {
    InChildProcess([] {
        LogOpenForThread("View");
        const String first = LogGetCurrentPath();
        // The log file goes with the folder. The second open has to make the folder again, and the
        // line logged afterwards has to turn up under the first path.
        std::filesystem::remove_all("Viewer");
        LogOpenForThread("Other");
        EXPECT_EQ(LogGetCurrentPath(), first);
        EXPECT_TRUE(std::filesystem::is_directory("Viewer/Logs"));
        Log("kept", false);
        EXPECT_EQ(CrlfLines(ReadBytes(first)).size(), 1u);
    });
}

TEST(LogGlobal, OtherThreadsWriteIntoTheMainThreadsLog) {
    InChildProcess([] {
        LogOpenForThread("View");
        const String path = LogGetCurrentPath();
        String seen;
        LoggerFile* found = nullptr;
        std::thread stray([&] {
            seen = LogGetCurrentPath();
            found = LoggerFile::FindForCurrentThread();
            Log("from a stray thread", false);
        });
        // The join comes before seen and found are read, so no lock is needed. found is used after
        // its thread has ended, so the log it points to must outlive that thread.
        stray.join();
        EXPECT_EQ(seen, path);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->path, path);
        const auto lines = CrlfLines(ReadBytes(path));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(AfterTimeStamp(lines[0]), " from a stray thread");
    });
}

// Returns just after the clock has turned to a new second, so that what
// follows at once falls within one second.
void WaitForTheNextSecond() {
    // If the first reading is 100, the loop ends on the first reading of 101, at most about a
    // second later.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(LogGlobal, TwoThreadsOpeningOneNameInOneSecondShareOneFileLineByLine) {
    InChildProcess([] {
        constexpr int kLines = 200;
        // go holds both threads until the clock has just turned, so that both opens fall in one
        // second and ask for the same file name; bothOpen keeps either from writing before the
        // other has its log open.
        std::latch go(1);
        std::latch bothOpen(2);
        String paths[2];
        std::vector<std::thread> clients;
        for (int c = 0; c < 2; ++c) {
            clients.emplace_back([&, c] {
                go.wait();
                LogOpenForThread("WsCT");
                paths[c] = LogGetCurrentPath();
                bothOpen.arrive_and_wait();
                for (int i = 0; i < kLines; ++i) Log(String::Format("client%d %d", c, i), false);
            });
        }
        WaitForTheNextSecond();
        const std::string stamp = testsupport::LocalFileStamp();
        go.count_down();
        for (std::thread& client : clients) client.join();

        EXPECT_EQ(paths[0], "Viewer\\Logs\\WsCT " + stamp + ".log");
        EXPECT_EQ(paths[1], paths[0]);
        // The main thread opened nothing: its lines go to the same file too.
        Log("main", false);
        const auto lines = CrlfLines(ReadBytes(paths[0]));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * kLines + 1));
        EXPECT_EQ(AfterTimeStamp(lines.back()), " main");
        // Holds the number expected next for each client, starting at 0. The two clients' lines
        // may mix in any order, but each client's own must run 0, 1, 2 up to 199; a lost, doubled
        // or torn line breaks the run.
        std::map<int, int> next;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const logtest::NumberedLine line = logtest::ParseNumberedLine(lines[i], "client");
            ASSERT_NE(line.writer, -1) << lines[i];
            ASSERT_EQ(line.number, next[line.writer]++) << "client " << line.writer;
        }
        EXPECT_EQ(next[0], kLines);
        EXPECT_EQ(next[1], kLines);
    });
}

// The callback gets no argument that could carry a target, so the text is gathered in a variable
// outside the tests.
std::string debuggerText;
void CaptureDebuggerOutput(const char* text, std::size_t size) { debuggerText.append(text, size); }

TEST(LogGlobal, DebuggerOutputGetsTheRawMessageWithOrWithoutALog) {
    InChildProcess([] {
        LogSetDebuggerOutput(CaptureDebuggerOutput);
        Log("before\nany log", false);
        // The debugger text keeps the line break that the log file turns into a blank, and has
        // neither time stamp nor category, just a line break added at the end.
        EXPECT_EQ(debuggerText, "before\nany log\n");
        debuggerText.clear();
        LogOpenForThread("View");
        LogCategory("cat", "x");
        LogEnd("y");
        EXPECT_EQ(debuggerText, "x\ny\n");
    });
}

}  // namespace
