// "--help" given to the program itself: it prints its usage and ends before
// any window opens, without waiting for a key when no one is at a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/LogCapture.h"
#include "support/ProgramLauncher.h"

TEST(HelpSwitch, EndsTheProgramWithZeroBeforeAnyWindowOpens) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::current_path() / "help";
    testsupport::ProgramStart start;
    start.program = testsupport::InstallProgram(VELKORA_PROGRAM, folder, "1920\r\n1080\r\n100\r\n0\r\n");
    start.runtimeFolder = fs::current_path() / "help-runtime";
    start.arguments = {"--windowed", "--help"};
    start.errorOutput = folder / "stderr.txt";
    const pid_t pid = testsupport::StartProgram(start);
    ASSERT_GT(pid, 0);

    const int status = testsupport::WaitForExit(pid);
    const std::string log = testsupport::ReadThreadLog(folder, "View");
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(log.find("Executable: "), std::string::npos) << log;
    EXPECT_EQ(log.find("CreateGLWindow"), std::string::npos) << log;
}
