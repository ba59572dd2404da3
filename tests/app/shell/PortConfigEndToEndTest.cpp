// "Port.cfg" as a user meets it: the program started from a folder reads the
// file there, writes it with the defaults when it is missing, and leaves a
// complete one as it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/FileText.h"
#include "support/ProgramLauncher.h"

namespace {

namespace fs = std::filesystem;

const char* kFullHd = "1920\r\n1080\r\n100\r\n0\r\n";

// Starts a copy of the program in `name` from the start folder `name`-start
// (made empty, then given `portFile` when there is one) and ends it once its
// main loop runs. False when it never got there.
bool RunFrom(const std::string& name, const std::string& portFile, fs::path& startFolder) {
    const fs::path folder = fs::current_path() / name;
    startFolder = fs::current_path() / (name + "-start");
    fs::remove_all(startFolder);
    fs::create_directories(startFolder);
    if (!portFile.empty()) std::ofstream(startFolder / "Port.cfg", std::ios::binary) << portFile;
    testsupport::ProgramStart start;
    start.program = testsupport::InstallProgram(VELKORA_PROGRAM, folder, kFullHd);
    start.startFolder = startFolder;
    start.runtimeFolder = fs::current_path() / (name + "-runtime");
    start.arguments = {"--disable-PACS"};
    start.errorOutput = folder / "stderr.txt";
    const pid_t pid = testsupport::StartProgram(start);
    if (pid <= 0) return false;
    const bool looping = testsupport::WaitForLogLine(folder, "MAIN LOOP", pid);
    const int status = testsupport::AskToQuit(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(folder / "Port.cfg")) << "written in the program's own folder";
    return looping;
}

TEST(PortConfigEndToEnd, AProgramStartedInAnEmptyFolderWritesTheDefaultsThere) {
    fs::path startFolder;
    ASSERT_TRUE(RunFrom("port-default", "", startFolder));
    EXPECT_EQ(testsupport::ReadFileText(startFolder / "Port.cfg"),
              "<ConnectionPort Value=\"63026\"/>\n\n<ShouldUpdate Value=\"0\"/>\n");
}

TEST(PortConfigEndToEnd, ACompletePortFileWhereTheProgramStartsIsKept) {
    const std::string text = "<ConnectionPort Value=\"5000\"/>\n<ShouldUpdate Value=\"0\"/>\n";
    fs::path startFolder;
    ASSERT_TRUE(RunFrom("port-kept", text, startFolder));
    EXPECT_EQ(testsupport::ReadFileText(startFolder / "Port.cfg"), text);
}

}  // namespace
