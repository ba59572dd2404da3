// The log table and the line format, on registries of the tests' own so that
// each test starts from an empty table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/support/LogTestSupport.h"
#include "foundation/support/ThreadTestSupport.h"
#include "foundation/logging/LogRegistry.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/process/ThreadId.h"

namespace {

using logtest::AfterTimeStamp;
using logtest::CrlfLines;
using logtest::ReadBytes;

std::time_t ParseUtc(const std::string& stamp) {
    std::tm utc{};
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec) != 6) {
        // Lies before any real clock value, so an unreadable stamp fails the check against the
        // time before the write.
        return -1;
    }
    // tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2. timegm then reads
    // the fields as UTC, where mktime would apply the local time zone.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return timegm(&utc);
}

class LogRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = logtest::FreshFolder(); }
    // The folder and the name are joined without a separator, so folder_ has to end with a
    // backslash.
    String PathOf(const char* name) const { return folder_ + name + ".log"; }
    std::vector<std::string> LinesOf(const char* name) const {
        return CrlfLines(ReadBytes(PathOf(name)));
    }

    String folder_;
    LogRegistry registry_;
};

TEST_F(LogRegistryTest, LineIsUtcTimeStampBlankIndentAndMessageEndedByCrlf) {
    registry_.Open(100, PathOf("a"));
    // The clock is read on both sides of the write, so a stamp in local time would fall outside
    // wherever the zone differs from UTC.
    const std::time_t before = std::time(nullptr);
    registry_.Write(100, String(), String("hello"), false);
    const std::time_t after = std::time(nullptr);

    const std::string bytes = ReadBytes(PathOf("a"));
    // The stamp is the first 19 bytes. Of the two blanks after it, one stands before the empty
    // category and one before the message; the comparison runs to the end of the file, so nothing
    // may follow.
    EXPECT_TRUE(logtest::StartsWithLineStamp(bytes) && bytes.substr(19) == "  hello\r\n") << bytes;
    const std::time_t stamped = ParseUtc(bytes.substr(0, 19));
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, after);
}

TEST_F(LogRegistryTest, LinesAreAppendedNeverOverwritten) {
    registry_.Open(100, PathOf("a"));
    for (const char* message : {"one", "two", "three"}) {
        registry_.Write(100, String(), String(message), false);
    }
    const auto lines = LinesOf("a");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AfterTimeStamp(lines[0]), " one");
    EXPECT_EQ(AfterTimeStamp(lines[2]), " three");
}

TEST_F(LogRegistryTest, ScopesIndentByTwoBlanksAndNeverBelowZero) {
    registry_.Open(100, PathOf("a"));
    const struct {
        const char* message;
        int change;
        const char* expected;
    } steps[] = {
        {"start", 0, " start"},
        {"outer {", +1, " outer {"},
        {"in outer", 0, "   in outer"},
        {"inner {", +1, "   inner {"},
        {"in inner", 0, "     in inner"},
        {"} inner", -1, "   } inner"},
        {"} outer", -1, " } outer"},
        {"} unmatched", -1, " } unmatched"},
        {"still at zero", 0, " still at zero"},
    };
    // A +1 counts from the next line on, a -1 already for its own line, so the opening and closing
    // lines of a scope stand at the same depth. "inner {" is written at depth 1 and raises it to
    // 2; "} inner" first lowers it to 1. The unmatched close finds 0 and leaves it there.
    for (const auto& step : steps) registry_.Write(100, String(), String(step.message), false, step.change);
    const auto lines = LinesOf("a");
    ASSERT_EQ(lines.size(), std::size(steps));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(AfterTimeStamp(lines[i]), steps[i].expected) << "line " << i;
    }
}

TEST_F(LogRegistryTest, CategoryFollowsTheTimeStampAndPrecedesTheIndent) {
    registry_.Open(100, PathOf("a"));
    registry_.Write(100, String("[relay 1]"), String("connected"), false);
    // Opens a scope, so the next line has an indent. In "[relay 1]   inside" the first blank
    // always follows the category, and the other two are the indent.
    registry_.Write(100, String(), String("open"), false, +1);
    registry_.Write(100, String("[relay 1]"), String("inside"), false);
    const auto lines = LinesOf("a");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(AfterTimeStamp(lines[0]), "[relay 1] connected");
    EXPECT_EQ(AfterTimeStamp(lines[2]), "[relay 1]   inside");
}

