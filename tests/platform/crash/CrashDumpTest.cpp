// Crashes of every kind the handler takes, each in a process of its own
// (forked from the test's child process): how the process ended, where the
// dump went and what it says.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <latch>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/logging/LogRegistry.h"
#include "foundation/threads/CThread.h"
#include "foundation/threads/TaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "platform/crash/CrashHandler.h"
#include "platform/support/CrashingProcess.h"
#include "support/ChildProcess.h"
#include "support/LocalFileStamp.h"
#include "support/FileText.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LocalFileStamp;
using testsupport::InChildProcess;

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// The AddressSanitizer runtime owns SIGSEGV and SIGFPE for its own reports:
// the tests whose child faults that way are for the other builds.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_ADDRESS_SANITIZER() GTEST_SKIP() << "the AddressSanitizer runtime owns SIGSEGV and SIGFPE"
#else
#define SKIP_UNDER_ADDRESS_SANITIZER() static_cast<void>(0)
#endif

fs::path LogsFolder() { return fs::current_path() / "Viewer" / "Logs"; }

// Dumps go below the test's folder, which stands in for the executable's.
void InstallHandler() {
    platform::CrashHandler::Install(new platform::CrashHandler(fs::current_path().string()));
}

// The log that receives the crashing thread's lines, as the log itself
// tells (under its lock), noted for the test to compare with the dump.
constexpr const char* kNotedLog = "crashing-thread-log.txt";
void NoteTheCallingThreadsLog() { std::ofstream(kNotedLog) << std::string(LogGetCurrentPath()); }
std::string NotedLog() { return testsupport::ReadFileText(kNotedLog); }
std::string FileNameOf(const std::string& logPath) { return logPath.substr(logPath.find_last_of('\\') + 1); }

// A write to the first page, which is never mapped. Threads that crash
// together pick different slots: the race detector would take two writes
// to one address for a race.
void WriteThroughNull(int slot = 0) {
    volatile int* volatile nowhere = nullptr;
    nowhere[slot] = 42;
}

// Keeps the calling thread alive (and whatever it holds held) until the
// process ends.
[[noreturn]] void StayForGood() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

struct Crash {
    crashtest::Ending ending;
    std::string before;
    std::string after;
    std::vector<std::string> dumps;
    std::string text;
};

Crash RunCrash(const std::function<void()>& body,
               std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    Crash crash;
    crash.before = LocalFileStamp();
    crash.ending = crashtest::RunCrashingProcess(body, limit);
    crash.after = LocalFileStamp();
    crash.dumps = crashtest::DumpNames(LogsFolder());
    if (!crash.dumps.empty()) crash.text = testsupport::ReadFileText(LogsFolder() / crash.dumps[0]);
    return crash;
}

bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Exit code 0 and exactly one dump: the log file name, ".", the local time
// of the crash, ".dmp"; inside, the log's path and the same time.
void ExpectOneDumpNamedAfter(const Crash& crash, const std::string& logPath) {
    EXPECT_TRUE(crash.ending.inTime) << "still running at the time limit";
    EXPECT_TRUE(crash.ending.exited) << "ended by signal " << crash.ending.signal;
    EXPECT_EQ(crash.ending.exitCode, 0);
    ASSERT_EQ(crash.dumps.size(), 1u);
    const std::string& name = crash.dumps[0];
    const std::string head = FileNameOf(logPath) + ".";
    ASSERT_TRUE(name.starts_with(head) && name.ends_with(".dmp")) << name << " for " << logPath;
    const std::string stamp = name.substr(head.size(), name.size() - head.size() - 4);
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{8} \d{6})"))) << stamp;
    EXPECT_GE(stamp, crash.before);
    EXPECT_LE(stamp, crash.after);
    EXPECT_TRUE(HasLine(crash.text, "Time: " + stamp)) << crash.text;
    EXPECT_TRUE(HasLine(crash.text, "Log: " + logPath)) << crash.text;
}

