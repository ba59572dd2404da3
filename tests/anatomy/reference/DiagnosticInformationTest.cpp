// The diagnostic information's once-only load: a second call and a call
// during a load only log "File already loaded: ", a missing file is tried
// again on every call, and companions keep their file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/support/ReferenceFiles.h"
#include "support/LogCapture.h"

namespace {

using namespace referencefiles;

class DiagnosticInformationLoad : public testing::Test {
protected:
    // Built from WorkingDirectory at each call, so it follows the folder in force at that moment.
    String Path() const { return WorkingDirectory + "\\Viewer\\Data\\DiagnosticInformation.ykd"; }
    void PlacePhantomFile() { PlaceFile(scope, "DiagnosticInformation.ykd", PhantomFile("DiagnosticInformation.ykd")); }
    // Counts whole messages equal to the text, not messages that contain it. The list is held in a
    // local so that both iterators belong to the same vector.
    std::size_t Count(const testsupport::LogCapture& log, const std::string& message) const {
        const std::vector<std::string> messages = log.Messages();
        return std::size_t(std::count(messages.begin(), messages.end(), message));
    }

    testsupport::WorkingDirectoryScope scope;
};

TEST_F(DiagnosticInformationLoad, SecondCallLogsAlreadyLoadedAndReadsNothing) {
    PlacePhantomFile();
    // The caller owns the loaded flag, so a fresh one makes the loader read again whatever earlier
    // tests have loaded.
    DiagnosticInformationOnce once;
    LoadDiagnosticInformation(once);
    ASSERT_TRUE(once.loaded);
    ASSERT_TRUE(SetReportHeadingOrder(10, 42));  // the report form's change, lost by a second read

    // Capturing starts after the first load, so the log holds what the second call wrote and
    // nothing else.
    testsupport::LogCapture log;
    LoadDiagnosticInformation(once);
    // Compares the whole log: a "Loading" line would fail the test just as a missing message
    // would.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"File already loaded: " + Path()});
    EXPECT_EQ(FindReportHeading(10)->order, 42);
    EXPECT_TRUE(HasReportHeadingOrder(42));
}

TEST_F(DiagnosticInformationLoad, MissingFileLogsOnEveryCallAndLeavesTheFlagClear) {
    DiagnosticInformationOnce once;
    testsupport::LogCapture log;
    LoadDiagnosticInformation(once);
    LoadDiagnosticInformation(once);
    EXPECT_EQ(Count(log, "File Doesn't exist: " + Path()), 2u);
    EXPECT_FALSE(once.loaded);

    PlacePhantomFile();
    // Uses the same flag as the two failed calls, so a missing file must not count as loaded or
    // block a later try.
    LoadDiagnosticInformation(once);
    EXPECT_TRUE(once.loaded);
}

TEST_F(DiagnosticInformationLoad, CallDuringALoadWaitsThenFindsItLoaded) {
    PlacePhantomFile();
    // How the two threads interleave differs from run to run, so the race is repeated, each time
    // with a new flag and log.
    for (int round = 0; round < 5; ++round) {
        DiagnosticInformationOnce once;
        testsupport::LogCapture log;
        std::atomic<int> ready{0};
        auto call = [&] {
            // Each thread reports in and spins until both have, so that the two calls start as
            // close together as possible.
            ++ready;
            while (ready < 2) std::this_thread::yield();
            LoadDiagnosticInformation(once);
        };
        std::thread first(call);
        std::thread second(call);
        first.join();
        second.join();
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(Count(log, "Loading " + Path()), 1u) << "round " << round;
        const auto finished = std::find(messages.begin(), messages.end(), "Finished " + Path());
        const auto already = std::find(messages.begin(), messages.end(), "File already loaded: " + Path());
        ASSERT_NE(already, messages.end()) << "round " << round;
        // Both iterators point into the same vector, so the smaller one is the earlier message. A
        // missing "Finished" would be end() and fail here too.
        EXPECT_LT(finished, already) << "round " << round;
    }
}

TEST_F(DiagnosticInformationLoad, CompanionsKeepFileOrderAndRepeatedKeysTheFirstEntry) {
    // The writes follow the order in which the loader reads: each list starts with its unsigned
    // count, and the values after it are signed.
    WriteRecords(scope, "DiagnosticInformation.ykd",
                 {DiagnosticInformationPassPhrase(), DiagnosticInformationSalt()}, [](Poco::BinaryWriter& out) {
                     WriteInt32(out, std::uint32_t(2));  // companions (7, 9), (7, 3)
                     // 9 stands before 3, so a result sorted by value would give 3, 9 and fail the
                     // check below.
                     for (std::int32_t v : {7, 9, 7, 3}) WriteInt32(out, v);
                     WriteInt32(out, std::uint32_t(0));  // tab headings
                     WriteInt32(out, std::uint32_t(2));  // phrases: 7 twice
                     for (const char* phrase : {"first", "second"}) {
                         WriteInt32(out, std::int32_t(7)), WriteInt32(out, std::int32_t(0));
                         WriteInt32(out, std::int32_t(5)), WriteString(out, phrase), WriteBool(out, false);
                     }
                     WriteInt32(out, std::uint32_t(1));  // one heading, its shown flag not stored
                     WriteInt32(out, std::int32_t(5)), WriteInt32(out, std::int32_t(5));
                     WriteString(out, "Heading"), WriteInt32(out, std::int32_t(1));
                     // A count of two followed by 4 twice; the heading keeps its values in a set,
                     // so a single 4 is expected.
                     WriteInt32(out, std::uint32_t(2)), WriteInt32(out, std::int32_t(4)), WriteInt32(out, std::int32_t(4));
                     WriteInt32(out, std::uint32_t(0));  // tabs
                 });
    DiagnosticInformationOnce once;
    LoadDiagnosticInformation(once);
    ASSERT_TRUE(once.loaded);
    EXPECT_EQ(GetReportCompanions(7), (std::vector<std::int32_t>{9, 3}));
    EXPECT_EQ(FindStructurePhrase(7)->phrase, "first");
    EXPECT_FALSE(FindStructurePhrase(7)->excluded);
    const auto heading = FindReportHeading(5);
    ASSERT_TRUE(heading);
    EXPECT_TRUE(heading->shown);
    EXPECT_EQ(heading->values, (std::set<std::int32_t>{4}));
    EXPECT_TRUE(CopyReportTabs().empty());
}

}  // namespace