TEST_F(LogRegistryTest, LineFeedsBecomeBlanksAndCarriageReturnsStay) {
    registry_.Open(100, PathOf("a"));
    // Each line feed turns into one blank, also the one at the end, so a message cannot spread
    // over several lines of the file.
    registry_.Write(100, String(), String("first\nsecond\n"), false);
    // The file then holds "\r\r\n"; the message's own carriage return stays in front of the line
    // end.
    registry_.Write(100, String(), String("ends in cr\r"), false);
    registry_.Write(100, String(), String(), false);
    const std::string bytes = ReadBytes(PathOf("a"));
    const auto lines = CrlfLines(bytes);
    ASSERT_EQ(lines.size(), 3u) << bytes;
    EXPECT_EQ(AfterTimeStamp(lines[0]), " first second ");
    EXPECT_EQ(AfterTimeStamp(lines[1]), " ends in cr\r");
    EXPECT_EQ(lines[2].size(), 21u) << "time stamp, blank, empty category, one indent blank";
    EXPECT_EQ(lines[2].substr(19), "  ");
}

TEST_F(LogRegistryTest, EchoCopiesTheBareMessageToStandardOutput) {
    registry_.Open(100, PathOf("a"));
    ::testing::internal::CaptureStdout();
    // Echoed without time stamp or category. The +1 opens a scope, yet "indented" comes out
    // without blanks: the indent belongs to the file only.
    registry_.Write(100, String("cat"), String("a\nb"), true, +1);
    registry_.Write(100, String(), String("indented"), true);
    registry_.Write(100, String(), String("cr\r"), true);
    registry_.Write(100, String(), String(), true);
    registry_.Write(100, String(), String("quiet"), false);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "a b\nindented\ncr\r\n");
}

TEST_F(LogRegistryTest, ThreadWithoutALogWritesIntoTheLowestThreadId) {
    // The higher id is opened first, so a fallback to the first entry registered would pick the
    // wrong file.
    registry_.Open(7000, PathOf("t7000"));
    registry_.Open(5000, PathOf("t5000"));
    // The two strays lie below and above both registered ids; either way the lowest entry gets the
    // line, not the nearest.
    registry_.Write(1234, String(), String("stray"), false);
    registry_.Write(9999, String(), String("other stray"), false);
    registry_.Write(7000, String(), String("own"), false);

    EXPECT_EQ(registry_.CurrentPath(1234), PathOf("t5000"));
    const auto low = LinesOf("t5000");
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(AfterTimeStamp(low[0]), " stray");
    EXPECT_EQ(AfterTimeStamp(low[1]), " other stray");
    const auto high = LinesOf("t7000");
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(AfterTimeStamp(high[0]), " own");
}

TEST_F(LogRegistryTest, LowestIdIsComparedAsASignedNumber) {
    registry_.Open(5, PathOf("small"));
    // As a signed 32-bit number this is -2147483647, which is below 5; compared unsigned, 5 would
    // win.
    registry_.Open(0x80000001u, PathOf("negative"));
    EXPECT_EQ(registry_.CurrentPath(77), PathOf("negative"));
    EXPECT_EQ(registry_.Find(77)->threadId, 0x80000001u);
}

TEST_F(LogRegistryTest, FallbackScopesChangeTheSharedEntrysIndent) {
    registry_.Open(10, PathOf("a"));
    // Thread 99 has no entry, so its scope raises the indent of entry 10. The indent belongs to
    // the entry and not to the thread that writes.
    registry_.Write(99, String(), String("stray scope"), false, +1);
    registry_.Write(10, String(), String("owner inside"), false);
    const auto lines = LinesOf("a");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterTimeStamp(lines[1]), "   owner inside");
}

TEST_F(LogRegistryTest, EmptyRegistryDropsLinesAndHasNoPath) {
    EXPECT_EQ(registry_.Find(1), nullptr);
    EXPECT_EQ(registry_.CurrentPath(1), "");
    registry_.Write(1, String(), String("lost"), false);
    // A dropped line creates no file either.
    EXPECT_TRUE(std::filesystem::is_empty(ToNativePath(folder_)));
}

TEST_F(LogRegistryTest, OpeningTwiceKeepsTheFirstFile) {
    registry_.Open(100, PathOf("first"));
    registry_.Open(100, PathOf("second"));
    registry_.Write(100, String(), String("line"), false);
    EXPECT_EQ(registry_.CurrentPath(100), PathOf("first"));
    EXPECT_EQ(LinesOf("first").size(), 1u);
    // The second Open for an id is ignored, so nothing is ever written under its path.
    EXPECT_FALSE(std::filesystem::exists(ToNativePath(PathOf("second"))));
}