// What every dump ends with: return addresses, then the memory map, which
// names the program (the test binary) so that the addresses can be resolved.
void ExpectBacktraceAndMemoryMap(const std::string& text) {
    const std::size_t backtrace = text.find("\nBacktrace:\n#0 0x");
    const std::size_t map = text.find("\nMemory map:\n");
    ASSERT_NE(backtrace, std::string::npos) << text;
    ASSERT_NE(map, std::string::npos) << text;
    EXPECT_LT(backtrace, map);
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find(program, map), std::string::npos) << "the map names " << program;
}

TEST(CrashDump, NullWriteIsDumpedWithTheFaultThreadBacktraceAndMap) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            WriteThroughNull();
        });
        const std::string log = NotedLog();
        EXPECT_TRUE(log.starts_with("Viewer\\Logs\\View ")) << log;
        ExpectOneDumpNamedAfter(crash, log);
        const std::string& text = crash.text;
        EXPECT_TRUE(text.starts_with("Velkora Viewer crash dump\nCrash: SIGSEGV\nSignal: 11\n")) << text;
        EXPECT_TRUE(HasLine(text, "Address: 0x0000000000000000")) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("\nInstruction: 0x[0-9a-f]{16}\n"))) << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("\nThread: " + std::to_string(crash.ending.pid) + " ")))
            << "the main thread, whose id is the process's: " << text;
        ExpectBacktraceAndMemoryMap(text);
    });
}

TEST(CrashDump, AbortIsDumpedAsSigabrt) {
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            std::abort();
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_TRUE(crash.text.starts_with("Velkora Viewer crash dump\nCrash: SIGABRT\nSignal: 6\n")) << crash.text;
        ExpectBacktraceAndMemoryMap(crash.text);
    });
}

// The escaping exception's type and text, from a thread without a log of
// its own: the dump is named after the main thread's log.
TEST(CrashDump, UncaughtExceptionIsDumpedWithItsTypeAndText) {
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            std::thread([] {
                NoteTheCallingThreadsLog();
                throw std::runtime_error("no way out");
            }).join();
        });
        const std::string log = NotedLog();
        EXPECT_TRUE(log.starts_with("Viewer\\Logs\\View ")) << log;
        ExpectOneDumpNamedAfter(crash, log);
        EXPECT_TRUE(crash.text.starts_with("Velkora Viewer crash dump\nCrash: std::terminate\n"
                                           "Exception: St13runtime_error\nWhat: no way out\n"))
            << crash.text;
        ExpectBacktraceAndMemoryMap(crash.text);
    });
}

TEST(CrashDump, TerminateWithoutAnExceptionIsDumpedToo) {
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            std::terminate();
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_TRUE(crash.text.starts_with("Velkora Viewer crash dump\nCrash: std::terminate\nException: \nWhat: \n"))
            << crash.text;
    });
}

// Two threads have logs of their own; a third crashes. Its lines go to the
// registered log with the lowest thread id, and so does the dump's name.
TEST(CrashDump, ThreadWithoutALogOfItsOwnIsNamedAfterTheFallbackLog) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            std::latch opened(1);
            std::thread([&] {
                LogOpenForThread("OpenGL");
                opened.count_down();
                StayForGood();
            }).detach();
            opened.wait();
            InstallHandler();
            std::thread([] {
                NoteTheCallingThreadsLog();
                WriteThroughNull();
            }).join();
        });
        const std::string log = NotedLog();
        EXPECT_TRUE(log.starts_with("Viewer\\Logs\\View ")) << "the main thread's id is the lowest: " << log;
        ExpectOneDumpNamedAfter(crash, log);
        EXPECT_FALSE(std::regex_search(crash.text, std::regex("\nThread: " + std::to_string(crash.ending.pid) + " ")))
            << "another thread than the main one crashed: " << crash.text;
    });
}

TEST(CrashDump, ThreadWithALogOfItsOwnIsNamedAfterIt) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            std::thread([] {
                LogOpenForThread("OpenGL");
                NoteTheCallingThreadsLog();
                WriteThroughNull();
            }).join();
        });
        const std::string log = NotedLog();
        EXPECT_TRUE(log.starts_with("Viewer\\Logs\\OpenGL ")) << log;
        ExpectOneDumpNamedAfter(crash, log);
    });
}

