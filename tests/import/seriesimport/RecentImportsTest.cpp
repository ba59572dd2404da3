// The recent-imports list and its file "Recents.xml": what a file gives,
// what Add writes, the order by time, and a write killed midway.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "import/seriesimport/RecentImports.h"
#include "foundation/files/File.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using Entries = RecentImports::Entries;

// RecentImports keeps its list and clock outside any object, so one test's state would reach the
// next. The fixture empties the list on both sides of each test and gives direct access to the
// file's bytes, so that tests can check what is on disk apart from what is in memory.
class RecentImportsFile : public ::testing::Test {
protected:
    void SetUp() override { RecentImports::Forget(); }
    void TearDown() override {
        RecentImports::Forget();
        // A test's clock may refer to a local variable of its body, as the one counting from 5000
        // does, so it must not stay installed after the test.
        RecentImports::SetClock(nullptr);
    }

    // The path is asked for on each call because the killed-write test changes WorkingDirectory
    // midway.
    static std::string Path() { return ToNativePath(RecentImports::GetPath()); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following Load. Earlier contents are replaced.
    static void WriteFile(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
    static std::string ReadFile() {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The list after loading this file into an empty one.
    static Entries Loaded(const std::string& text) {
        WriteFile(text);
        RecentImports::Forget();
        RecentImports::Load();
        return RecentImports::GetEntries();
    }

    // As a member, the scope is set up before SetUp and lasts until after TearDown, so both run
    // within it.
    testsupport::WorkingDirectoryScope scope;
};

struct FileCase {
    const char* name;
    std::string text;
    Entries expected;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// The file-size limit kills the writer (SIGXFSZ) once it has written 100
// bytes of a list some thousand bytes long.
[[noreturn]] void AddUnderAFileSizeLimit() {
    // The default action ends the process. If the signal were ignored, the write would merely fail
    // and the child would live on.
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    // With its time, an item takes about 45 characters, so a few additions already pass the 100
    // bytes.
    for (int i = 0; i < 200; ++i) RecentImports::Add("a_series_key_long_enough_" + std::to_string(i));
    // Reached only if no write was stopped. A normal exit does not satisfy KilledBySignal, so the
    // test then fails.
    std::_Exit(0);
}

class RecentImportsFileCases : public RecentImportsFile, public ::testing::WithParamInterface<FileCase> {};

}  // namespace

TEST_P(RecentImportsFileCases, GiveTheirList) { EXPECT_EQ(Loaded(GetParam().text), GetParam().expected); }

// Count is an upper limit on the items read: 5 with two items gives both, 1 gives only the first,
// and a missing or non-numeric one gives none. In the last case the leading "Other" uses up none
// of the 3, which go to k1 at 10, k2 at 5 and k1 again at 30.
INSTANTIATE_TEST_SUITE_P(
    Files, RecentImportsFileCases,
    ::testing::Values(
        FileCase{"Written", "<Root Count=\"2\"><Item A=\"k1\" B=\"10\"/><Item A=\"k2\" B=\"20\"/></Root>",
                 {{"k1", 10}, {"k2", 20}}},
        FileCase{"CountAboveTheItems", "<Root Count=\"5\"><Item A=\"k1\" B=\"10\"/><Item A=\"k2\" B=\"20\"/></Root>",
                 {{"k1", 10}, {"k2", 20}}},
        FileCase{"CountBelowTheItems", "<Root Count=\"1\"><Item A=\"k1\" B=\"10\"/><Item A=\"k2\" B=\"20\"/></Root>",
                 {{"k1", 10}}},
        FileCase{"CountMissing", "<Root><Item A=\"k1\" B=\"10\"/></Root>", {}},
        FileCase{"CountNotANumber", "<Root Count=\"abc\"><Item A=\"k1\" B=\"10\"/></Root>", {}},
        FileCase{"NoRoot", "<Other Count=\"1\"><Item A=\"k1\" B=\"10\"/></Other>", {}},
        FileCase{"TwoWordKeyKeepsItsFirstWord", "<Root Count=\"1\"><Item A=\"first second\" B=\"7\"/></Root>",
                 {{"first", 7}}},
        FileCase{"MissingTimeIsZero", "<Root Count=\"1\"><Item A=\"k1\"/></Root>", {{"k1", 0}}},
        FileCase{"TimeBeyond32Bits", "<Root Count=\"1\"><Item A=\"k1\" B=\"9000000000\"/></Root>",
                 {{"k1", 9000000000LL}}},
        // After the first "Item", each following element counts, whatever
        // its name; a repeated key takes the later time.
        FileCase{"FollowingElementsAndARepeatedKey",
                 "<Root Count=\"3\"><Other A=\"x\" B=\"1\"/><Item A=\"k1\" B=\"10\"/><Entry A=\"k2\" B=\"5\"/>"
                 "<Item A=\"k1\" B=\"30\"/></Root>",
                 {{"k1", 30}, {"k2", 5}}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(RecentImportsFile, MalformedXmlLeavesTheListAlone) {
    RecentImports::SetClock([] { return std::int64_t(100); });
    RecentImports::Add("kept");
    // This replaces the good file that Add has just written. Load then runs without Forget, so a
    // reader that emptied the list before parsing would lose "kept".
    WriteFile("<Root Count=\"1\"><Item A=\"other\" B=\"1\"></Root");
    RecentImports::Load();
    EXPECT_EQ(RecentImports::GetEntries(), (Entries{{"kept", 100}}));
}

// The addition writes the file, and the list it could not read would be
// lost: it is moved aside first, and the log says where.
TEST_F(RecentImportsFile, AnUnreadableFileIsMovedAsideBeforeAnAdditionWritesTheList) {
    const std::string malformed = "<Root Count=\"2\">\n<Item A=\"mine\" B=\"1\"/>\n<Item A=\"cut";
    WriteFile(malformed);
    RecentImports::SetClock([] { return std::int64_t(42); });
    testsupport::LogCapture log;
    RecentImports::Add("new");
    // Loaded writes the same text back and reads it into an empty list, so this checks the file
    // and not the memory. The item "mine" is not carried over; it survives only in the file moved
    // aside.
    EXPECT_EQ(Loaded(ReadFile()), (Entries{{"new", 42}}));
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Path()).parent_path()))
        if (entry.path().filename().string().rfind("Recents.xml.bad-", 0) == 0) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), malformed);
    bool said = false;
    // Only the fixed parts of the message are compared, since the parser's own words and the end
    // of the new file name are not known here.
    for (const std::string& message : log.Messages())
        said = said || (message.rfind("Unable to read " + RecentImports::GetPath() + " (line 3: ", 0) == 0 &&
                        message.find("), moved it to " + RecentImports::GetPath() + ".bad-") != std::string::npos);
    EXPECT_TRUE(said) << ::testing::PrintToString(log.Messages());
}

TEST_F(RecentImportsFile, AHugeCountReadsEachItemOnceAndReturnsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    // The count is the largest 32-bit signed number, 2^31 - 1, so the reading has to end when the
    // elements run out, not when the count is reached.
    EXPECT_EQ(Loaded("<Root Count=\"2147483647\"><Item A=\"a\" B=\"1\"/><Item A=\"b\" B=\"2\"/></Root>"),
              (Entries{{"a", 1}, {"b", 2}}));
    // Not a timing goal: reading the two items again for 2^31 passes would
    // take minutes, which the test's own timeout would end first.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(RecentImportsFile, AddWritesTheListInKeyOrderWithoutDeclarationAndLogs) {
    testsupport::LogCapture log;
    RecentImports::SetClock([] { return std::int64_t(1700000000); });
    // The keys go in against their order, so finding a_key first in the file cannot be a result of
    // the order of insertion.
    RecentImports::Add("b_key");
    RecentImports::Add("a_key");
    EXPECT_TRUE(log.HasMessage("Saved Recent Import Information"));
    const std::string text = ReadFile();
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_LT(text.find("a_key"), text.find("b_key")) << text;
    EXPECT_NE(text.find("<Root Count=\"2\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Item A=\"a_key\" B=\"1700000000\"/>"), std::string::npos) << text;
    EXPECT_EQ(Loaded(text), (Entries{{"a_key", 1700000000}, {"b_key", 1700000000}})) << "a round trip";
}

TEST_F(RecentImportsFile, TheSameKeyTwiceKeepsOneItemWithTheLaterTime) {
    std::int64_t now = 5000;
    // The clock captures the variable by reference, so raising it by one makes the second addition
    // happen at 5001.
    RecentImports::SetClock([&now] { return now; });
    RecentImports::Add("series");
    now += 1;
    RecentImports::Add("series");
    EXPECT_EQ(Loaded(ReadFile()), (Entries{{"series", 5001}}));
}

TEST_F(RecentImportsFile, AddReadsTheFileFirstWhenTheListIsEmpty) {
    WriteFile("<Root Count=\"1\"><Item A=\"earlier\" B=\"3\"/></Root>");
    RecentImports::SetClock([] { return std::int64_t(9); });
    // Add writes the whole list, so without reading the file first it would leave only "later" in
    // it.
    RecentImports::Add("later");
    EXPECT_EQ(Loaded(ReadFile()), (Entries{{"earlier", 3}, {"later", 9}}));
}

TEST_F(RecentImportsFile, ByTimeOldestFirstAndEqualTimesInKeyOrder) {
    WriteFile("<Root Count=\"4\"><Item A=\"d\" B=\"2\"/><Item A=\"c\" B=\"1\"/><Item A=\"b\" B=\"2\"/>"
              "<Item A=\"a\" B=\"2\"/></Root>");
    const auto byTime = RecentImports::GetByTime();  // loads the file: the list is empty
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& [time, key] : byTime) order.emplace_back(time, key);
    // The file lists d, c, b, a. Key c comes first with time 1, and the three with time 2 follow
    // as a, b, d, which is neither the file's order nor its reverse.
    EXPECT_EQ(order, (std::vector<std::pair<std::int64_t, std::string>>{{1, "c"}, {2, "a"}, {2, "b"}, {2, "d"}}));
}

