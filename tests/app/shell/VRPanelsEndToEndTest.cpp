// The VR windows as a user meets them on the headset stand-in: once the
// phantom's Chest is open, the head turned towards the front right sees
// the hierarchy window, whose tree lists rows of the Chest's structures on
// the tree's dark panel; the right hand's ray on a row, the thumb on the
// pad, brings up the tooltip naming the row's structure, the trigger on
// the row's round button shows the structure in the desktop's slice, the
// captured green scroll bar scrolls the tree and the trigger held on the
// window's handle carries the window along; on the Head and Neck, whose
// tree has groups, the trigger on a group's arrow adds the group's rows in
// the eyes and in the desktop tree. A search typed into the desktop's
// search box puts its results page into the text window to the front
// left, and a trigger on one of its links selects that structure. Run
// alone like the other tests that type through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The tree's and the tooltip's dark panels (0.1 grey, shaded towards the
// edges), opaque: the dome's smoothed lines are dark greys too, but let
// the transparent sky through.
bool IsPanelDark(const std::uint8_t* p) {
    return p[3] == 255 && p[0] == p[1] && p[1] == p[2] && p[0] >= 12 && p[0] <= 40;
}
// A captured scroll bar's green (0.2, 1, 0.2), shaded.
bool IsCapturedGreen(const std::uint8_t* p) { return p[1] > 150 && p[1] > p[0] + 100 && p[1] > p[2] + 100; }
bool IsBright(const std::uint8_t* p) { return p[3] == 255 && p[0] > 200 && p[1] > 200 && p[2] > 200; }
// The light greys of a border (0.7) and of letters, opaque.
bool IsLight(const std::uint8_t* p) {
    return p[3] == 255 && p[0] > 150 && std::abs(p[0] - p[1]) <= 12 && std::abs(p[1] - p[2]) <= 12;
}

struct Region {
    int left, top, right, bottom;  // rows counted from the top; right and bottom excluded
};

template <typename Test>
int Count(const EyePicture& picture, const Region& r, Test test) {
    int n = 0;
    for (int row = std::max(0, r.top); row < std::min(picture.height, r.bottom); ++row)
        for (int x = std::max(0, r.left); x < std::min(picture.width, r.right); ++x) n += test(picture.At(x, row)) ? 1 : 0;
    return n;
}

// Pixels of the region that differ clearly between two pictures.
int Changed(const EyePicture& a, const EyePicture& b, const Region& r) {
    int n = 0;
    for (int row = std::max(0, r.top); row < std::min(a.height, r.bottom); ++row)
        for (int x = std::max(0, r.left); x < std::min(a.width, r.right); ++x) {
            const std::uint8_t* p = a.At(x, row);
            const std::uint8_t* q = b.At(x, row);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
        }
    return n;
}

// The first row from the top holding a stretch of the tree's dark panel
// within the columns: the tree's top edge in the eye. (A carried window
// turns light grey; its tree stays dark.)
int TopEdge(const EyePicture& picture, int left, int right) {
    for (int row = 0; row < picture.height; ++row) {
        int n = 0;
        for (int x = left; x < right; ++x) n += IsPanelDark(picture.At(x, row)) ? 1 : 0;
        if (n >= 40) return row;
    }
    return -1;
}

std::optional<EyePicture> Eye(const fs::path& dumps, int frame, const std::string& eye) {
    return ReadPam(dumps / ("eye-" + std::to_string(frame) + "-" + eye + ".pam"));
}

// Waits until the folder holds this many eye pairs; their frame numbers.
// With the headset on the program draws a frame every few seconds here.
std::vector<int> WaitForDumps(const fs::path& dumps, std::size_t count) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(300));
    while (eyedumps::DumpedFrames(dumps).size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    return eyedumps::DumpedFrames(dumps);
}

