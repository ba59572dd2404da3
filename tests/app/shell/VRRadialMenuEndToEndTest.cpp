// The radial menu as a user meets it on the headset stand-in, with the
// phantom's Chest open: a short press of each hand's menu button opens its
// menu over the controller; the program folder holds a broken default menu
// file (reported, and the built-in menu stays on the right hand) and a left
// menu file of one item (the left hand shows only that); the right thumb
// then walks Workspace -> "2D Image", which shows the VR main window ahead.
// Runs on an X server of its own, like the other tests that type through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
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

struct PixelSpot {
    int x, row;
};

// Where a tracking-space point lands in the left eye: the head at the
// origin looking down -z, the eye 0.032 m to the left, 110 degrees
// vertical over 640 x 720 pixels.
PixelSpot ProjectLeftEye(double x, double y, double z) {
    const double f = 1.0 / std::tan(110.0 * 3.141592653589793 / 360.0);
    const double ndcX = (f / (640.0 / 720.0)) * (x + 0.032) / -z;
    const double ndcY = f * y / -z;
    return PixelSpot{int((ndcX + 1.0) / 2.0 * 640.0), int((1.0 - ndcY) / 2.0 * 720.0)};
}

template <typename Test>
int CountNear(const EyePicture& picture, PixelSpot spot, int reachX, int reachY, Test test) {
    int n = 0;
    for (int row = std::max(0, spot.row - reachY); row < std::min(picture.height, spot.row + reachY); ++row)
        for (int x = std::max(0, spot.x - reachX); x < std::min(picture.width, spot.x + reachX); ++x)
            n += test(picture.At(x, row)) ? 1 : 0;
    return n;
}

