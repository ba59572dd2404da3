// VR mode on the headset stand-in, as a user starts it: the program offers
// VR, the user answers Yes, the headset gets both eyes every frame, and a
// runtime that goes away returns the window to the desktop. Runs on an X server of its own, like
// the other tests that type through the X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/shell/EyeDumps.h"
#include "app/shell/RunningProgram.h"
#include "platform/dialogs/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

using eyedumps::DumpedFrames;
using eyedumps::EyePicture;
using eyedumps::ReadPam;
using eyedumps::ScriptMoment;

// What the eyes show of the surroundings, counted above and below the
// horizon. The stand-in's projection is symmetric and the head looks
// level from the origin: the horizon is the middle row.
struct SurroundingsCensus {
    int tintedBelow = 0, greyBelow = 0, floorAbove = 0, domeAbove = 0, clearAbove = 0;
};

SurroundingsCensus CountSurroundings(const EyePicture& picture) {
    SurroundingsCensus census;
    const int horizon = picture.height / 2;
    // The hierarchy window stands to the front right, at the right edge of
    // both eyes: above the horizon only the columns left of it count.
    const int clearOfWindows = picture.width * 3 / 5;
    // Rows near the horizon hold the floor's far, faded rim.
    constexpr int kMargin = 2;
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, row);
            const bool opaque = p[3] == 255;
            // The checker's squares: blue-tinted (0.5, 0.5, 0.6) and grey,
            // both opaque; the dome's lines are a grey of 64.
            const bool tinted = opaque && p[0] == p[1] && p[2] > p[0] + 8;
            const bool grey = opaque && p[0] == p[1] && p[1] == p[2] && p[0] > 100;
            const bool dome = p[0] == p[1] && p[1] == p[2] && p[0] >= 60 && p[0] <= 68;
            if (row >= horizon + kMargin) {
                census.tintedBelow += tinted;
                census.greyBelow += grey;
            } else if (row < horizon - kMargin && x < clearOfWindows) {
                census.floorAbove += tinted || grey;
                census.domeAbove += dome;
                census.clearAbove += p[3] == 0;
            }
        }
    return census;
}

}  // namespace

TEST(VRStandInEndToEnd, TheHeadsetGetsBothEyesAndALostRuntimeReturnsTheWindowToTheDesktop) {
    const fs::path work = fs::absolute("vr-stand-in-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                          << "dump " << ScriptMoment(3000) << "\ndump " << ScriptMoment(4000) << "\nquit "
                          << ScriptMoment(6000) << "\n";
    RunningProgram program("vr-stand-in",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("User Selected to run Velkora in VR mode")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("// Successfully loaded OpenVR HMD!!!")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.SearchForm.ToggleVR")) << program.LogTail();

    // Both eyes of two frames at least ten frames apart. They show the
    // user's surroundings: the checkered floor below the horizon and the
    // grey wire dome above it, on a transparent background.
    ASSERT_TRUE(program.WaitFor("VR stand-in: eyes of frame")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("VR runtime lost: VR mode ends")) << program.LogTail();
    const std::vector<int> frames = DumpedFrames(work / "dumps");
    ASSERT_EQ(frames.size(), 2u) << program.LogTail();
    // The headset paces at 90 Hz, but here the main loop's frame (the whole
    // window on llvmpipe) sets the rate: the second pair is a later frame.
    EXPECT_GT(frames[1], frames[0]);
    for (const int frame : frames) {
        std::vector<std::uint8_t> left;
        for (const char* eye : {"L", "R"}) {
            const std::optional<EyePicture> picture =
                ReadPam(work / "dumps" / ("eye-" + std::to_string(frame) + "-" + eye + ".pam"));
            ASSERT_TRUE(picture) << frame << eye;
            ASSERT_EQ(picture->width, 640);
            ASSERT_EQ(picture->height, 720);
            const SurroundingsCensus census = CountSurroundings(*picture);
            EXPECT_GT(census.tintedBelow, 1000) << frame << eye << ": the floor's coloured squares";
            EXPECT_GT(census.greyBelow, 1000) << frame << eye << ": the floor's grey squares";
            EXPECT_EQ(census.floorAbove, 0) << frame << eye << ": no floor above the horizon";
            EXPECT_GT(census.domeAbove, 50) << frame << eye << ": the dome's lines above the horizon";
            EXPECT_GT(census.clearAbove, 1000) << frame << eye << ": a transparent background";
            if (left.empty()) left = picture->rgba;
            else EXPECT_NE(left, picture->rgba) << frame << ": the eyes see from two places";
        }
    }

    // The desktop goes on: Print Screen still gives the window with its tool bar.
    // The tool bar slides away when not used: the pointer at the top edge
    // brings it back into the window first.
    apptest::ReachToolBar(program);
    const std::optional<testsupport::ControlRectangle> toolBar = apptest::WaitForRectangle(
        program, "Doc.SearchForm", [](const testsupport::ControlRectangle& r) { return r.top >= 0; });
    ASSERT_TRUE(toolBar) << program.LogTail();
    const std::optional<Picture> shot = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shot) << program.LogTail();
    testsupport::ControlRectangle inside = *toolBar;
    inside.top = std::max(inside.top, 0);
    inside.left = std::max(inside.left, 0);
    inside.width = std::min(inside.width, shot->width - inside.left);
    inside.height = std::min(inside.height, shot->height - inside.top);
    ASSERT_GT(inside.width, 0);
    ASSERT_GT(inside.height, 0);
    EXPECT_GT(apptest::DifferingFrom(*shot, inside, testsupport::Rgba{0, 0, 0, 255}), 100) << "the tool bar is drawn";

    const std::string log = program.Log();
    const std::size_t threadEnded = log.find("VR input thread ended");
    const std::size_t runtimeDown = log.find("VR stand-in: runtime shut down");
    ASSERT_NE(threadEnded, std::string::npos) << program.LogTail();
    ASSERT_NE(runtimeDown, std::string::npos) << program.LogTail();
    EXPECT_LT(threadEnded, runtimeDown) << "the input thread ends before the runtime";

    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.QuitButton")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    EXPECT_EQ(ExitCode(program.WaitForExit()), 0) << program.LogTail();
    fs::remove_all(work);
}

TEST(VRStandInEndToEnd, WithoutTheVariableThereIsNoHeadsetAndNoVRButton) {
    RunningProgram program("vr-absent", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.SearchForm.QuitButton")) << program.LogTail();
    EXPECT_FALSE(program.Rectangle("Doc.SearchForm.ToggleVR"));
    EXPECT_EQ(program.Log().find("VR/AR"), std::string::npos);
    EXPECT_EQ(program.Log().find("OpenVR"), std::string::npos);
}