// Keeps the dumps for a look when VELKORA_KEEP_EYE_DUMPS names a folder.
void KeepDumps(const fs::path& dumps) {
    const char* keep = std::getenv("VELKORA_KEEP_EYE_DUMPS");
    if (!keep || !*keep) return;
    fs::create_directories(keep);
    for (const auto& entry : fs::directory_iterator(dumps))
        fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

// A point of the hierarchy window in tracking space, metres right of and
// above its centre: the window stands at (1.5, 0, -1) facing the origin,
// its right edge along (1, 0, 1.5).
struct Point {
    double x, y, z;
};
Point OnHierarchyWindow(double right, double up) {
    const double length = std::sqrt(1.0 + 1.5 * 1.5);
    return Point{1.5 + right / length, up, -1.0 + 1.5 * right / length};
}

// A pose line aiming the right hand from `from` at a tracking point: the
// stand-in turns a device by R = Ry(yaw) Rx(pitch), so its -z points along
// (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
std::string AimRightHand(int time, const Point& at, const Point& from = Point{0.2, -0.3, -0.4}) {
    const double dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double degrees = 180.0 / 3.141592653589793;
    return "pose " + std::to_string(time) + " 2 " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
           std::to_string(from.z) + " " + std::to_string(std::atan2(-dx, -dz) * degrees) + " " +
           std::to_string(std::asin(dy / length) * degrees) + " 0\n";
}

// The tree inside the hierarchy window: 0.025 m left of the window's
// centre, 1.35 x 1.65 m, its inner area 0.05 m smaller; content pixels of
// 0.000352778 x 6 m counted from the inner area's top left corner. A row
// is the font's line height L high (38 for "Verdana" 32/4) and holds the
// round button (from 0), the arrow (from L + 4) and the name (from 2 L +
// 8); each top-level row ends 1.25 L + 8 below the last, a group's rows
// L + 8.
constexpr double kContentPixel = 0.000352778 * 6.0;
constexpr double kLineHeight = 38.0;
constexpr double kRowPitch = 1.25 * kLineHeight + 8.0;
constexpr double kInnerHeightPixels = 1.6 / kContentPixel;
Point OnTree(double x, double y) { return OnHierarchyWindow(-0.675 + x * kContentPixel, 0.8 - y * kContentPixel); }

// The desktop tree's rows in the control map: every row has this path.
const std::string kDesktopRow = "Doc.InfoForm.TumorScroll.InfoList.HierarchyItemControl";

std::size_t DesktopRows(const RunningProgram& program) {
    std::ifstream in(program.Folder() / "controls.txt");
    std::size_t rows = 0;
    for (std::string line; std::getline(in, line);) rows += line.rfind(kDesktopRow + "\t", 0) == 0 ? 1 : 0;
    return rows;
}

// The desktop tree's row count once two reads a second apart agree (a
// list being filled grows between them); as last read when it never
// settles.
std::size_t SteadyDesktopRows(const RunningProgram& program) {
    std::size_t last = DesktopRows(program);
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::size_t now = DesktopRows(program);
        if (now == last && now > 0) return now;
        last = now;
    }
    return last;
}

