// The hand controllers on the headset stand-in, as a user meets them: the
// phantom's Chest is open, both controllers show as the stand-in's
// checkered boxes in both eyes, and resting the right thumb on the
// touchpad shows the red laser; once the hierarchy window's round button
// has shown a rib, sweeping the ray across it highlights the rib in the
// window's views, and pressing the touchpad shows "Requested Text" above
// the controller. Runs on an X server of its own, like the other tests that type through
// the X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/EyeDumps.h"
#include "app/shell/RunningProgram.h"
#include "platform/dialogs/MessageBox.h"
#include "support/PngWriter.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;

using eyedumps::DumpedFrames;
using eyedumps::EyePicture;
using eyedumps::ReadPam;

// Where a tracking-space point lands in an eye of the stand-in: the head
// at the origin looking down -z, the eyes 0.064 m apart, a symmetric
// perspective of 110 degrees vertical over 640 x 720 pixels.
struct PixelSpot {
    int x, row;
};
PixelSpot Project(double x, double y, double z, bool leftEye) {
    const double eyeX = leftEye ? -0.032 : 0.032;
    const double f = 1.0 / std::tan(110.0 * 3.141592653589793 / 360.0);
    const double aspect = 640.0 / 720.0;
    const double ndcX = (f / aspect) * (x - eyeX) / -z;
    const double ndcY = f * y / -z;
    return PixelSpot{int((ndcX + 1.0) / 2.0 * 640.0), int((1.0 - ndcY) / 2.0 * 720.0)};
}

int CountNear(const EyePicture& picture, PixelSpot spot, int reach, bool (*test)(const std::uint8_t*)) {
    int n = 0;
    for (int row = std::max(0, spot.row - reach); row < std::min(picture.height, spot.row + reach); ++row)
        for (int x = std::max(0, spot.x - reach); x < std::min(picture.width, spot.x + reach); ++x)
            n += test(picture.At(x, row)) ? 1 : 0;
    return n;
}

bool IsChecker(const std::uint8_t* p) {
    return (p[0] > 200 && p[1] < 60 && p[2] > 200) || (p[0] < 60 && p[1] > 200 && p[2] < 60);
}
bool IsLaser(const std::uint8_t* p) {
    return std::abs(p[0] - 255) <= 6 && std::abs(p[1] - 102) <= 6 && std::abs(p[2] - 102) <= 6;
}
bool IsWhite(const std::uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }

std::optional<EyePicture> Eye(const fs::path& dumps, int frame, bool leftEye) {
    return ReadPam(dumps / ("eye-" + std::to_string(frame) + "-" + (leftEye ? "L" : "R") + ".pam"));
}

// Waits until the folder holds `count` eye pairs; their frame numbers.
std::vector<int> WaitForDumps(const fs::path& dumps, std::size_t count) {
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(300));
         DumpedFrames(dumps).size() < count && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    return DumpedFrames(dumps);
}

// The views' middle, where the Chest's slice and body draw, clear of the
// docked panels at the edges, which slide in and out on their own.
testsupport::ControlRectangle Views() { return testsupport::ControlRectangle{200, 150, 1000, 550}; }


// A pose line aiming the right hand from (0.2, -0.3, -0.4) at a tracking
// point: the stand-in turns a device by R = Ry(yaw) Rx(pitch), so its -z
// points along (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
std::string AimRightHand(int time, double x, double y, double z, double pitchOffset = 0.0) {
    const double dx = x - 0.2, dy = y + 0.3, dz = z + 0.4;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double degrees = 180.0 / 3.141592653589793;
    const double yaw = std::atan2(-dx, -dz) * degrees;
    const double pitch = std::asin(dy / length) * degrees + pitchOffset;
    return "pose " + std::to_string(time) + " 2 0.2 -0.3 -0.4 " + std::to_string(yaw) + " " +
           std::to_string(pitch) + " 0\n";
}

}  // namespace

