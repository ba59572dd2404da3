// The VR hierarchy window as a user meets it on the headset stand-in: once
// the phantom's Chest is open, the head turned towards the front right
// sees the window, and its tree lists rows of the Chest's structures on the
// tree's dark panel. Run alone like the other tests that type through the X
// server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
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

using eyedumps::EyePicture;
using eyedumps::ReadPam;

// The first complete eye pair in the folder.
std::optional<int> DumpedFrame(const fs::path& folder) {
    const std::vector<int> frames = eyedumps::DumpedFrames(folder);
    if (frames.empty()) return std::nullopt;
    return frames.front();
}

bool Near(const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
}

}  // namespace

TEST(VRPanelsEndToEnd, TheHierarchyWindowToTheFrontRightListsTheChestsStructures) {
    const fs::path work = fs::absolute("vr-panels-e2e");
    fs::remove_all(work);
    fs::create_directories(work / "dumps");
    const fs::path script = work / "headset.txt";
    // The window stands at (1.5, 0, -1): the head turned right by
    // atan(1.5 / 1) looks at its centre, 1.8 m away. The Chest opens within
    // the first 50 s.
    std::ofstream(script) << "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 -56.31 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                             "dump 50000\n";
    RunningProgram program("vr-panels",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + (work / "dumps").string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    std::optional<int> frame;
    for (int wait = 0; wait < 30 && !(frame = DumpedFrame(work / "dumps")); ++wait)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(frame) << program.LogTail();

    for (const char* eye : {"L", "R"}) {
        const std::optional<EyePicture> picture =
            ReadPam(work / "dumps" / ("eye-" + std::to_string(*frame) + "-" + eye + ".pam"));
        ASSERT_TRUE(picture) << eye;
        // The window (1.5 x 1.75 m at 1.8 m) spans about 215 to 425 across
        // and 237 to 483 down; the tree fills most of it. Its rows are the
        // pixels there that are neither the tree's panel nor the window's.
        int window = 0, tree = 0, rows = 0;
        for (int row = 250; row < 470; ++row)
            for (int x = 230; x < 410; ++x) {
                const std::uint8_t* p = picture->At(x, row);
                if (Near(p, 51, 51, 102))
                    ++window;
                else if (Near(p, 26, 26, 26))
                    ++tree;
                else
                    ++rows;
            }
        EXPECT_GT(tree, 10000) << eye << ": the tree's dark panel ahead";
        EXPECT_GT(window, 20) << eye << ": the window's thin border around it";
        EXPECT_GT(rows, 300) << eye << ": the rows' buttons, arrows and names";
    }

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}
