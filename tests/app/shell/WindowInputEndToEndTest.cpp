// The program itself, typed at and clicked on through the X server's own
// input (XTEST, as a user's keyboard and mouse; SDL ignores sent events),
// with xdotool. There is no window manager under Xvfb: the window gets the
// keyboard focus directly, and any window shown meanwhile takes it away, so
// CTest runs these tests alone (src/app/CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/PictureButtons.h"
#include "support/FileText.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/ProgramLauncher.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kGuiScale = 100;
// Width, height, GUI scale and monitor of the program's window.
const char* kConfig = "1920\r\n1080\r\n100\r\n0\r\n";

// The command's standard output, trimmed; empty when it failed.
std::string Run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string output;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// The program started from its own folder, its window found and given the
// keyboard focus, the main loop running.
class RunningProgram {
public:
    // `environment`: "NAME=value" entries added for the program.
    explicit RunningProgram(const std::string& name, std::vector<std::string> environment = {})
        : folder_(fs::current_path() / name) {
        testsupport::ProgramStart start;
        start.program = testsupport::InstallProgram(VELKORA_PROGRAM, folder_, kConfig);
        start.runtimeFolder = fs::current_path() / (name + "-runtime");
        start.errorOutput = folder_ / "stderr.txt";
        start.environment = std::move(environment);
        pid_ = testsupport::StartProgram(start);
    }
    ~RunningProgram() {
        if (pid_ > 0 && !ended_) static_cast<void>(testsupport::AskToQuit(pid_));
    }

    // Waits for the main loop and focuses the window; false when either
    // never came.
    bool Ready() {
        if (pid_ <= 0 || !testsupport::WaitForLogLine(folder_, "MAIN LOOP", pid_)) return false;
        window_ = Run("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) + " | head -n 1");
        if (window_.empty()) return false;
        Run("xdotool windowraise " + window_);
        return Run("timeout 30 xdotool windowfocus --sync " + window_ + " && echo focused") == "focused";
    }
    void Keys(const std::string& keys) { Run("xdotool key --delay 50 " + keys); }
    void ClickAt(int x, int y) {
        Run("xdotool windowraise " + window_);
        Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
            " click 1");
    }
    bool WaitFor(const std::string& line, std::chrono::seconds patience = std::chrono::seconds(60)) {
        return testsupport::WaitForLogLine(folder_, line, pid_, patience);
    }
    int WaitForExit() {
        ended_ = true;
        return testsupport::WaitForExit(pid_, std::chrono::seconds(60));
    }
    std::string Log() const { return testsupport::ReadThreadLog(folder_, "View"); }

private:
    fs::path folder_;
    pid_t pid_ = 0;
    bool ended_ = false;
    std::string window_;
};

// Where the program's box puts the button of `answer` for this question:
// the same box laid out here, in a GUI of the program's window size, with
// the program's fonts.
std::pair<int, int> ButtonCentre(const String& caption, const String& message, int type, int answer) {
    static_cast<void>(testsupport::TestWindow());
    EXPECT_TRUE(LoadFonts());
    GL::GuiScalePercent = kGuiScale;
    GL::ResizeWindow(kWidth, kHeight);
    const auto box = std::make_shared<MessageBoxForm>("MessageBox", GL::ScaledCellHeight / 4,
                                                      GL::ScaledCellWidth / 4, GL::ScaledCellWidth / 2,
                                                      GL::ScaledCellHeight / 2);
    box->Show(caption, message, type, nullptr);
    const auto& button = *box->buttons[std::size_t(answer)];
    return {box->left + button.left + button.width / 2, box->top + button.top + button.height / 2};
}

std::pair<int, int> YesButtonCentre() {
    return ButtonCentre("Quit?", "Are you sure you want to quit?", 6, MessageBoxForm::AnswerYes);
}

// A compile log of 60 lines, as a failed shader build shows it.
std::string SixtyLineLog() {
    std::string log;
    for (int i = 1; i <= 60; ++i)
        log += "0:" + std::to_string(i) + "(12): error C1008: undefined variable \"shadowSample\"\n";
    return log;
}

}  // namespace