// No log was ever opened, so no logs folder exists either: the handler
// makes it, and the name is the stamp alone.
TEST(CrashDump, WithoutAnyLogTheDumpIsNamedByTheStampAlone) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            InstallHandler();
            WriteThroughNull();
        });
        ExpectOneDumpNamedAfter(crash, "");
    });
}

// The handler never takes the log lock: a crash while another thread holds
// it, or is busy logging, still dumps and ends, well within the limit.
// `busy` runs on the other thread and counts `started` down once it is in
// the log.
void ExpectCrashBesideABusyLogEnds(void (*busy)(std::latch& started)) {
    const Crash crash = RunCrash(
        [busy] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            std::latch started(1);
            std::thread([&] { busy(started); }).detach();
            started.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            WriteThroughNull();
        },
        std::chrono::seconds(10));
    ExpectOneDumpNamedAfter(crash, NotedLog());
}

TEST(CrashDump, CrashWhileAnotherThreadHoldsTheLogLockStillEnds) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        ExpectCrashBesideABusyLogEnds([](std::latch& started) {
            GlobalLogRegistry().Lock().lock();
            started.count_down();
            StayForGood();
        });
    });
}

TEST(CrashDump, CrashWhileAnotherThreadLogsStillEnds) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        ExpectCrashBesideABusyLogEnds([](std::latch& started) {
            Log("first", false);
            started.count_down();
            for (;;) Log(std::string(200, 'x'), false);
        });
    });
}

struct RaisedSignal {
    int signal;
    const char* name;
};

void PrintTo(const RaisedSignal& raised, std::ostream* out) { *out << raised.name; }

class CrashDumpSignal : public ::testing::TestWithParam<RaisedSignal> {};

TEST_P(CrashDumpSignal, IsDumpedUnderItsName) {
    const RaisedSignal raised = GetParam();
    InChildProcess([raised] {
        const Crash crash = RunCrash([raised] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            raise(raised.signal);
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_TRUE(crash.text.starts_with(std::string("Velkora Viewer crash dump\nCrash: ") + raised.name +
                                           "\nSignal: " + std::to_string(raised.signal) + "\n"))
            << crash.text;
    });
}

INSTANTIATE_TEST_SUITE_P(Raised, CrashDumpSignal,
                         ::testing::Values(RaisedSignal{SIGSEGV, "SIGSEGV"}, RaisedSignal{SIGBUS, "SIGBUS"},
                                           RaisedSignal{SIGILL, "SIGILL"}, RaisedSignal{SIGABRT, "SIGABRT"}),
                         [](const ::testing::TestParamInfo<RaisedSignal>& info) {
                             return std::string(info.param.name);
                         });

// A division by zero is start-up's business: the handler leaves SIGFPE alone.
TEST(CrashDump, FloatingPointSignalIsNotTaken) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            raise(SIGFPE);
        });
        EXPECT_TRUE(crash.ending.inTime);
        // Killed by the signal; under the thread sanitizer, which keeps
        // SIGFPE for itself, ended with its report.
        if (!kUnderThreadSanitizer) {
            EXPECT_EQ(crash.ending.signal, SIGFPE);
        }
        EXPECT_FALSE(crash.ending.exited && crash.ending.exitCode == 0);
        EXPECT_TRUE(crash.dumps.empty());
    });
}

// The main thread runs out of stack: the handler runs on the alternate
// stack Install gave it.
volatile bool deeperStill = true;
int Deeper(int depth) {
    volatile char room[1024];
    room[0] = char(depth);
    return deeperStill ? Deeper(depth + 1) + room[0] : room[0];
}

TEST(CrashDump, StackOverflowOnTheInstallingThreadIsDumped) {
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            Deeper(0);
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_TRUE(crash.text.starts_with("Velkora Viewer crash dump\nCrash: SIGSEGV\n")) << crash.text;
    });
}

// Each kind of thread the program starts runs out of stack: the handler runs
// on the alternate stack the thread got at its start, and the dump is named
// after the log of the crashing thread.
struct ThreadStarter {
    const char* name;
    void (*start)(std::function<void()> body);
};

void PrintTo(const ThreadStarter& starter, std::ostream* out) { *out << starter.name; }