// The menu's background disc: 0.25 grey shaded towards its rim.
bool IsDiscGrey(const std::uint8_t* p) {
    return p[0] >= 30 && p[0] <= 68 && std::abs(p[0] - p[1]) <= 3 && std::abs(p[0] - p[2]) <= 3;
}
bool IsWhite(const std::uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
bool IsWindowBlue(const std::uint8_t* p) {
    return std::abs(p[0] - 51) <= 6 && std::abs(p[1] - 51) <= 6 && std::abs(p[2] - 102) <= 6;
}

std::string AllLogs(const fs::path& folder) {
    std::string text;
    const fs::path logs = folder / "Viewer" / "Logs";
    if (!fs::exists(logs)) return text;
    for (const auto& entry : fs::directory_iterator(logs)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        text += content.str();
    }
    return text;
}

// Ring positions as the stand-in's pad coordinates (0 left, 90 top).
std::string PadAt(double time, int position) {
    const double radians = position * 3.141592653589793 / 180.0;
    std::ostringstream line;
    line << "pad " << time << " 2 " << -std::cos(radians) << " " << std::sin(radians) << "\n";
    return line.str();
}

// A touch at the ring position, a press and a release, 300 ms apart.
std::string PadPress(double time, int position) {
    std::ostringstream lines;
    lines << "touch " << time << " 2 pad\n"
          << PadAt(time, position) << "press " << time + 300 << " 2 pad\n"
          << "release " << time + 600 << " 2 pad\nuntouch " << time + 900 << " 2 pad\n";
    return lines.str();
}

std::optional<EyePicture> LeftEyeOf(const fs::path& dumps, int frame) {
    return ReadPam(dumps / ("eye-" + std::to_string(frame) + "-L.pam"));
}

// The right controller's pose line aiming its ray (along its own -z) from
// (0.2, -0.3, -0.4) at the point: yaw turns it left, pitch up.
std::string AimRightHand(double time, double x, double y, double z) {
    const double dx = x - 0.2, dy = y + 0.3, dz = z + 0.4;
    const double degrees = 180.0 / 3.141592653589793;
    std::ostringstream line;
    line << "pose " << time << " 2 0.2 -0.3 -0.4 " << std::atan2(-dx, -dz) * degrees << " "
         << std::atan2(dy, std::hypot(dx, dz)) * degrees << " 0\n";
    return line.str();
}

// A touch in the pad's middle with a press and release: a click on the
// button the ray rests on.
std::string PadClick(double time) {
    std::ostringstream lines;
    lines << "touch " << time << " 2 pad\npad " << time << " 2 0 0\npress " << time + 300 << " 2 pad\n"
          << "release " << time + 600 << " 2 pad\nuntouch " << time + 900 << " 2 pad\n";
    return lines.str();
}

// The main window's slice panel in the left eye: 1.4 m square, its centre
// 0.125 m above the window's (0, 0, -1.9), a few pixels in from its edges.
struct EyeRegion {
    int left, top, right, bottom;
};
EyeRegion SlicePanel() {
    const PixelSpot topLeft = ProjectLeftEye(-0.7, 0.825, -1.899);
    const PixelSpot bottomRight = ProjectLeftEye(0.7, -0.575, -1.899);
    return EyeRegion{topLeft.x + 6, topLeft.row + 6, bottomRight.x - 6, bottomRight.row - 6};
}

// Pixels of the region whose colours differ clearly between the pictures.
int Differing(const EyePicture& a, const EyePicture& b, const EyeRegion& r) {
    int n = 0;
    for (int row = r.top; row < r.bottom; ++row)
        for (int x = r.left; x < r.right; ++x) {
            const std::uint8_t *p = a.At(x, row), *q = b.At(x, row);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return n;
}

// Pixels of the region unlike the slice panel's own dark grey: the cut
// through the body drawn on it.
int Drawn(const EyePicture& picture, const EyeRegion& r) {
    int n = 0;
    for (int row = r.top; row < r.bottom; ++row)
        for (int x = r.left; x < r.right; ++x) {
            const std::uint8_t* p = picture.At(x, row);
            n += std::abs(p[0] - 26) + std::abs(p[1] - 26) + std::abs(p[2] - 26) > 30 ? 1 : 0;
        }
    return n;
}

}  // namespace

TEST(VRRadialMenuEndToEnd, ShortPressesOpenEachHandsMenuAndWorkspaceShowsTheSliceWindow) {
    const fs::path work = fs::absolute("vr-radial-menu-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // Dumps: before the menus (50 s), with both menus open (58 s), after
    // Workspace -> "2D Image" on the right hand (70 s).
    std::ostringstream text;
    text << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
            "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
            "press 55000 1 menu\nrelease 55300 1 menu\npress 55000 2 menu\nrelease 55300 2 menu\n"
         << PadPress(60000, 180) << PadPress(62000, 90) << "dump 50000\ndump 58000\ndump 70000\n";
    std::ofstream(script) << eyedumps::StretchedScript(text.str());
    auto prepare = [](const fs::path& programFolder, const fs::path&) {
        std::ofstream(programFolder / "VR_DefaultMenu.cfg") << "{ \"MenuItem\": { \"ParentID\": ";
        std::ofstream(programFolder / "VR_LeftMenu.cfg")
            << R"({"MenuItem": {"ParentID": -1, "ActionID": 1, "Position": 90, "ActionName": "Tool Draw", )"
               R"("IconID": 0, "Name": "Draw", "Description": ""}})";
    };
    RunningProgram program("vr-radial-menu",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR), apptest::kProgramConfig, prepare);
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(120));
         DumpedFrames(work / "dumps").size() < 3 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<int> frames = DumpedFrames(work / "dumps");
    ASSERT_EQ(frames.size(), 3u) << program.LogTail();
    EXPECT_NE(AllLogs(program.Folder()).find("Can't load VR Menu Config: "), std::string::npos)
        << "the broken default file is reported";

    const std::optional<EyePicture> before = LeftEyeOf(work / "dumps", frames[0]);
    const std::optional<EyePicture> open = LeftEyeOf(work / "dumps", frames[1]);
    const std::optional<EyePicture> window = LeftEyeOf(work / "dumps", frames[2]);
    ASSERT_TRUE(before && open && window);
    // Each disc lies 0.14 m ahead of its controller, tilted towards the head;
    // the title ("Home" for the built-in menu) lies over its middle.
    for (const double x : {-0.2, 0.2}) {
        const PixelSpot disc = ProjectLeftEye(x, -0.3, -0.54);
        const int greyBefore = CountNear(*before, disc, 40, 25, IsDiscGrey);
        const int greyOpen = CountNear(*open, disc, 40, 25, IsDiscGrey);
        EXPECT_GT(greyOpen, greyBefore + 300) << "the disc over the controller at x " << x;
    }
    const PixelSpot rightTitle = ProjectLeftEye(0.2, -0.293, -0.534);
    const PixelSpot leftTitle = ProjectLeftEye(-0.2, -0.293, -0.534);
    EXPECT_GT(CountNear(*open, rightTitle, 40, 25, IsWhite), CountNear(*before, rightTitle, 40, 25, IsWhite) + 20)
        << "the right hand keeps the built-in menu and its title";
    EXPECT_EQ(CountNear(*open, leftTitle, 40, 25, IsWhite), CountNear(*before, leftTitle, 40, 25, IsWhite))
        << "the left file's one item has no title";

    // The main window stands 1.9 m ahead of the head, 1.5 m wide.
    const PixelSpot ahead = ProjectLeftEye(0.0, 0.0, -1.9);
    EXPECT_GT(CountNear(*window, ahead, 150, 150, IsWindowBlue), CountNear(*open, ahead, 150, 150, IsWindowBlue) + 200)
        << "Workspace -> 2D Image shows the main window";
    fs::remove_all(work);
}

