// The VR control form as a user meets it on the headset stand-in with the
// phantom's Chest open: the form is shown once the agreement is accepted,
// the tool bar's "VR" hides it and shows it again, "VR Mode" hides every
// desktop form and mirrors the headset (the left eye's middle band in the
// window's lower right quarter), and Enter brings the desktop back. Runs on an X server of its own,
// like the other tests that type through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"
#include "platform/dialogs/MessageBox.h"
#include "support/Patience.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

constexpr const char* kForm = "Doc.VRControlForm";
constexpr const char* kToolBar = "Doc.SearchForm";

// The headset's surroundings as the eyes show them: the floor's checker
// squares, blue-tinted (0.5, 0.5, 0.6) and grey, opaque. Counted in the
// window's lower right quarter, where the mirror puts the left eye.
struct FloorCount {
    int tinted = 0, grey = 0;
};

FloorCount CountFloor(const Picture& picture) {
    FloorCount count;
    for (int y = picture.height / 2; y < picture.height; ++y)
        for (int x = picture.width / 2; x < picture.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            const bool level = std::abs(p.r - p.g) <= 2;
            if (level && p.b > p.r + 12 && p.r > 40) ++count.tinted;
            else if (level && std::abs(p.g - p.b) <= 2 && p.r > 80) ++count.grey;
        }
    return count;
}

}  // namespace

TEST(VRMenusEndToEnd, TheControlFormTogglesFromTheToolBarAndItsVRModeMirrorsTheLeftEyeUntilEnter) {
    const fs::path work = fs::absolute("vr-menus-e2e");
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path script = work / "headset.txt";
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n";
    RunningProgram program("vr-menus",
                           {"VELKORA_VR_SIM=" + script.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm)) << "shown once the agreement was accepted\n" << program.LogTail();
    for (const char* part : {".ToggleVR", ".ButtonVRMode", ".DropLeftWand", ".ToggleLockClip", ".LeftEye"})
        EXPECT_TRUE(program.Rectangle(std::string(kForm) + part)) << part;

    // The toggle starts in step with the shown form: its first click hides
    // it (out of the body-area choice's way), the next shows it again.
    ASSERT_TRUE(apptest::ToggleVRControlFormUntil(program, false)) << program.LogTail();
    apptest::ChooseChest(program);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(apptest::ToggleVRControlFormUntil(program, true)) << program.LogTail();

    const std::optional<Picture> desktop = apptest::TakeScreenshot(program);
    ASSERT_TRUE(desktop) << program.LogTail();
    const FloorCount onDesktop = CountFloor(*desktop);

    ASSERT_TRUE(program.Click(std::string(kForm) + ".ButtonVRMode")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Entering VR Mode")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kToolBar, false)) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm, false)) << program.LogTail();
    const std::optional<Picture> mirror = apptest::ScreenshotWhen(program, [](const Picture& shot) {
        const FloorCount floor = CountFloor(shot);
        return floor.tinted > 5000 && floor.grey > 5000;
    });
    ASSERT_TRUE(mirror) << program.LogTail();
    apptest::SavePng("vr-menus-mirror.png", mirror->width, mirror->height, mirror->pixels);
    const FloorCount inMirror = CountFloor(*mirror);
    EXPECT_GT(inMirror.tinted, 5000) << "the floor's tinted squares in the left eye's band";
    EXPECT_GT(inMirror.grey, 5000) << "the floor's grey squares in the left eye's band";
    EXPECT_LT(onDesktop.tinted, inMirror.tinted / 10) << "the desktop showed no floor there";

    // Enter brings the desktop back; pressed again (a key typed while the
    // frame was busy may be lost) it changes nothing outside the mirror.
    for (int attempt = 0; attempt < 3 && program.Log().find("Resuming Normal Mode") == std::string::npos; ++attempt) {
        program.Keys("Return");
        program.WaitFor("Resuming Normal Mode", std::chrono::seconds(20));
    }
    ASSERT_NE(program.Log().find("Resuming Normal Mode"), std::string::npos) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kToolBar)) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm)) << program.LogTail();
    const std::optional<Picture> back = apptest::TakeScreenshot(program);
    ASSERT_TRUE(back) << program.LogTail();
    apptest::SavePng("vr-menus-desktop-again.png", back->width, back->height, back->pixels);
    EXPECT_LT(CountFloor(*back).tinted, inMirror.tinted / 10) << "the mirror is gone";

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}

TEST(VRMenusEndToEnd, ARuntimeThatEndsWhileTheMirrorShowsBringsTheDesktopBack) {
    const fs::path work = fs::absolute("vr-menus-lost-e2e");
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path script = work / "headset.txt";
    // A minute leaves time to accept the agreement and enter the mirror.
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\nquit 60000\n";
    RunningProgram program("vr-menus-lost",
                           {"VELKORA_VR_SIM=" + script.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm)) << program.LogTail();
    ASSERT_TRUE(program.Click(std::string(kForm) + ".ButtonVRMode")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Entering VR Mode")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kToolBar, false)) << program.LogTail();

    ASSERT_TRUE(program.WaitFor("VR runtime lost: VR mode ends", std::chrono::seconds(120))) << program.LogTail();
    const std::string log = program.Log();
    ASSERT_LT(log.find("Entering VR Mode"), log.find("VR runtime lost: VR mode ends"))
        << "the mirror showed when the runtime ended";
    EXPECT_TRUE(program.WaitFor("Resuming Normal Mode")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kToolBar)) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm)) << "the form stays, as every desktop form\n" << program.LogTail();
    fs::remove_all(work);
}