class OverflowingThread : public CThread {
public:
    explicit OverflowingThread(std::function<void()> body) : body_(std::move(body)) {}
    std::uint32_t Run(std::uint64_t) override {
        body_();
        return 0;
    }

private:
    std::function<void()> body_;
};

const ThreadStarter kThreadStarters[] = {
    {"RunAsync", [](std::function<void()> body) { RunAsync("Overflow", std::move(body)); }},
    {"BackgroundWorker",
     [](std::function<void()> body) {
         StartBackgroundTaskThread();
         PostBackgroundTask("Overflow", std::move(body));
     }},
    {"OpenGLWorker",
     [](std::function<void()> body) {
         StartGLTaskThread(GLWorkerContext{});
         PostGLTask("Overflow", std::move(body));
     }},
    {"CThread",
     [](std::function<void()> body) {
         // Never deleted: the process ends in the crash.
         static_cast<void>((new OverflowingThread(std::move(body)))->Start(0));
     }},
};

class CrashDumpOnThread : public testing::TestWithParam<ThreadStarter> {};

TEST_P(CrashDumpOnThread, StackOverflowIsDumped) {
    const ThreadStarter starter = GetParam();
    InChildProcess([starter] {
        const Crash crash = RunCrash([starter] {
            LogOpenForThread("View");
            InstallHandler();
            starter.start([] {
                NoteTheCallingThreadsLog();
                Deeper(0);
            });
            StayForGood();
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_TRUE(crash.text.starts_with("Velkora Viewer crash dump\nCrash: SIGSEGV\n")) << crash.text;
        // Not the main thread's crash.
        EXPECT_FALSE(std::regex_search(crash.text, std::regex("\nThread: " + std::to_string(crash.ending.pid) + " ")))
            << crash.text;
    });
}

INSTANTIATE_TEST_SUITE_P(Threads, CrashDumpOnThread, testing::ValuesIn(kThreadStarters),
                         [](const testing::TestParamInfo<ThreadStarter>& info) {
                             return std::string(info.param.name);
                         });

// Two threads crash at the same moment: the first to take the dump lock
// writes its dump whole and ends the process; the other never writes.
TEST(CrashDump, ThreadsCrashingTogetherLeaveOneWholeDump) {
    InChildProcess([] {
        const Crash crash = RunCrash([] {
            LogOpenForThread("View");
            InstallHandler();
            NoteTheCallingThreadsLog();
            std::latch start(3);
            std::vector<std::thread> crashing;
            for (int i = 0; i < 2; ++i)
                crashing.emplace_back([&, i] {
                    start.arrive_and_wait();
                    WriteThroughNull(i + 1);
                });
            start.arrive_and_wait();
            for (auto& thread : crashing) thread.join();
        });
        ExpectOneDumpNamedAfter(crash, NotedLog());
        EXPECT_EQ(crash.text.find("Velkora Viewer crash dump", 1), std::string::npos) << "one crash only";
        ExpectBacktraceAndMemoryMap(crash.text);
        EXPECT_TRUE(crash.text.ends_with("\n")) << "the map is written to its end";
    });
}

// A log file name that leaves no room for the stamp in a file name is cut
// at its end; the stamp and ".dmp" stay, and the dump lands in the folder.
TEST(CrashDump, LogNameTooLongForAFileNameIsCut) {
    SKIP_UNDER_ADDRESS_SANITIZER();
    InChildProcess([] {
        const std::string longName(300, 'n');
        const Crash crash = RunCrash([&] {
            LogOpenForThread(longName);
            InstallHandler();
            NoteTheCallingThreadsLog();
            WriteThroughNull();
        });
        EXPECT_TRUE(crash.ending.exited);
        EXPECT_EQ(crash.ending.exitCode, 0);
        ASSERT_EQ(crash.dumps.size(), 1u);
        const std::string& name = crash.dumps[0];
        EXPECT_EQ(name.size(), platform::CrashHandler::kNameCapacity);
        EXPECT_TRUE(name.starts_with(FileNameOf(NotedLog()).substr(0, 235) + ".")) << name;
        EXPECT_TRUE(std::regex_match(name.substr(235), std::regex(R"(\.\d{8} \d{6}\.dmp)"))) << name;
    });
}

}  // namespace