// With the recorder form built from the tool bar, the right hand's menu
// walks Workflow Tools -> "Start", which records the headset's view: both
// eyes at the stand-in's eye size.
TEST(VRRadialMenuEndToEnd, WorkflowToolsStartRecordsTheVRView) {
    const fs::path work = fs::absolute("vr-radial-menu-recorder-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // The Chest opens within the first 50 s and the form follows at once;
    // the menu opens at 90 s. These moments wait for the program and
    // stretch in sanitizer builds; the press itself stays short.
    const int menuAt = eyedumps::ScriptMoment(90000);
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                          << "press " << menuAt << " 2 menu\nrelease " << menuAt + 300 << " 2 menu\n"
                          << PadPress(menuAt + 2000, 135) << PadPress(menuAt + 4000, 315) << "dump "
                          << eyedumps::ScriptMoment(50000) << "\n";
    RunningProgram program("vr-radial-menu-recorder",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.ToggleRecorder", "Doc.RecorderForm"))
        << program.LogTail();
    ASSERT_EQ(program.Log().find("Saving to: "), std::string::npos) << "nothing records before the menu";
    ASSERT_TRUE(program.WaitFor("Saving to: ", std::chrono::seconds(120))) << program.LogTail();
    const std::string log = program.Log();
    const std::string line = log.substr(log.find("Saving to: "), 200);
    EXPECT_NE(line.find("count=2, size=(640, 720)"), std::string::npos) << line;
    fs::remove_all(work);
}

// The slice window as a user works it: Workspace -> "2D Image" shows the
// window with the desktop's axial cut; the ray resting on "143" with a pad
// click turns it to the sagittal cut and "145" back to the axial one; pad
// presses with the ray on the slice step it, and the desktop's slice number
// (drawn over the axial view's upper left corner) follows. With the eyes
// on, a frame takes many seconds here: each step has half a minute before
// the next, and each dump comes a few seconds after its step.
TEST(VRRadialMenuEndToEnd, TheSliceWindowsPlaneButtonsAndPadStepTheSliceTheDesktopFollows) {
    const fs::path work = fs::absolute("vr-slice-window-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    // The buttons stand 0.725 m below the window's centre, "143" at
    // x -0.35 and "145" at -0.1, 1 cm in front of it. The pad steps with
    // the ray on the slice's lower left part, clear of the body area's box
    // standing in front of the window's middle.
    std::ostringstream text;
    text << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
            "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
            "press 45000 2 menu\nrelease 45300 2 menu\n"
         << PadPress(47000, 180) << PadPress(49000, 90) << "dump 52000\n"
         << "pose 60000 2 0.2 -0.3 -0.4 0 0 0\n"
         << AimRightHand(62000, -0.35, -0.725, -1.89) << AimRightHand(110000, -0.35, -0.725, -1.89)
         << PadClick(85000) << "dump 88000\n"
         << AimRightHand(112000, -0.1, -0.725, -1.89) << AimRightHand(140000, -0.1, -0.725, -1.89)
         << PadClick(120000) << "dump 123000\n"
         << AimRightHand(142000, -0.5, -0.45, -1.899) << AimRightHand(900000, -0.5, -0.45, -1.899)
         << "touch 154000 2 pad\npad 154000 2 0 0.8\n";
    for (int press = 155000; press < 160000; press += 1000)
        text << "press " << press << " 2 pad\nrelease " << press + 300 << " 2 pad\n";
    text << "untouch 161000 2 pad\ndump 165000\n";
    std::ofstream(work / "headset.txt") << text.str();
    const auto started = std::chrono::steady_clock::now();
    RunningProgram program("vr-slice-window",
                           {"VELKORA_VR_SIM=" + (work / "headset.txt").string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());

    // The desktop's slice number before the pad's steps. The number sits
    // left of the axial view's top left corner.
    const testsupport::ControlRectangle number{230, 250, 110, 80};
    program.MoveTo(1000, 1000);
    const std::optional<apptest::Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(150))
        << "the desktop was seen before the pad's steps";
    apptest::SavePng("end-to-end-vr-slice-window-desktop-before.png", before->width, before->height, before->pixels);

    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(150));
         DumpedFrames(dumps).size() < 4 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<int> frames = DumpedFrames(dumps);
    ASSERT_EQ(frames.size(), 4u) << program.LogTail();
    const std::optional<apptest::Picture> after = apptest::TakeScreenshot(program);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-vr-slice-window-desktop-after.png", after->width, after->height, after->pixels);

    std::vector<EyePicture> eyes;
    for (const int frame : frames) {
        const std::optional<EyePicture> eye = LeftEyeOf(dumps, frame);
        ASSERT_TRUE(eye) << frame;
        eyes.push_back(*eye);
        fs::copy_file(dumps / ("eye-" + std::to_string(frame) + "-L.pam"),
                      testsupport::PicturePath("end-to-end-vr-slice-window-" + std::to_string(eyes.size()) + "-L.pam"),
                      fs::copy_options::overwrite_existing);
    }
    const EyeRegion slice = SlicePanel();
    const int area = (slice.right - slice.left) * (slice.bottom - slice.top);
    EXPECT_GT(Drawn(eyes[0], slice), area / 10) << "the axial cut on the window's slice panel";
    EXPECT_GT(Differing(eyes[0], eyes[1], slice), area / 20) << "\"143\" turns it to the sagittal cut";
    EXPECT_LT(Differing(eyes[0], eyes[2], slice), area / 50) << "\"145\" brings the axial cut back";
    EXPECT_GT(Differing(eyes[2], eyes[3], slice), area / 100) << "the pad's presses step the slice";
    EXPECT_GT(apptest::ChangedPixels(*before, *after, number), 10) << "the desktop's slice number follows";
    fs::remove_all(work);
}
