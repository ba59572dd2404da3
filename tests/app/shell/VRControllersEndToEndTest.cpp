// The hand controllers on the headset stand-in, as a user meets them: the
// phantom's Chest is open, both controllers show as the stand-in's
// checkered boxes in both eyes, and resting the right thumb on the
// touchpad shows the red laser. Run alone like the other tests that type
// through the X server (src/app/CMakeLists.txt).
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

}  // namespace

TEST(VRControllersEndToEnd, BothHandsShowInBothEyesAndATouchedPadShowsTheLaser) {
    const fs::path work = fs::absolute("vr-controllers-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // The Chest opens within the first 50 s; the right thumb rests on the
    // touchpad from 55 s on.
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                             "touch 55000 2 pad\n"
                             "dump 50000\ndump 65000\n";
    RunningProgram program("vr-controllers",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t firstDumpAt = program.Log().find("VR stand-in: eyes of frame");
    // The second pair follows 15 s after the first.
    for (int wait = 0; wait < 90 && DumpedFrames(work / "dumps").size() < 2; ++wait)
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
