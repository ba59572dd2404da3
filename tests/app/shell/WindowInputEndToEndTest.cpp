// The program itself, typed at and clicked on through the X server's own
// input (XTEST, as a user's keyboard and mouse; SDL ignores sent events),
// with xdotool: keys, clicks and a double click on a probe control the test
// asks for, the frame's background in the program's own screenshot, and
// the cursor the X server shows over a form. There is no window manager
// under Xvfb: the window gets the keyboard focus directly, and any window
// shown meanwhile takes it away, so CTest runs these tests alone
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/ClickProbe.h"
#include "app/shell/OtherXWindow.h"
#include "app/shell/XFileDrop.h"
#include "app/shell/RunningProgram.h"
#include "app/shell/XCursorPicture.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/PictureButtons.h"
#include "support/FileText.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/PngWriter.h"
#include "support/ProgramLauncher.h"

namespace {

namespace fs = std::filesystem;

using apptest::Picture;
using apptest::ReadScreenshot;
using apptest::Run;
using apptest::RunningProgram;
using apptest::SavePng;
constexpr int kWidth = apptest::kProgramWidth;
constexpr int kHeight = apptest::kProgramHeight;
constexpr int kGuiScale = apptest::kProgramGuiScale;
const char* const kConfig = apptest::kProgramConfig;

// The program's message box for this question, laid out here in a GUI of
// the program's window size with the program's fonts: where the running
// program puts it and its buttons.
std::shared_ptr<MessageBoxForm> LaidOutBox(const String& caption, const String& message, int type) {
    static_cast<void>(testsupport::TestWindow());
    EXPECT_TRUE(LoadFonts());
    GL::GuiScalePercent = kGuiScale;
    GL::ResizeWindow(kWidth, kHeight);
    const auto box = std::make_shared<MessageBoxForm>("MessageBox", GL::ScaledCellHeight / 4,
                                                      GL::ScaledCellWidth / 4, GL::ScaledCellWidth / 2,
                                                      GL::ScaledCellHeight / 2);
    box->Show(caption, message, type, nullptr);
    return box;
}

// Where the program's box puts the button of `answer` for this question.
std::pair<int, int> ButtonCentre(const String& caption, const String& message, int type, int answer) {
    const auto box = LaidOutBox(caption, message, type);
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

// Where the program's "Quit?" box lies, laid out as above.
struct BoxPlace {
    int left, top, width, height;
};
BoxPlace QuitBoxPlace() {
    const auto box = LaidOutBox("Quit?", "Are you sure you want to quit?", 6);
    return {box->left, box->top, box->width, box->height};
}

// JPEG compression moves colours a little.
::testing::AssertionResult Near(const testsupport::Rgba& actual, int r, int g, int b) {
    constexpr int kTolerance = 8;
    if (std::abs(actual.r - r) <= kTolerance && std::abs(actual.g - g) <= kTolerance &&
        std::abs(actual.b - b) <= kTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of about (" << r << ", " << g << ", " << b << ")";
}

// The cursor once it differs from `before`, or after ten seconds the one
// shown then: the program shows a new cursor at its next frame, which a
// busy machine may delay.
testsupport::CursorPicture CursorChangedFrom(const testsupport::CursorPicture& before) {
    testsupport::CursorPicture now = testsupport::ShownXCursor();
    for (int attempt = 0; attempt < 100 * testsupport::PatienceFactor() && now == before; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = testsupport::ShownXCursor();
    }
    return now;
}

const std::string kProbeEnvironment = std::string(kClickProbeVariable) + "=1";

}  // namespace

TEST(WindowInputEndToEnd, ShiftEscapeAsksToQuitAndYesEndsTheProgramWithZero) {
    const auto [yesX, yesY] = YesButtonCentre();
    RunningProgram program("quit-by-keys");
    ASSERT_TRUE(program.Ready()) << program.LogTail();

    program.Keys("Escape");
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.WaitFor("CAPTION = Quit?")) << program.LogTail();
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
    ASSERT_TRUE(WIFEXITED(status)) << program.LogTail();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(program.Log().find("User Selected To Quit"), std::string::npos) << program.LogTail();
}

TEST(WindowInputEndToEnd, F5PressedTwiceLogsItsToggleOnAndOff) {
    RunningProgram program("function-keys");
    ASSERT_TRUE(program.Ready()) << program.LogTail();

    program.Keys("F5 F5");
    EXPECT_TRUE(program.WaitFor("Toggled Function Hotkey: 116, Toggled: 0")) << program.LogTail();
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

TEST(WindowInputEndToEnd, TheFrameShowsTheBackgroundAroundTheGui) {
    RunningProgram program("frame-background", {kProbeEnvironment});
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    // The screenshot key, as a user presses it; the program writes the frame
    // it drew.
    program.Keys("Print");
    ASSERT_TRUE(program.WaitFor("Screenshot signalled")) << program.LogTail();
    std::optional<Picture> shot;
    for (int attempt = 0; attempt < 50 * testsupport::PatienceFactor() && !shot; ++attempt) {
        shot = ReadScreenshot(program.Folder());
        if (!shot) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shot) << "a screenshot in " << program.Folder();
    SavePng("end-to-end-frame.png", shot->width, shot->height, shot->pixels);
    ASSERT_GE(shot->width, kWidth);
    ASSERT_EQ(shot->height, kHeight);
    // The window's background colour (black) wherever the GUI has nothing,
    // the probe control where it lies.
    // (Below the agreement, which covers the middle of the window.)
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{kWidth - 20, kHeight - 20}, std::pair{kWidth / 2, kHeight - 60}})
        EXPECT_TRUE(Near(shot->At(x, y), 0, 0, 0)) << x << ", " << y;
    const ClickProbePlace probe = kClickProbePlace;
    EXPECT_TRUE(Near(shot->At(probe.left + probe.width / 2, probe.top + probe.height / 2), 90, 90, 90));
}

