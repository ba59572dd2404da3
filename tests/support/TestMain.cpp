// Test main shared by every test program. System message boxes are answered
// automatically and file dialogs from an (empty, cancelling) script, so that
// no run ever waits for a person, and each test process
// works in a scratch folder of its own: CTest runs tests in parallel, and
// tests write logs and files relative to the working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/File.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "support/PrivateXServer.h"
#include "support/TaskThreads.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// A death-test child re-runs this main, started by GoogleTest in the folder
// the test program was started in; it joins its parent's scratch folder,
// handed over through the environment.
constexpr const char* kScratchVariable = "VELKORA_TEST_SCRATCH";

bool IsDeathTestChild(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).find("internal_run_death_test") != std::string::npos) return true;
    return false;
}
// Each test ends once the task threads it started are done (the GUI
// fixtures also wait before their tear-down).
class AsyncTasksDrain : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        testsupport::WaitForTaskThreads((std::string(test.test_suite_name()) + "." + test.name()).c_str());
    }
};
}  // namespace

int main(int argc, char** argv) {
    // Before anything opens the display.
    testsupport::StartPrivateXServerIfAsked();
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Ok);
    // Through the environment, so that programs the tests start cancel
    // their dialogs too; a test that set answers of its own keeps them.
    setenv(platform::kScriptedDialogAnswersVariable, "", 0);
    namespace fs = std::filesystem;
    const bool deathTestChild = IsDeathTestChild(argc, argv);
    const fs::path home = fs::current_path();
    const fs::path scratch = home / ("run-" + std::to_string(getpid()));
    if (!deathTestChild) {
        fs::create_directories(scratch);
        fs::current_path(scratch);
        setenv(kScratchVariable, scratch.c_str(), 1);
    } else if (const char* parentScratch = std::getenv(kScratchVariable)) {
        fs::current_path(parentScratch);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AsyncTasksDrain);
    // The working directory text was taken at static initialisation, as the
    // program does at start-up; take it again for the folder tests run in.
    GetWorkingDirectory();

    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs now, once the tests are done, rather than from
    // the exit handlers: there it ran while the libraries' own exit
    // handlers and threads (Mesa, X) were tearing down, and under load its
    // tracer now and then crashed after every test had passed. A leak still
    // ends the program with the sanitizer's report.
    __lsan_do_leak_check();
#endif
    if (deathTestChild) return result;

    // A folder that cannot go is left for a look after a failure anyway.
    fs::current_path(home);
    if (result == 0) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    return result;
}