TEST(WindowInputEndToEnd, ShiftEscapeAsksToQuitAndYesEndsTheProgramWithZero) {
    const auto [yesX, yesY] = YesButtonCentre();
    RunningProgram program("quit-by-keys");
    ASSERT_TRUE(program.Ready()) << program.Log();

    program.Keys("Escape");
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.WaitFor("CAPTION = Quit?")) << program.Log();
    EXPECT_EQ(program.Log().find("CAPTION = Quit?"), program.Log().rfind("CAPTION = Quit?"))
        << "Escape alone asks nothing";

    // A window another test opens at that moment may lie over the button:
    // the click is tried again while no answer arrived.
    for (int attempt = 0; attempt < 3 && program.Log().find("User Selected To Quit") == std::string::npos;
         ++attempt) {
        program.ClickAt(yesX, yesY);
        static_cast<void>(program.WaitFor("User Selected To Quit", std::chrono::seconds(10)));
    }
    const int status = program.WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << program.Log();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(program.Log().find("User Selected To Quit"), std::string::npos) << program.Log();
}

TEST(WindowInputEndToEnd, F5PressedTwiceLogsItsToggleOnAndOff) {
    RunningProgram program("function-keys");
    ASSERT_TRUE(program.Ready()) << program.Log();

    program.Keys("F5 F5");
    EXPECT_TRUE(program.WaitFor("Toggled Function Hotkey: 116, Toggled: 0")) << program.Log();
    const std::string log = program.Log();
    const std::size_t on = log.find("Toggled Function Hotkey: 116, Toggled: 1");
    const std::size_t off = log.find("Toggled Function Hotkey: 116, Toggled: 0");
    ASSERT_NE(on, std::string::npos) << log;
    EXPECT_LT(on, off) << log;
}

TEST(WindowInputEndToEnd, HelpPrintsTheUsageAndEndsWithZero) {
    const fs::path folder = fs::current_path() / "help-usage";
    testsupport::ProgramStart start;
    start.program = testsupport::InstallProgram(VELKORA_PROGRAM, folder, kConfig);
    start.runtimeFolder = fs::current_path() / "help-usage-runtime";
    start.arguments = {"--help"};
    start.errorOutput = folder / "stderr.txt";
    start.standardOutput = folder / "stdout.txt";
    const pid_t pid = testsupport::StartProgram(start);
    ASSERT_GT(pid, 0);
    const int status = testsupport::WaitForExit(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string usage = testsupport::ReadFileText(folder / "stdout.txt");
    for (const char* expected : {"General Options", "--help", "print this help text and exit", "--windowed",
                                 "--width", "Stereo Options"})
        EXPECT_NE(usage.find(expected), std::string::npos) << expected << "\n" << usage;
}

TEST(WindowInputEndToEnd, AMessageOfSixtyLinesIsAnsweredByClickingOK) {
    const std::string message = SixtyLineLog();
    const auto [okX, okY] = ButtonCentre("Test Message", message, MessageBoxForm::ButtonOK, MessageBoxForm::AnswerOK);
    ASSERT_GE(okX, 0);
    ASSERT_LT(okX, kWidth);
    ASSERT_GE(okY, 0);
    ASSERT_LT(okY, kHeight) << "OK on the screen";
    RunningProgram program("sixty-line-message", {"VELKORA_TEST_MESSAGE_BOX=" + message});
    ASSERT_TRUE(program.Ready()) << program.Log();
    ASSERT_NE(program.Log().find("CAPTION = Test Message"), std::string::npos) << program.Log();

    // A click beside the box is taken by the box and answers nothing.
    program.ClickAt(10, kHeight - 10);
    static_cast<void>(program.WaitFor("Test Message Answered", std::chrono::seconds(3)));
    EXPECT_EQ(program.Log().find("Test Message Answered"), std::string::npos) << "only a button answers";

    // A window another test opens at that moment may lie over the button:
    // the click is tried again while no answer arrived.
    for (int attempt = 0; attempt < 3 && program.Log().find("Test Message Answered") == std::string::npos;
         ++attempt) {
        program.ClickAt(okX, okY);
        static_cast<void>(program.WaitFor("Test Message Answered: 0", std::chrono::seconds(10)));
    }
    EXPECT_NE(program.Log().find("Test Message Answered: 0"), std::string::npos) << program.Log();
}