TEST(WindowInputEndToEnd, ADoubleClickIsTwoCompletedClicks) {
    RunningProgram program("double-click", {kProbeEnvironment});
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_NE(program.Log().find("Click probe added"), std::string::npos) << program.LogTail();
    const ClickProbePlace probe = kClickProbePlace;
    program.ClickAt(probe.left + probe.width / 2, probe.top + probe.height / 2, 2);
    EXPECT_TRUE(program.WaitFor("Click probe: left click 2", std::chrono::seconds(20))) << program.LogTail();
    // No third click comes of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(program.Log().find("Click probe: left click 3"), std::string::npos) << program.LogTail();
}

// Another program's window takes the focus, the user clicks on the
// program's control at once: the click that brings the window back is the
// click the user meant. xdotool gives the focus and clicks in one go, so
// the program reads the focus and the press together, as it does when both
// arrive while it draws a frame.
TEST(WindowInputEndToEnd, AClickRightAfterTheWindowRegainsTheFocusTakesEffect) {
    // The program's own setting is what this checks, not one inherited.
    unsetenv("SDL_MOUSE_FOCUS_CLICKTHROUGH");
    RunningProgram program("focus-click", {kProbeEnvironment});
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_NE(program.Log().find("Click probe added"), std::string::npos) << program.LogTail();
    testsupport::OtherXWindow other;
    ASSERT_TRUE(other.Open());
    const ClickProbePlace probe = kClickProbePlace;
    program.MoveTo(probe.left + probe.width / 2, probe.top + probe.height / 2);

    constexpr int kClicks = 30;
    int taken = 0;
    for (int click = 1; click <= kClicks; ++click) {
        ASSERT_TRUE(other.TakeFocus()) << "click " << click;
        // The program hears of the loss before the focus comes back.
        std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(150)));
        apptest::Run("xdotool windowfocus " + program.Window() + " click 1");
        if (program.WaitFor("Click probe: left click " + std::to_string(taken + 1), std::chrono::seconds(3))) ++taken;
        // Apart by more than the double-click time.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::printf("Clicks taken right after the focus came back: %d of %d\n", taken, kClicks);
    EXPECT_EQ(taken, kClicks) << program.LogTail();
}

