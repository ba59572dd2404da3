// The VR windows as a user meets them on the headset stand-in: once the
// phantom's Chest is open, the head turned towards the front right sees
// the hierarchy window, whose tree lists rows of the Chest's structures on
// the tree's dark panel; a search typed into the desktop's search box puts
// its results page into the text window to the front left, and a trigger
// on one of its links selects that structure. Run alone like the other
// tests that type through the X server (src/app/CMakeLists.txt).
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

// A link's blue, idle (127, 127, 255) or hovered (178, 178, 255), with the
// letters' smoothed edges.
bool IsLinkBlue(const std::uint8_t* p) { return p[2] > 150 && p[2] > p[0] + 60 && std::abs(p[0] - p[1]) <= 12; }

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
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(30));
         !(frame = DumpedFrame(work / "dumps")) && std::chrono::steady_clock::now() < deadline;)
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

TEST(VRPanelsEndToEnd, ADesktopSearchFillsTheTextWindowAndATriggerOnALinkSelectsItsStructure) {
    const fs::path work = fs::absolute("vr-search-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const fs::path script = work / "headset.txt";
    // The text window stands at (-1.5, 0, -1): the head turned left by
    // atan(1.5 / 1) looks at its centre. The Chest opens within the first
    // 50 s; with the headset on, the desktop draws a frame every few
    // seconds here, so the search may take minutes. Eyes are dumped every
    // 15 s. From 100 s on, the right hand, turned towards the left part of
    // the page where the links begin, sweeps up over the page again and
    // again, pulling the trigger four times a second.
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 56.31 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                       "touch 95000 2 pad\n";
    const double yaws[] = {85.0, 87.5, 90.0};
    for (int sweep = 0; sweep < 45; ++sweep) {
        const int t = 100000 + sweep * 10000;
        const std::string yaw = std::to_string(yaws[sweep % 3]);
        text += "pose " + std::to_string(t) + " 2 0.2 -0.3 -0.4 " + yaw + " 0 0\n";
        text += "pose " + std::to_string(t + 9000) + " 2 0.2 -0.3 -0.4 " + yaw + " 30 0\n";
        for (int press = t; press < t + 9000; press += 250)
            text += "press " + std::to_string(press) + " 2 trigger\nrelease " + std::to_string(press + 125) +
                    " 2 trigger\n";
    }
    for (int t = 50000; t <= 560000; t += 15000) text += "dump " + std::to_string(t) + "\n";
    std::ofstream(script) << text;
    RunningProgram program("vr-search",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());

    // The tool bar slides up out of the way once the Chest is open, and a
    // slide out is not interrupted: at a frame every few seconds that takes
    // a minute or two, and a pointer that reached the top edge meanwhile
    // brings nothing. As a user does, the test keeps nudging the pointer
    // along the top edge until the bar is down, then clicks into its box
    // and waits to see the box take the click before typing: the click
    // reaches the box through the mouse input thread while the main thread
    // hands keys to the control with the focus, so keys typed at once would
    // go before the box has it.
    bool down = false;
    for (int nudge = 0; nudge < 180 && !down; ++nudge) {
        program.MoveTo(960 + 4 * (nudge % 2), 1);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::optional<testsupport::ControlRectangle> bar = program.Rectangle("Doc.SearchForm");
        down = bar && bar->top == 0;
    }
    ASSERT_TRUE(down) << "the tool bar came down\n" << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.SearchForm.Searchbox")) << program.LogTail();
    ASSERT_TRUE(apptest::TakeScreenshot(program)) << program.LogTail();
    // "brai" begins two names: Enter runs the full search, whose results
    // page lists them as links.
    program.Keys("b r a i");
    ASSERT_TRUE(program.WaitFor("Key Pressed (105, 'i')", std::chrono::seconds(120))) << program.LogTail();
    program.Keys("Return");
    ASSERT_TRUE(program.WaitFor("Start: SearchBox::Submit", std::chrono::seconds(120))) << program.LogTail();
    const std::size_t searched = program.Log().size();
    const std::size_t dumpsAtSearch = eyedumps::DumpedFrames(dumps).size();

    // Two dumps later the page is laid out in the window.
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(120));
         eyedumps::DumpedFrames(dumps).size() < dumpsAtSearch + 2 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<int> frames = eyedumps::DumpedFrames(dumps);
    ASSERT_GE(frames.size(), dumpsAtSearch + 2) << program.LogTail();
    const fs::path leftEye = dumps / ("eye-" + std::to_string(frames[dumpsAtSearch + 1]) + "-L.pam");
    fs::copy_file(leftEye, fs::absolute("end-to-end-vr-text-window-L.pam"), fs::copy_options::overwrite_existing);
    const std::optional<EyePicture> left = ReadPam(leftEye);
    ASSERT_TRUE(left);
    int window = 0, links = 0;
    for (int row = 200; row < 520; ++row)
        for (int x = 170; x < 470; ++x) {
            window += Near(left->At(x, row), 51, 51, 102) ? 1 : 0;
            links += IsLinkBlue(left->At(x, row)) ? 1 : 0;
        }
    EXPECT_GT(window, 20) << "the text window ahead in the left eye";
    // A link's name is a few dozen pixels at this distance; by this dump
    // the window may already show the page of the link the hand chose,
    // whose one link is that structure's name.
    EXPECT_GT(links, 10) << "a link's letters";

    // A trigger on a link selects its structure: the desktop opens its page.
    bool selected = false;
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(240));
         !selected && std::chrono::steady_clock::now() < deadline;) {
        selected = program.Log().find("Navigate To URL (UID=", searched) != std::string::npos;
        if (!selected) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    EXPECT_TRUE(selected) << "a structure selected from the page\n" << program.LogTail();

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}