TEST(VRControllersEndToEnd, BothHandsShowInBothEyesAndATouchedPadShowsTheLaser) {
    const fs::path work = fs::absolute("vr-controllers-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // The Chest opens within the first 50 s; the right thumb rests on the
    // touchpad from 55 s on. A frame takes seconds here, and more in a
    // sanitizer build, where these moments stretch: the first pair is done
    // before the touch.
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                          << "touch " << eyedumps::ScriptMoment(55000) << " 2 pad\ndump "
                          << eyedumps::ScriptMoment(50000) << "\ndump " << eyedumps::ScriptMoment(65000) << "\n";
    RunningProgram program("vr-controllers",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    // The second pair follows 15 s after the first.
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(90));
         DumpedFrames(work / "dumps").size() < 2 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<int> frames = DumpedFrames(work / "dumps");
    ASSERT_EQ(frames.size(), 2u) << program.LogTail();

    for (std::size_t k = 0; k < frames.size(); ++k) {
        const bool touched = k == 1;
        for (const bool leftEye : {true, false}) {
            const std::string eye = leftEye ? "L" : "R";
            const std::optional<EyePicture> picture =
                ReadPam(work / "dumps" / ("eye-" + std::to_string(frames[k]) + "-" + eye + ".pam"));
            ASSERT_TRUE(picture) << frames[k] << eye;
            for (const double x : {-0.2, 0.2}) {
                const PixelSpot spot = Project(x, -0.3, -0.4, leftEye);
                EXPECT_GT(CountNear(*picture, spot, 30, IsChecker), 100)
                    << frames[k] << eye << ": the controller at x " << x << " near (" << spot.x << ", " << spot.row
                    << ")";
            }
            int laser = 0;
            for (int row = 0; row < picture->height; ++row)
                for (int x = 0; x < picture->width; ++x) laser += IsLaser(picture->At(x, row)) ? 1 : 0;
            if (touched)
                EXPECT_GT(laser, 30) << eye << ": the laser while the pad is touched";
            else
                EXPECT_EQ(laser, 0) << eye << ": no laser before the touch";
        }
    }

    // A click while the tool bar still slides in is lost: click until the question shows.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.QuitButton", "Doc.MessageBox.Button_YES"))
        << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
    fs::remove_all(work);
}

TEST(VRControllersEndToEnd, ASweepHighlightsAStructureInTheViewsAndAPadPressShowsTheLabel) {
    const fs::path work = fs::absolute("vr-sweep-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const fs::path script = work / "headset.txt";
    // The Chest opens with no structure shown, and the pointer picks shown
    // structures only: first the hand shows one through the hierarchy
    // window, as a user does. The window stands at (1.5, 0, -1) facing the
    // head; its tree lists the Chest's structures, "Left Rib 1" in the
    // second row, whose round button is about (1.148, 0.662, -1.528). With
    // the thumb on the pad the trigger ticks it (from 52 s); the thumb lifts
    // and the hand turns to the body.
    //
    // The body stands ahead: the Chest's template millimetres (x, y, z) sit
    // at (-0.2625 + 0.0015 x, -0.225 + 0.0015 z, -0.6057 - 0.0015 y) in
    // tracking space, so a hand held low and level points under it. The
    // first left rib runs round (175, 200) at 105 mm, 264 mm up; at -45
    // degrees its centre line is at about (0.111, 0.171, -0.794). From
    // 110 s, the thumb on the pad, the hand sweeps up and down across the
    // rib and stays on it; from 170 s it presses the touchpad every two
    // seconds, so the label, shown for four seconds after a press, is up in
    // every frame. With the headset on the window draws a frame every few
    // seconds here, so each dump marks a moment the test waits for.
    const double rib[] = {0.11137, 0.171, -0.79433};
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                       "pose 51000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += AimRightHand(52000, 1.14789, 0.66242, -1.52820);
    text += "touch 53000 2 pad\npress 56000 2 trigger\nrelease 56300 2 trigger\nuntouch 58000 2 pad\n";
    text += AimRightHand(58500, 1.14789, 0.66242, -1.52820);
    text += AimRightHand(60000, rib[0], rib[1], rib[2]);
    text += "touch 110000 2 pad\n";
    text += AimRightHand(111000, rib[0], rib[1], rib[2]);
    text += AimRightHand(115000, rib[0], rib[1], rib[2], 4.0);
    text += AimRightHand(123000, rib[0], rib[1], rib[2], -4.0);
    text += AimRightHand(127000, rib[0], rib[1], rib[2]);
    text += "dump 50000\ndump 66000\ndump 132000\ndump 192000\n";
    for (int t = 170000; t < 290000; t += 2000)
        text += "press " + std::to_string(t) + " 2 pad\nrelease " + std::to_string(t + 300) + " 2 pad\n";
    std::ofstream(script) << text;
    RunningProgram program("vr-sweep",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    // The window's views once the rib is shown and before the thumb comes
    // back to the pad.
    const std::vector<int> ticked = WaitForDumps(dumps, 2);
    ASSERT_GE(ticked.size(), 2u) << program.LogTail();
    const std::optional<apptest::Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    apptest::SavePng("end-to-end-vr-controllers-before.png", before->width, before->height, before->pixels);
    ASSERT_LT(DumpedFrames(dumps).size(), 3u) << "the screenshot came before the touch";

    // After the sweep the ray rests on the rib: highlighted, it changes the
    // window's views.
    const std::vector<int> swept = WaitForDumps(dumps, 3);
    ASSERT_GE(swept.size(), 3u) << program.LogTail();
    const std::optional<apptest::Picture> after = apptest::TakeScreenshot(program);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-vr-controllers-swept.png", after->width, after->height, after->pixels);
    ASSERT_EQ(program.Log().find("Navigate To URL (UID="), std::string::npos)
        << "the screenshot came before the presses, whose page would change the views as well";
    // The highlighted rib turns red inside the 3D view's scan, a faint
    // tint there: a low threshold.
    EXPECT_GT(apptest::ChangedPixels(*before, *after, Views(), 30), 200) << "the highlight shows in the window";

    // The press shows the white "Requested Text" above the right hand,
    // which the dump after the sweep did not have, and selects the rib.
    const std::vector<int> pressed = WaitForDumps(dumps, 4);
    ASSERT_GE(pressed.size(), 4u) << program.LogTail();
    EXPECT_NE(program.Log().find("Navigate To URL (UID=5102002)"), std::string::npos)
        << "the press makes the rib the document's selection";
    for (const bool leftEye : {true, false}) {
        const std::optional<EyePicture> quiet = Eye(dumps, pressed[2], leftEye);
        const std::optional<EyePicture> label = Eye(dumps, pressed[3], leftEye);
        ASSERT_TRUE(quiet && label);
        const std::string eye = leftEye ? "L" : "R";
        fs::copy_file(dumps / ("eye-" + std::to_string(pressed[3]) + "-" + eye + ".pam"),
                      fs::absolute("end-to-end-vr-controllers-label-" + eye + ".pam"),
                      fs::copy_options::overwrite_existing);
        const PixelSpot above = Project(0.2, -0.27, -0.43, leftEye);
        const int whiteBefore = CountNear(*quiet, above, 60, IsWhite);
        const int whiteAfter = CountNear(*label, above, 60, IsWhite);
        EXPECT_GT(whiteAfter, whiteBefore + 100)
            << (leftEye ? "L" : "R") << ": the label's letters near (" << above.x << ", " << above.row << ")";
    }

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}

TEST(VRControllersEndToEnd, AStructureTickedInTheHierarchyWindowShowsClearlyInTheEyes) {
    const fs::path work = fs::absolute("vr-tick-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const fs::path script = work / "headset.txt";
    // As in the sweep: the hand aims at "Left Rib 1"'s round button in the
    // hierarchy window, the thumb rests on the pad, and the trigger ticks
    // the rib at 58 s. Then the thumb lifts and the hand comes back to
    // rest, so nothing is hovered or highlighted any more: one pair is
    // dumped before the hand moves and one after it is back, the head and
    // both hands where they were, so what differs is what the tick changed.
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                       "pose 51000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += AimRightHand(52000, 1.14789, 0.66242, -1.52820);
    text += "touch 53000 2 pad\npress 58000 2 trigger\nrelease 58300 2 trigger\nuntouch 59000 2 pad\n";
    text += AimRightHand(59500, 1.14789, 0.66242, -1.52820);
    text += "pose 60500 2 0.2 -0.3 -0.4 0 0 0\ndump 50000\ndump 72000\n";
    std::ofstream(script) << eyedumps::StretchedScript(text);
    RunningProgram program("vr-tick",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<int> frames = WaitForDumps(dumps, 2);
    ASSERT_GE(frames.size(), 2u) << program.LogTail();
    for (const bool leftEye : {true, false}) {
        const std::string eye = leftEye ? "L" : "R";
        const std::optional<EyePicture> before = Eye(dumps, frames[0], leftEye);
        const std::optional<EyePicture> after = Eye(dumps, frames[1], leftEye);
        ASSERT_TRUE(before && after) << eye;
        for (const auto& [frame, name] : {std::pair{frames[0], "before"}, std::pair{frames[1], "after"}})
            fs::copy_file(dumps / ("eye-" + std::to_string(frame) + "-" + eye + ".pam"),
                          testsupport::PicturePath(std::string("end-to-end-vr-tick-") + name + "-" + eye + ".pam"),
                          fs::copy_options::overwrite_existing);
        // The body stands ahead, left of the hierarchy window: the pixels
        // of its box, where the rib is, that changed clearly (by more than
        // 60 over red, green and blue together).
        const PixelSpot low = Project(-0.27, -0.25, -0.6, leftEye), high = Project(0.27, 0.33, -0.6, leftEye);
        int changed = 0;
        for (int row = std::max(0, high.row); row < std::min(before->height, low.row); ++row)
            for (int x = std::max(0, low.x); x < std::min(before->width, high.x); ++x) {
                const std::uint8_t *a = before->At(x, row), *b = after->At(x, row);
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60 ? 1 : 0;
            }
        EXPECT_GT(changed, 200) << eye << ": the ticked rib shows in the body between (" << low.x << ", "
                                << high.row << ") and (" << high.x << ", " << low.row << ")";
    }
}