TEST_F(LogRegistryTest, MissingFolderLosesTheLineQuietly) {
    registry_.Open(100, folder_ + "no such folder\\a.log");
    ::testing::internal::CaptureStdout();
    registry_.Write(100, String(), String("echoed anyway"), true);
    // The echo does not depend on the file. Comparing the whole output also shows that no error
    // text is printed there.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "echoed anyway\n");
}

// A crash or signal handler logs on a thread that may have been stopped
// inside a log call, with the lock held. Run in a child process: were the
// lock not recursive, the writer would hang there for good.
TEST(LogRegistryLock, AThreadHoldingTheLockCanStillWriteALine) {
    threadtest::InChildProcess([] {
        LogRegistry registry;
        registry.Open(100, "held.log");
        Semaphore written(0);
        // Detached, because joining a writer that hangs would hang the child as well; the timed
        // wait below then reports it.
        std::thread([&] {
            // Write takes the lock a second time on the same thread, which a plain mutex would not
            // allow.
            std::lock_guard<std::recursive_mutex> interrupted(registry.Lock());
            registry.Write(100, String(), String("from the handler"), false);
            written.Release();
        }).detach();
        ASSERT_TRUE(written.Wait(threadtest::kPatienceMilliseconds)) << "the log lock is not recursive";
        const auto lines = CrlfLines(ReadBytes("held.log"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(AfterTimeStamp(lines[0]), " from the handler");
    });
}

// The crash handler's lookup must give the entry the writers use, whatever
// the order of registration.
TEST_F(LogRegistryTest, LookupWithoutTheLockFindsTheSameEntryAsTheWriters) {
    EXPECT_EQ(registry_.FindWithoutLock(1), nullptr);
    // Neither rising nor falling, with the lowest signed id in second place, so neither the first
    // nor the last entry is the right fallback.
    const std::uint32_t registered[] = {7000, 0x80000001u, 5000, 9000};
    for (std::uint32_t id : registered) registry_.Open(id, PathOf(std::to_string(id).c_str()));
    // A repeated Open must not give the lock-free lookup a second entry for 5000 to find.
    registry_.Open(5000, PathOf("second open"));
    // The first four have entries of their own. 1, 6000 and 0xFFFFFFFF, which is -1 signed, have
    // none and fall back to 0x80000001.
    for (std::uint32_t id : {7000u, 0x80000001u, 5000u, 9000u, 1u, 6000u, 0xFFFFFFFFu}) {
        const LoggerFile* unlocked = registry_.FindWithoutLock(id);
        ASSERT_NE(unlocked, nullptr) << id;
        EXPECT_EQ(unlocked, registry_.Find(id)) << id;
        EXPECT_EQ(unlocked->path, registry_.CurrentPath(id)) << id;
    }
    EXPECT_EQ(registry_.FindWithoutLock(5000)->path, PathOf("5000"));
    EXPECT_EQ(registry_.FindWithoutLock(42)->threadId, 0x80000001u);
}

// A crash on one thread while another holds the lock for good: the lookup
// must not wait for it. In a child process, so a hang cannot outlive the test.
TEST(LogRegistryLock, LookupWithoutTheLockDoesNotWaitForAHolder) {
    threadtest::InChildProcess([] {
        LogRegistry registry;
        registry.Open(100, "held.log");
        // held tells that the lock is taken, done lets the holder go. Without the first, the
        // lookup might run before the lock is held and prove nothing.
        Semaphore held(0);
        Semaphore done(0);
        std::thread holder([&] {
            std::lock_guard<std::recursive_mutex> guard(registry.Lock());
            held.Release();
            done.Wait(threadtest::kPatienceMilliseconds);
        });
        ASSERT_TRUE(held.Wait(threadtest::kPatienceMilliseconds));
        // On a thread of its own: were it to wait, the child would end with
        // the failure below instead of hanging.
        Semaphore found(0);
        const LoggerFile* entry = nullptr;
        std::thread([&] {
            entry = registry.FindWithoutLock(200);
            found.Release();
        }).detach();
        // Waiting for found also orders the threads: entry is read below only after the lookup has
        // stored it.
        const bool answered = found.Wait(threadtest::kPatienceMilliseconds);
        if (!answered) {
            std::fprintf(stderr, "the lookup waited for the lock\n");
            // Ends the child at once and runs no destructors; destroying the holder, still
            // joinable here, would call std::terminate.
            std::_Exit(1);
        }
        done.Release();
        holder.join();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->path, "held.log");
    });
}

// Registration goes on while a crash handler looks: the reader sees each
// entry whole or not at all (the sanitizer build checks the publication).
TEST_F(LogRegistryTest, LookupWithoutTheLockWhileThreadsRegister) {
    constexpr std::uint32_t kEntries = 200;
    // Lets both threads start together, so that the lookups overlap the registrations.
    std::latch start(2);
    std::thread registering([&] {
        start.arrive_and_wait();
        // Counts down, so each Open brings a new lowest id and changes what the lookup should
        // find.
        for (std::uint32_t id = kEntries; id >= 1; --id) registry_.Open(id, PathOf(std::to_string(id).c_str()));
    });
    start.arrive_and_wait();
    // One above the highest id, so the first entry seen passes the check whichever it is.
    std::uint32_t lowestSeen = kEntries + 1;
    while (lowestSeen > 1) {
        // Id 0 is never registered, so the lookup always takes the fallback to the lowest entry.
        const LoggerFile* entry = registry_.FindWithoutLock(0);
        // Nothing is found until the first entry has been published.
        if (!entry) continue;
        // The path is derived from the id, so an entry seen half written would not match itself.
        ASSERT_EQ(entry->path, PathOf(std::to_string(entry->threadId).c_str()));
        ASSERT_LE(entry->threadId, lowestSeen) << "the lowest registered id only ever falls";
        lowestSeen = entry->threadId;
    }
    registering.join();
    EXPECT_EQ(registry_.FindWithoutLock(0)->threadId, 1u);
}

TEST_F(LogRegistryTest, RealThreadsFallBackToTheLowestRegisteredThread) {
    std::uint32_t ids[2] = {};
    // Three arrivals: the two owners and this thread, which goes on only when both entries exist
    // and both own lines are written.
    std::latch registered(3);
    std::latch written(1);
    std::vector<std::thread> owners;
    for (int i = 0; i < 2; ++i) {
        owners.emplace_back([&, i] {
            ids[i] = CurrentThreadId();
            registry_.Open(ids[i], PathOf(i == 0 ? "first" : "second"));
            registry_.Write(ids[i], String(), String("own line"), false);
            registered.count_down();
            // Stay alive so that no later thread can be given this id.
            written.wait();
        });
    }
    registered.count_down();
    registered.wait();
    std::thread stray([&] { registry_.Write(CurrentThreadId(), String(), String("stray"), false); });
    stray.join();
    // The main thread has no entry in this registry either, so it is a second stray.
    registry_.Write(CurrentThreadId(), String(), String("main"), false);
    written.count_down();
    for (auto& owner : owners) owner.join();

    ASSERT_NE(ids[0], ids[1]);
    // Compares as the registry does, with signed ids; the system hands the ids out, so the test
    // has to work out which file gets the strays.
    const bool firstIsLowest = static_cast<std::int32_t>(ids[0]) < static_cast<std::int32_t>(ids[1]);
    const auto lowest = LinesOf(firstIsLowest ? "first" : "second");
    const auto other = LinesOf(firstIsLowest ? "second" : "first");
    ASSERT_EQ(lowest.size(), 3u);
    EXPECT_EQ(AfterTimeStamp(lowest[1]), " stray");
    EXPECT_EQ(AfterTimeStamp(lowest[2]), " main");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(AfterTimeStamp(other[0]), " own line");
}

TEST_F(LogRegistryTest, ThreadsSharingOneFileWriteWholeLinesInOrder) {
    // Two threads opening logs of the same name within one second get the
    // same path; strays fall back to one of them. No line may be torn.
    constexpr int kLines = 300;
    constexpr int kWriters = 4;
    const String shared = PathOf("View 20240101 120000");
    std::latch start(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::uint32_t id = CurrentThreadId();
            // Writers 0 and 1 make two entries with one path; writers 2 and 3 own none and fall
            // back to one of these.
            if (w < 2) registry_.Open(id, shared);
            // Each writer arrives after its Open, so both entries exist before the first line and
            // no stray's line is dropped.
            start.arrive_and_wait();
            for (int i = 0; i < kLines; ++i) {
                registry_.Write(id, String(), String::Format("w%d %d", w, i), false);
            }
        });
    }
    for (auto& writer : writers) writer.join();

    const auto lines = CrlfLines(ReadBytes(shared));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines * kWriters));
    // A writer not met before starts at 0, so its lines must come as 0, 1, 2 and so on, whatever
    // lines of others stand between them.
    std::map<int, int> next;
    for (const std::string& text : lines) {
        const logtest::NumberedLine line = logtest::ParseNumberedLine(text, "w");
        ASSERT_NE(line.writer, -1) << text;
        EXPECT_EQ(line.number, next[line.writer]++) << "writer " << line.writer;
    }
    // Each count must reach 300, so the 1200 lines are shared evenly and no writer's last lines
    // are missing.
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(next[w], kLines);
}

}  // namespace