// Accepts the agreement and opens the phantom's Head and Neck without a
// tumour site, the VR control form in front of the choice closed first.
void StartHeadAndNeck(RunningProgram& program) {
    const std::string selection = "Doc.BodyAreaSelectionForm";
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(selection + ".ButtonMale")) << program.LogTail();
    for (int attempt = 0; attempt < 3 && program.Rectangle("Doc.VRControlForm"); ++attempt) {
        ASSERT_TRUE(program.Click("Doc.VRControlForm.CloseBox")) << program.LogTail();
        const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(20));
        while (program.Rectangle("Doc.VRControlForm") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(program.Rectangle("Doc.VRControlForm")) << program.LogTail();
    ASSERT_TRUE(program.Click(selection + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(selection + ".ButtonHeadNeck")) << program.LogTail();
    ASSERT_TRUE(program.Click(selection + ".ButtonFinish")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(selection, false)) << program.LogTail();
}

// Where a tracking-space point lands in an eye of the stand-in whose head
// sits at the origin turned right by `yawDegrees` (negative to the right):
// the eyes 0.064 m apart, a symmetric perspective of 110 degrees vertical
// over 640 x 720 pixels.
struct PixelSpot {
    int x, row;
};
PixelSpot Project(const Point& p, double yawDegrees, bool leftEye) {
    const double yaw = -yawDegrees * 3.141592653589793 / 180.0;
    const double x = std::cos(yaw) * p.x + std::sin(yaw) * p.z;
    const double z = -std::sin(yaw) * p.x + std::cos(yaw) * p.z;
    const double eyeX = leftEye ? -0.032 : 0.032;
    const double f = 1.0 / std::tan(110.0 * 3.141592653589793 / 360.0);
    const double ndcX = (f / (640.0 / 720.0)) * (x - eyeX) / -z;
    const double ndcY = f * p.y / -z;
    return PixelSpot{int((ndcX + 1.0) / 2.0 * 640.0), int((1.0 - ndcY) / 2.0 * 720.0)};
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

TEST(VRPanelsEndToEnd, ARowsHoverShowsTheTooltipItsButtonShowsTheStructureAndTheWindowScrollsAndIsCarried) {
    const fs::path work = fs::absolute("vr-tree-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    // The head looks at the hierarchy window, turned right by atan(1.5 / 1);
    // the right hand rests low. The Chest opens within the first 50 s. With
    // the headset on the window draws a frame every few seconds here, and
    // a frame's two eyes can be seconds apart: each step is followed by a
    // dump, and the next step comes ten seconds after it.
    //
    // Hover: from 66 s the head looks up at the empty sky, where the
    // tooltip, 1 m ahead of the eyes, is drawn over nothing. From 84 s the
    // hand points at the round button of the tree's second row, "Left Rib
    // 1", and from 85 s the thumb rests on the pad: the row's structure is
    // highlighted and the tooltip names it. The thumb lifts at 105 s, which
    // clears the highlight, and the head turns back to the window.
    const Point rib = OnTree(0.5 * kLineHeight, kRowPitch + 0.5 * kLineHeight);
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 -56.31 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                       "pose 65000 0 0 0 0 -56.31 0 0\npose 67000 0 0 0 0 0 60 0\n"
                       "pose 83000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += AimRightHand(84000, rib);
    text += "touch 85000 2 pad\nuntouch 105000 2 pad\npose 105500 0 0 0 0 0 60 0\npose 107000 0 0 0 0 -56.31 0 0\n";
    // The scroll bar: at 110 s the hand points at its lower part (0.675 m
    // right of the window's centre, 0.3 m low), the thumb on the pad; the
    // trigger at 113 s captures the bar (green). Pressing the pad's lower
    // half from 131 s to 137 s scrolls the tree down to its end (2 s take
    // a fraction of 2 / (2 x 1.65)); the trigger at 155 s lets the bar go.
    const Point bar = OnHierarchyWindow(0.675, -0.3);
    text += AimRightHand(109000, rib);
    text += AimRightHand(110000, bar);
    text += "touch 111000 2 pad\npress 113000 2 trigger\nrelease 113300 2 trigger\n"
            "pad 130000 2 0 -1\npress 131000 2 pad\nrelease 137000 2 pad\npad 137500 2 0 0\n"
            "press 155000 2 trigger\nrelease 155300 2 trigger\nuntouch 157000 2 pad\n";
    // The round button of "Sternum", the twelfth row from the end, which
    // the desktop's axial slice cuts: scrolled to the end, the last row
    // ends at the inner area's bottom. The trigger at 163 s ticks it; the
    // thumb lifts at 167 s, clearing the row's highlight.
    const Point sternum = OnTree(0.5 * kLineHeight, kInnerHeightPixels - 0.5 * kLineHeight - 11.0 * kRowPitch);
    text += AimRightHand(158000, bar);
    text += AimRightHand(159000, sternum);
    text += "touch 160000 2 pad\npress 163000 2 trigger\nrelease 163300 2 trigger\nuntouch 167000 2 pad\n";
    // The carry: at 184 s the hand points at the handle, the 0.1 m square
    // at the window's top left corner, where the tree does not cover it;
    // with the thumb on the pad the trigger, held from 187 s to 193 s,
    // takes the window along while the hand rises by 0.3 m.
    const Point handle = OnHierarchyWindow(-0.725, 0.85);
    text += AimRightHand(183000, sternum);
    text += AimRightHand(184000, handle);
    text += "touch 185000 2 pad\npress 187000 2 trigger\n";
    text += AimRightHand(188000, handle);
    text += AimRightHand(191000, Point{handle.x, handle.y + 0.3, handle.z}, Point{0.2, 0.0, -0.4});
    text += "release 193000 2 trigger\nuntouch 194000 2 pad\n";
    // Dumps: the window at first; the sky without and with the tooltip;
    // the captured bar before and after the scroll; the ticked button; the
    // carried window.
    for (const int t : {50000, 75000, 95000, 121000, 145000, 175000, 203000})
        text += "dump " + std::to_string(t) + "\n";
    std::ofstream(work / "headset.txt") << eyedumps::StretchedScript(text);
    RunningProgram program("vr-tree",
                           {"VELKORA_VR_SIM=" + (work / "headset.txt").string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());

    // The desktop before the hand comes near the tree: the structures are
    // all hidden.
    const std::optional<apptest::Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    apptest::SavePng("end-to-end-vr-tree-desktop-before.png", before->width, before->height, before->pixels);
    ASSERT_LT(eyedumps::DumpedFrames(dumps).size(), 2u) << "the screenshot came before the hover";

    const std::vector<int> frames = WaitForDumps(dumps, 7);
    KeepDumps(dumps);
    ASSERT_EQ(frames.size(), 7u) << program.LogTail();
    const std::optional<apptest::Picture> after = apptest::TakeScreenshot(program);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-vr-tree-desktop-after.png", after->width, after->height, after->pixels);
    for (const int frame : {frames[2], frames[4], frames[6]})
        for (const char* eye : {"L", "R"})
            fs::copy_file(dumps / ("eye-" + std::to_string(frame) + "-" + eye + ".pam"),
                          fs::absolute("end-to-end-vr-tree-" + std::to_string(frame) + "-" + eye + ".pam"),
                          fs::copy_options::overwrite_existing);

    for (const char* eye : {"L", "R"}) {
        std::vector<EyePicture> pictures;
        for (const int frame : frames) {
            std::optional<EyePicture> picture = Eye(dumps, frame, eye);
            ASSERT_TRUE(picture) << frame << eye;
            pictures.push_back(std::move(*picture));
        }
        // The tooltip: light letters a little above the middle of the eye,
        // where only the sky and the dome's darker lines showed before the
        // hover. Its light border is drawn where the tooltip stood at its
        // last drawing: in the first frame that shows the tooltip, the left
        // eye's pass puts it in place, so only the right eye is sure to
        // show the border round the letters.
        const Region tooltip{200, 240, 440, 380};
        EXPECT_EQ(Count(pictures[1], tooltip, IsLight), 0) << eye << ": no tooltip before the hover";
        EXPECT_GT(Count(pictures[2], tooltip, IsBright), 20) << eye << ": the tooltip's letters";
        if (std::string(eye) == "R") {
            EXPECT_GT(Count(pictures[2], tooltip, IsLight), 100) << eye << ": the tooltip's border and letters";
        }

        // The captured scroll bar shows green; the pad's scroll moves the
        // rows.
        const Region window{200, 220, 440, 500};
        EXPECT_LT(Count(pictures[0], window, IsCapturedGreen), 10) << eye << ": no green bar before the capture";
        EXPECT_GT(Count(pictures[3], window, IsCapturedGreen), 300) << eye << ": the captured bar";
        EXPECT_GT(Count(pictures[4], window, IsCapturedGreen), 300) << eye << ": the captured bar";
        EXPECT_GT(Changed(pictures[3], pictures[4], window), 2000) << eye << ": the rows scrolled";

        // The carried window rose with the hand.
        const int topBefore = TopEdge(pictures[5], 150, 500);
        const int topAfter = TopEdge(pictures[6], 150, 500);
        ASSERT_GT(topBefore, 0) << eye;
        EXPECT_LT(topAfter, topBefore - 15) << eye << ": the window's top edge rose";
    }

    // The ticked button showed the sternum in the desktop's axial slice,
    // above the docked key form's place.
    EXPECT_GT(apptest::ChangedPixels(*before, *after, testsupport::ControlRectangle{360, 380, 660, 330}), 100)
        << "the shown structure in the desktop's slice";

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}

TEST(VRPanelsEndToEnd, TheArrowOfAGroupRowAddsItsRowsInTheEyesAndInTheDesktopTree) {
    const fs::path work = fs::absolute("vr-arrow-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    // The Chest's tree has no groups; the Head and Neck's has: its fourth
    // row is "Eyes", collapsed, over the six structures of the eyes.
    const Point arrow = OnTree(1.5 * kLineHeight + 4.0, 3.0 * kRowPitch + 0.5 * kLineHeight);
    // The head looks at the hierarchy window. The Head and Neck opens within
    // the first 50 s; from 79 s the hand points at the group's arrow, the
    // thumb on the pad from 80 s, and the trigger at 84 s expands the group.
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 -56.31 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n"
                       "pose 78000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += AimRightHand(79000, arrow);
    text += "touch 80000 2 pad\npress 84000 2 trigger\nrelease 84300 2 trigger\nuntouch 88000 2 pad\n";
    text += AimRightHand(89000, arrow);
    text += "pose 90000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += "dump 50000\ndump 70000\ndump 98000\n";
    std::ofstream(work / "headset.txt") << eyedumps::StretchedScript(text);
    RunningProgram program("vr-arrow",
                           {"VELKORA_VR_SIM=" + (work / "headset.txt").string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartHeadAndNeck(program);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(program.WaitFor("VR stand-in: eyes of frame", std::chrono::seconds(120))) << program.LogTail();

    // The desktop tree before the trigger: read before the dump at 70 s.
    const std::size_t collapsed = SteadyDesktopRows(program);
    ASSERT_GT(collapsed, 4u) << program.LogTail();
    ASSERT_LT(eyedumps::DumpedFrames(dumps).size(), 2u) << "the desktop tree was read before the trigger";

    // The desktop tree takes the expansion too: six rows more.
    std::size_t expanded = collapsed;
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(240));
    while (expanded != collapsed + 6 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        expanded = DesktopRows(program);
    }
    EXPECT_EQ(expanded, collapsed + 6) << "the group's six rows in the desktop tree\n" << program.LogTail();

    const std::vector<int> frames = WaitForDumps(dumps, 3);
    KeepDumps(dumps);
    ASSERT_EQ(frames.size(), 3u) << program.LogTail();
    for (const bool leftEye : {true, false}) {
        const std::string eye = leftEye ? "L" : "R";
        fs::copy_file(dumps / ("eye-" + std::to_string(frames[2]) + "-" + eye + ".pam"),
                      fs::absolute("end-to-end-vr-arrow-" + eye + ".pam"), fs::copy_options::overwrite_existing);
        const std::optional<EyePicture> before = Eye(dumps, frames[1], eye);
        const std::optional<EyePicture> after = Eye(dumps, frames[2], eye);
        ASSERT_TRUE(before && after) << eye;
        // Below the group's row, before: top-level rows, their buttons in
        // the first column and nothing in the arrows' (none has children);
        // after: the group's rows, their buttons moved into the second
        // column.
        const double top = 4.0 * kRowPitch, bottom = 4.0 * kRowPitch + 6.0 * (kLineHeight + 8.0);
        const auto column = [&](double left, double right) {
            const PixelSpot a = Project(OnTree(left, top), -56.31, leftEye);
            const PixelSpot b = Project(OnTree(right, bottom), -56.31, leftEye);
            return Region{a.x, a.row, b.x + 1, b.row + 1};
        };
        const Region first = column(3.0, kLineHeight - 3.0), second = column(kLineHeight + 7.0, 2.0 * kLineHeight + 1.0);
        const auto button = [](const std::uint8_t* p) { return p[3] == 255 && p[0] > 150 && p[1] > 150 && p[2] > 150; };
        const int firstBefore = Count(*before, first, button), firstAfter = Count(*after, first, button);
        const int secondBefore = Count(*before, second, button), secondAfter = Count(*after, second, button);
        EXPECT_GT(firstBefore, 40) << eye << ": buttons of the top-level rows";
        EXPECT_LT(firstAfter, firstBefore / 4) << eye << ": the top-level rows moved down";
        EXPECT_LT(secondBefore, 10) << eye << ": no arrows on the leaves";
        EXPECT_GT(secondAfter, 40) << eye << ": the indented buttons of the group's rows";
    }

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}
