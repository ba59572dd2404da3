// The radial menu as a user meets it on the headset stand-in, with the
// phantom's Chest open: a short press of each hand's menu button opens its
// menu over the controller; the program folder holds a broken default menu
// file (reported, and the built-in menu stays on the right hand) and a left
// menu file of one item (the left hand shows only that); the right thumb
// then walks Workspace -> "2D Image", which shows the VR main window ahead.
// Run alone like the other tests that type through the X server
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

}  // namespace

TEST(VRRadialMenuEndToEnd, ShortPressesOpenEachHandsMenuAndWorkspaceShowsTheSliceWindow) {
    const fs::path work = fs::absolute("vr-radial-menu-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // Dumps: before the menus (50 s), with both menus open (58 s), after
    // Workspace -> "2D Image" on the right hand (70 s).
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                             "press 55000 1 menu\nrelease 55300 1 menu\npress 55000 2 menu\nrelease 55300 2 menu\n"
                          << PadPress(60000, 180) << PadPress(62000, 90) << "dump 50000\ndump 58000\ndump 70000\n";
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
    for (int wait = 0; wait < 120 && DumpedFrames(work / "dumps").size() < 3; ++wait)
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
    // the menu opens at 90 s.
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                             "press 90000 2 menu\nrelease 90300 2 menu\n"
                          << PadPress(92000, 135) << PadPress(94000, 315) << "dump 50000\n";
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