// A binary STL file of one triangle whose first corner has a coordinate
// that is no number.
void WriteStlWithNaNCorner(const fs::path& path) {
    std::string bytes(80, ' ');
    const std::uint32_t triangles = 1;
    bytes.append(reinterpret_cast<const char*>(&triangles), 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[12] = {0, 0, 1, nan, 0, 0, 10, 0, 0, 0, 10, 0};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    bytes.append(2, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

// Dropped from another program's window (the X drag and drop protocol)
// once the agreement is accepted: an STL file the mesh import refuses logs
// its reason, and a review list reaches the review-list reader though the
// presentation form was never opened; the picture import, which neither is
// meant for, says nothing of them. A file named as a picture but holding
// none, dropped after them, shows that the picture import has had its turn.
TEST(WindowInputEndToEnd, DroppedFilesReachTheImportsMeantForThemAndOnlyThose) {
    RunningProgram program("file-drop");
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.BodyAreaSelectionForm.ButtonMale")) << program.LogTail();
    ASSERT_FALSE(program.Rectangle("Doc.PresentationForm")) << "the presentation form is not open";
    const fs::path mesh = program.Folder() / "broken corner.stl";
    WriteStlWithNaNCorner(mesh);
    const fs::path reviewList = program.Folder() / "cases.QA";
    std::ofstream(reviewList, std::ios::binary) << "1 2 3\n";
    const fs::path notAPicture = program.Folder() / "not a picture.png";
    std::ofstream(notAPicture, std::ios::binary) << "no picture at all";
    const std::uint64_t window = std::stoull(program.Window());

    std::string failure;
    ASSERT_TRUE(testsupport::DropFilesOnWindow(window, {mesh.string(), reviewList.string()}, 960, 540, &failure))
        << failure;
    EXPECT_TRUE(program.WaitForWorkerLine("Mesh refused: " + mesh.string() +
                                          ": point 0 with a coordinate that is no number"))
        << testsupport::ReadThreadLog(program.Folder(), "OpenGL");
    EXPECT_TRUE(program.WaitForWorkerLine("Review list read: " + reviewList.string() + " (0 of 1 lines made presets)"))
        << testsupport::ReadThreadLog(program.Folder(), "OpenGL");
    ASSERT_TRUE(testsupport::DropFilesOnWindow(window, {notAPicture.string()}, 960, 540, &failure)) << failure;
    ASSERT_TRUE(program.WaitFor("Picture Refused: " + notAPicture.string())) << program.LogTail();
    for (const char* thread : {"View", "OpenGL"}) {
        const std::string log = testsupport::ReadThreadLog(program.Folder(), thread);
        for (const fs::path& other : {mesh, reviewList})
            EXPECT_EQ(log.find("Picture Refused: " + other.string()), std::string::npos) << thread << " log:\n" << log;
    }
}

TEST(WindowInputEndToEnd, AFormsTitleBarShowsTheMoveCursorAndItsButtonsTheArrow) {
    const BoxPlace box = QuitBoxPlace();
    const auto [yesX, yesY] = YesButtonCentre();
    RunningProgram program("cursors");
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.WaitFor("CAPTION = Quit?")) << program.LogTail();

    // The pointer goes from the title bar onto a button and back: leaving
    // the form's own area for a child's shows the arrow, its title bar the
    // move cursor. Once first, so that the arrow is the program's own
    // rather than the one the window started with.
    const int titleX = box.left + box.width / 2, titleY = box.top + 12;
    const testsupport::CursorPicture start = testsupport::ShownXCursor();
    program.MoveTo(titleX, titleY);
    const testsupport::CursorPicture firstMove = CursorChangedFrom(start);
    program.MoveTo(yesX, yesY);
    const testsupport::CursorPicture arrow = CursorChangedFrom(firstMove);
    program.MoveTo(titleX, titleY);
    const testsupport::CursorPicture move = CursorChangedFrom(arrow);
    program.MoveTo(yesX, yesY);
    const testsupport::CursorPicture arrowAgain = CursorChangedFrom(move);

    ASSERT_GT(arrow.width, 0) << "the X server shows its cursor";
    SavePng("end-to-end-cursor-arrow.png", arrow.width, arrow.height, arrow.pixels);
    SavePng("end-to-end-cursor-move.png", move.width, move.height, move.pixels);
    EXPECT_FALSE(move == arrow) << "the title bar's move cursor";
    EXPECT_TRUE(move == firstMove);
    EXPECT_TRUE(arrowAgain == arrow) << "the arrow over the button again";
}

TEST(WindowInputEndToEnd, AMessageOfSixtyLinesIsAnsweredByClickingOK) {
    const std::string message = SixtyLineLog();
    const auto [okX, okY] = ButtonCentre("Test Message", message, MessageBoxForm::ButtonOK, MessageBoxForm::AnswerOK);
    ASSERT_GE(okX, 0);
    ASSERT_LT(okX, kWidth);
    ASSERT_GE(okY, 0);
    ASSERT_LT(okY, kHeight) << "OK on the screen";
    RunningProgram program("sixty-line-message", {"VELKORA_TEST_MESSAGE_BOX=" + message});
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_NE(program.Log().find("CAPTION = Test Message"), std::string::npos) << program.LogTail();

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
    EXPECT_NE(program.Log().find("Test Message Answered: 0"), std::string::npos) << program.LogTail();
}
