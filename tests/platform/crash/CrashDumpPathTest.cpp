// The dump's path, made without a crash: the folder below the executable's,
// the log's name, the stamp, and the cuts where a name does not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "foundation/logging/Log.h"
#include "platform/crash/CrashHandler.h"
#include "support/ChildProcess.h"
#include "support/LocalFileStamp.h"

namespace {

namespace fs = std::filesystem;
using platform::CrashHandler;
using testsupport::InChildProcess;

const std::regex kStampedEnding(R"(\.\d{8} \d{6}\.dmp)");

TEST(CrashDumpPath, IsTheLogsFolderTheLogFileNameAndTheLocalStamp) {
    InChildProcess([] {
        const std::string folder = fs::current_path().string();
        CrashHandler handler(folder);
        LogOpenForThread("View");
        const std::string log = LogGetCurrentPath();
        const std::string before = testsupport::LocalFileStamp();
        handler.MakeDumpPath();
        const std::string after = testsupport::LocalFileStamp();
        const std::string path = handler.DumpPath();
        const std::string head = folder + "/Viewer/Logs/" + log.substr(log.rfind('\\') + 1) + ".";
        ASSERT_TRUE(path.starts_with(head)) << path;
        const std::string stamp = path.substr(head.size(), 15);
        EXPECT_TRUE(stamp >= before && stamp <= after) << stamp;
        EXPECT_TRUE(std::regex_match(path.substr(head.size() - 1), kStampedEnding)) << path;
    });
}

// The program's logs are written below the working directory, where the
// folders may already exist in another case; the dump goes beside them.
TEST(CrashDumpPath, FollowsTheExistingSpellingOfTheLogsFolder) {
    InChildProcess([] {
        fs::create_directories("viewer/LOGS");
        CrashHandler handler(fs::current_path().string());
        handler.MakeDumpPath();
        const std::string path = handler.DumpPath();
        EXPECT_TRUE(path.starts_with(fs::current_path().string() + "/viewer/LOGS/.")) << path;
    });
}

TEST(CrashDumpPath, WithoutAFolderTheWorkingDirectoryIsUsed) {
    InChildProcess([] {
        CrashHandler handler("");
        handler.MakeDumpPath();
        EXPECT_TRUE(std::regex_match(std::string(handler.DumpPath()), std::regex(R"(Viewer/Logs/\.\d{8} \d{6}\.dmp)")))
            << handler.DumpPath();
    });
}

// A folder so deep that the path fills the buffer: the log's name is cut
// from its end; the stamp and ".dmp" stay.
TEST(CrashDumpPath, LongFolderCutsTheLogNameToFitThePath) {
    InChildProcess([] {
        LogOpenForThread("View");
        const std::string logsFolder = "/deep/" + std::string(4050, 'f') + "/Viewer/Logs/";
        CrashHandler handler("/deep/" + std::string(4050, 'f'));
        handler.MakeDumpPath();
        const std::string path = handler.DumpPath();
        EXPECT_EQ(path.size(), CrashHandler::kPathCapacity - 1);
        ASSERT_TRUE(path.starts_with(logsFolder + "View ")) << path.substr(4050);
        EXPECT_TRUE(std::regex_match(path.substr(path.size() - 20), kStampedEnding)) << path.substr(4050);
    });
}

TEST(CrashDumpPath, FolderWithoutRoomForTheStampGivesNoPath) {
    InChildProcess([] {
        LogOpenForThread("View");
        for (std::size_t length : {CrashHandler::kPathCapacity - 32, CrashHandler::kPathCapacity + 10}) {
            CrashHandler handler("/" + std::string(length, 'f'));
            handler.MakeDumpPath();
            EXPECT_STREQ(handler.DumpPath(), "") << length;
        }
    });
}

}  // namespace
