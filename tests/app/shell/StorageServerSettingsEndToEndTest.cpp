// The storage server's files as a user meets them in the program itself: a
// settings document with one unclosed element is kept as it is and the log
// names its line; what a killed run was still receiving is gone after the
// next start; an object whose SOP Instance UID is a path is refused to the
// sender and nothing of it is stored.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document/ReceivedSlice.h"
#include "app/shell/RunningProgram.h"
#include "support/FileText.h"
#include "support/EndedProcess.h"
#include "support/LoopbackPort.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;

// Whether some log of the program (every thread writes its own) holds `text`.
bool SomeLogHolds(const fs::path& folder, const std::string& text) {
    const fs::path logs = folder / "Viewer" / "Logs";
    std::error_code error;
    for (fs::directory_iterator it(logs, error), end; !error && it != end; it.increment(error))
        if (testsupport::ReadFileText(it->path()).find(text) != std::string::npos) return true;
    return false;
}

bool WaitForSomeLog(const fs::path& folder, const std::string& text) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        if (SomeLogHolds(folder, text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
    return files;
}

}  // namespace

TEST(StorageServerSettingsEndToEnd, AnUnclosedElementKeepsTheFileAndTheLogNamesItsLine) {
    const std::string settings =
        "<Settings>\n"
        "  <Setting Alias=\"Secure\" Title=\"MY_SCP\" Port=\"11113\" UseTLS=\"true\" PrivateKey=\"key.pem\" "
        "Certificate=\"cert.pem\">\n"
        "  <Setting Alias=\"Second\" Title=\"BACKUP-1\" Port=\"11114\"/>\n"
        "</Settings>\n";
    RunningProgram program("storage-settings-unclosed", {}, testsupport::FreeLoopbackPort(), std::nullopt,
                           apptest::kProgramConfig, [&](const fs::path& folder, const fs::path&) {
                               std::ofstream(folder / "SCPSettings.xml", std::ios::binary) << settings;
                           });
    ASSERT_TRUE(program.WaitFor("MAIN LOOP")) << program.LogTail();
    const std::string path = "SCPSettings.xml (line 2: XML_ERROR_MISMATCHED_ELEMENT), keeping the file";
    EXPECT_TRUE(program.WaitFor(path)) << program.LogTail();
    EXPECT_FALSE(SomeLogHolds(program.Folder(), "writing a new one"));
    EXPECT_EQ(testsupport::ReadFileText(program.Folder() / "SCPSettings.xml"), settings);
}

TEST(StorageServerSettingsEndToEnd, ALeftReceptionIsGoneAndAnObjectWhoseUidIsAPathIsRefused) {
    const int port = testsupport::FreeLoopbackPort();
    const std::string ended = ".reception-" + std::to_string(testsupport::EndedProcessId()) + "-0.tmp";
    const std::string running = ".reception-" + std::to_string(getpid()) + "-0.tmp";
    RunningProgram program("storage-settings-leftovers", {}, port, std::nullopt, apptest::kProgramConfig,
                           [&](const fs::path& folder, const fs::path&) {
                               // Record 0's folder is emptied when it is served; another
                               // record's keeps what it holds unless it is cleaned.
                               fs::create_directories(folder / "Scratch" / "1");
                               std::ofstream(folder / "Scratch" / "1" / ended) << "cut short";
                               std::ofstream(folder / "Scratch" / "1" / running) << "still writing";
                           });
    ASSERT_TRUE(program.WaitFor("MAIN LOOP")) << program.LogTail();
    ASSERT_TRUE(WaitForSomeLog(program.Folder(), "Using Instance: ")) << program.LogTail();
    EXPECT_TRUE(WaitForSomeLog(program.Folder(), ended + ", left by a process that has ended"));
    EXPECT_FALSE(fs::exists(program.Folder() / "Scratch" / "1" / ended));
    EXPECT_TRUE(fs::exists(program.Folder() / "Scratch" / "1" / running)) << "its process still runs";

    const fs::path sent = fs::current_path() / "storage-settings-sent" / "climbing.dcm";
    fs::remove_all(sent.parent_path());
    documenttest::WriteSlice(sent, {"UID-E2E", "91", 1},
                             [](DcmDataset& d) { d.putAndInsertString(DCM_SOPInstanceUID, "../../x"); });
    const std::string answer = apptest::Run("timeout 60 storescu -v -aec " + std::string(apptest::kStorageTitle) +
                                            " 127.0.0.1 " + std::to_string(port) + " '" + sent.string() +
                                            "' 2>&1; echo \"exit $?\"");
    // storescu names the status in its own way: "Unknown Status: 0x106".
    EXPECT_NE(answer.find("Status: 0x106"), std::string::npos) << answer;
    EXPECT_NE(answer.find("exit 1"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Received Store Response (Success)"), std::string::npos) << answer;
    EXPECT_TRUE(WaitForSomeLog(program.Folder(), "sent: its SOP Instance UID is no UID")) << program.LogTail();
    EXPECT_TRUE(FilesBelow(program.Folder() / "Scratch" / "0").empty());
    EXPECT_FALSE(fs::exists(program.Folder() / "x")) << "nothing above the scratch folder";
    EXPECT_FALSE(fs::exists(program.Folder().parent_path() / "x"));
}