TEST_F(RecentImportsFile, AFailedWriteIsNotReportedAndLeavesTheList) {
    testsupport::LogCapture log;
    RecentImports::SetClock([] { return std::int64_t(4); });
    // A directory at that path makes the write fail whatever the user's rights, which a read-only
    // file would not do for root.
    std::filesystem::create_directory(Path());  // a folder where the file goes
    RecentImports::Add("key");
    EXPECT_FALSE(log.HasMessage("Saved Recent Import Information"));
    // The entry stays in memory, so a failed save does not lose the import for the running
    // program.
    EXPECT_EQ(RecentImports::GetEntries(), (Entries{{"key", 4}}));
}

TEST_F(RecentImportsFile, AWriteKilledMidwayLeavesTheEarlierFileReadable) {
    // The death test's child runs this test again up to the statement: both
    // use one folder of a fixed name, where the child finds the earlier file.
    const std::filesystem::path folder = std::filesystem::absolute("recents-killed-write");
    // The child finds the folder already there, and this call accepts that.
    std::filesystem::create_directories(folder);
    WorkingDirectory = folder.string();
    RecentImports::SetClock([] { return std::int64_t(77); });
    RecentImports::Forget();
    // With the old file and the list both gone, "earlier" is the only entry. The child repeats
    // these steps and so writes the same bytes.
    std::filesystem::remove(Path());
    RecentImports::Add("earlier");
    const std::string earlier = ReadFile();
    ASSERT_FALSE(earlier.empty());

    // In this style the child starts the test program anew and runs this test from its beginning,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AddUnderAFileSizeLimit(), ::testing::KilledBySignal(SIGXFSZ), "");
    // Comparing the bytes shows that no part of the unfinished list reached the real path.
    EXPECT_EQ(ReadFile(), earlier);
    EXPECT_EQ(Loaded(ReadFile()), (Entries{{"earlier", 77}}));
    // The folder has a fixed name and must not leave a file behind for a later run.
    std::filesystem::remove_all(folder);
}
