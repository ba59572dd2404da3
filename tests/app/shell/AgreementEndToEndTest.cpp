// The program as a user starts it: the agreement is the first thing shown;
// "Decline" ends the program, "Accept" makes the document's forms, and the
// storage server of the settings file answers DICOM peers from the start.
// The buttons are clicked by name through the program's control map. Runs on an X server of its own,
// like the other tests that click through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"
#include "support/LoopbackPort.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;

// The agreement at (H/8, W/8), 3W/4 x 3H/4 of the 1920 x 1080 GUI.
constexpr int kAgreementLeft = 240, kAgreementTop = 135, kAgreementRight = 240 + 1440,
              kAgreementBottom = 135 + 810;

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int Command(const std::string& command) {
    const int status = std::system(("timeout 60 " + command + " >/dev/null 2>&1").c_str());
    return ExitCode(status);
}

}  // namespace

TEST(AgreementEndToEnd, DeclineEndsTheProgramWithZero) {
    RunningProgram program("agreement-decline");
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.EULAForm.Decline")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Decline"));
    EXPECT_TRUE(program.WaitFor("User declined the terms of the agreement")) << program.LogTail();
    EXPECT_EQ(ExitCode(program.WaitForExit()), 0) << program.LogTail();
    EXPECT_EQ(program.Log().find("Make Synk"), std::string::npos);
}

TEST(AgreementEndToEnd, AcceptMakesTheFormsWhileTheStorageServerAnswers) {
    const int port = testsupport::FreeLoopbackPort();
    RunningProgram program("agreement-accept", {}, port);
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.EULAForm.EULAText")) << program.LogTail();

    // What the user sees: the agreement's frame and text over the black
    // window, the window black around it.
    const std::optional<apptest::Picture> shot = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shot) << program.LogTail();
    apptest::SavePng("end-to-end-agreement.png", shot->width, shot->height, shot->pixels);
    auto lit = [](const testsupport::Rgba& p) { return p.r + p.g + p.b > 60; };
    EXPECT_FALSE(lit(shot->At(kAgreementLeft - 40, kAgreementTop - 40)));
    EXPECT_FALSE(lit(shot->At(kAgreementRight + 40, kAgreementBottom + 40)));
    int litInside = 0;
    for (int y = kAgreementTop + 5; y < kAgreementBottom - 5; y += 7)
        for (int x = kAgreementLeft + 5; x < kAgreementRight - 5; x += 7) litInside += lit(shot->At(x, y));
    EXPECT_GT(litInside, 1000) << "the agreement is drawn";

    // The server runs before the answer.
    EXPECT_EQ(Command(std::string("echoscu -aec ") + apptest::kStorageTitle + " -to 10 127.0.0.1 " + std::to_string(port)), 0) << program.LogTail();

    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept"));
    EXPECT_TRUE(program.WaitFor("User accepted the terms of the agreement")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Make Synk")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.EULAForm", false)) << "the agreement goes";
    EXPECT_TRUE(program.WaitForControl("Doc.SearchForm")) << "the tool bar shows";

    // The picture after the answer: the agreement gone, the tool bar strip
    // along the top and the body-area selection in the middle.
    ASSERT_TRUE(program.WaitForControl("Doc.BodyAreaSelectionForm")) << program.LogTail();
    // Installed without reference data, the structure tree of the "Info"
    // form says it has no hierarchy list; "OK" answers it.
    ASSERT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.MessageBox", false)) << program.LogTail();
    const std::optional<testsupport::ControlRectangle> selection = program.Rectangle("Doc.BodyAreaSelectionForm");
    ASSERT_TRUE(selection);
    const auto inSelection = [&selection](int x, int y) {
        return x >= selection->left && x < selection->left + selection->width && y >= selection->top &&
               y < selection->top + selection->height;
    };
    // In full screen the tool bar slides away once the mouse has left it for
    // a second; the mouse at the top edge brings it back.
    program.MoveTo(960, 1);
    const auto litStripOf = [&lit](const apptest::Picture& picture) {
        int count = 0;
        for (int x = 5; x < apptest::kProgramWidth - 5; x += 7) count += lit(picture.At(x, 10));
        return count;
    };
    const std::optional<apptest::Picture> accepted =
        apptest::ScreenshotWhen(program, [&litStripOf](const apptest::Picture& p) { return litStripOf(p) > 200; });
    ASSERT_TRUE(accepted) << program.LogTail();
    apptest::SavePng("end-to-end-accepted.png", accepted->width, accepted->height, accepted->pixels);
    int litAfter = 0;
    for (int y = kAgreementTop + 5; y < kAgreementBottom - 5; y += 7)
        for (int x = kAgreementLeft + 5; x < kAgreementRight - 5; x += 7)
            if (!inSelection(x, y)) litAfter += lit(accepted->At(x, y));
    EXPECT_LT(litAfter, 50) << "the agreement is no longer drawn";
    int litSelection = 0;
    for (int y = selection->top + 5; y < selection->top + selection->height - 5; y += 7)
        for (int x = selection->left + 5; x < selection->left + selection->width - 5; x += 7)
            litSelection += lit(accepted->At(x, y));
    EXPECT_GT(litSelection, 500) << "the body-area selection is drawn";
    EXPECT_GT(litStripOf(*accepted), 200) << "the tool bar strip is drawn";

    // Shift+Escape asks; "Yes" ends the program with 0.
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("User Selected To Quit")) << program.LogTail();
    EXPECT_EQ(ExitCode(program.WaitForExit()), 0) << program.LogTail();
}
