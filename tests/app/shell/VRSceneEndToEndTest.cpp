// The body area's 3D scene in the headset stand-in, as a user meets it:
// the phantom's Chest opens, the scene shows upright in front of the
// eyes with the sky still sky above it, both triggers held while the hands
// pull apart enlarge it, and Home on the keyboard puts it back; a hand put
// on the ray from the left eye through a shown structure's pixel points at
// that structure (the eye's pose and projection and the pointer's way into
// the body agree). Run alone
// like the other tests that type through the X server
// (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The surroundings the eye draws before the scene: the floor's blue-tinted
// and grey checker squares, the dome's grey lines and the transparent sky.
// The tinted squares are the floor's own colour (the Chest is drawn in
// greys); the grey squares are not told apart from the Chest's greys.
bool IsFloor(const std::uint8_t* p) { return p[3] == 255 && p[0] == p[1] && p[2] > p[0] + 8; }
bool IsGreySquare(const std::uint8_t* p) { return p[3] == 255 && p[0] == p[1] && p[1] == p[2] && p[0] > 100; }
bool IsDome(const std::uint8_t* p) { return p[0] == p[1] && p[1] == p[2] && p[0] >= 60 && p[0] <= 68; }
bool IsSky(const std::uint8_t* p) { return p[3] == 0; }
// A pixel of the scene: drawn, and none of the surroundings' colours.
bool IsScene(const std::uint8_t* p) { return p[3] > 0 && !IsFloor(p) && !IsGreySquare(p) && !IsDome(p); }

struct Region {
    int left, top, right, bottom;  // rows counted from the top, right and bottom excluded
};

int Count(const EyePicture& picture, const Region& r, bool (*test)(const std::uint8_t*)) {
    int n = 0;
    for (int row = std::max(0, r.top); row < std::min(picture.height, r.bottom); ++row)
        for (int x = std::max(0, r.left); x < std::min(picture.width, r.right); ++x) n += test(picture.At(x, row));
    return n;
}

// The scene's rows: the first and last row holding scene pixels in the
// columns of the region, and how many it holds in all.
struct SceneExtent {
    int top = -1, bottom = -1, pixels = 0;
};

SceneExtent ExtentOf(const EyePicture& picture, const Region& columns) {
    SceneExtent extent;
    for (int row = 0; row < picture.height; ++row) {
        int n = 0;
        for (int x = columns.left; x < columns.right; ++x) n += IsScene(picture.At(x, row));
        if (n == 0) continue;
        if (extent.top < 0) extent.top = row;
        extent.bottom = row;
        extent.pixels += n;
    }
    return extent;
}

std::optional<EyePicture> LeftEye(const fs::path& dumps, int frame) {
    return ReadPam(dumps / ("eye-" + std::to_string(frame) + "-L.pam"));
}

// Waits until the folder holds this many eye pairs. Each eye ray casts
// the Chest: on a busy llvmpipe a frame can take half a minute.
std::vector<int> WaitForDumps(const fs::path& dumps, std::size_t count) {
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(300));
         eyedumps::DumpedFrames(dumps).size() < count && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    return eyedumps::DumpedFrames(dumps);
}

// The stand-in's left eye: the head at the origin looking down -z, the
// eyes 0.064 m apart, a symmetric perspective of 110 degrees vertical over
// the dump's pixels. The direction of the ray from the eye through the
// middle of a pixel.
struct Direction {
    double x, y, z;
};
constexpr double kLeftEyeX = -0.032;
Direction ThroughPixel(int x, int row, int width, int height) {
    const double f = 1.0 / std::tan(110.0 * 3.141592653589793 / 360.0);
    const double aspect = double(width) / double(height);
    const double ndcX = (x + 0.5) / width * 2.0 - 1.0;
    const double ndcY = 1.0 - (row + 0.5) / height * 2.0;
    const double dx = ndcX * aspect / f, dy = ndcY / f, dz = -1.0;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    return Direction{dx / length, dy / length, dz / length};
}

// A pose line for the right hand at a point, turned so that its -z points
// along the direction: the stand-in turns a device by R = Ry(yaw) Rx(pitch),
// its -z then along (-sin yaw cos pitch, sin pitch, -cos yaw cos pitch).
std::string RightHandAlong(int time, double x, double y, double z, const Direction& d) {
    const double degrees = 180.0 / 3.141592653589793;
    const double yaw = std::atan2(-d.x, -d.z) * degrees;
    const double pitch = std::asin(d.y) * degrees;
    return "pose " + std::to_string(time) + " 2 " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::to_string(z) + " " + std::to_string(yaw) + " " + std::to_string(pitch) + " 0\n";
}

// The Chest opens with no structure shown, and the pointer picks shown
// structures only. The hierarchy window stands at (1.5, 0, -1) facing the
// head; its tree lists the Chest's structures, "Left Rib 1" in the second
// row, whose round button is about (1.1479, 0.6624, -1.5282). From 52 s
// the right hand (otherwise resting low at (0.2, -0.3, -0.4), looking
// ahead) points at it, the thumb on the pad, and the trigger ticks it; by
// 60 s the hand rests again, the thumb lifted. The rib runs round the
// front of the body's left side near its top, where it shows faintly
// through the scan.
std::string ShowLeftRib1() {
    const Direction toButton{0.53857, 0.54670, -0.64115};
    std::string text = "pose 51000 2 0.2 -0.3 -0.4 0 0 0\n";
    text += RightHandAlong(52000, 0.2, -0.3, -0.4, toButton);
    text += "touch 53000 2 pad\npress 56000 2 trigger\nrelease 56300 2 trigger\nuntouch 58000 2 pad\n";
    text += RightHandAlong(58500, 0.2, -0.3, -0.4, toButton);
    text += "pose 60000 2 0.2 -0.3 -0.4 0 0 0\n";
    return text;
}

// Keeps the dumps for a look when VELKORA_KEEP_EYE_DUMPS names a folder.
void KeepDumps(const fs::path& dumps) {
    const char* keep = std::getenv("VELKORA_KEEP_EYE_DUMPS");
    if (!keep || !*keep) return;
    fs::create_directories(keep);
    for (const auto& entry : fs::directory_iterator(dumps))
        fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

TEST(VRSceneEndToEnd, TheChestShowsUprightGrowsWithSpreadHandsAndHomePutsItBack) {
    const fs::path work = fs::absolute("vr-scene-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const fs::path script = work / "headset.txt";
    // The head looks level down -z from the origin; the hands rest low.
    // The Chest opens within the first 50 s. From 53 s both triggers are
    // held while the hands move from 0.2 m to 0.3 m apart (the scene grows
    // by half; a scene filling the eyes would make llvmpipe's frames
    // minutes long), released at 58 s.
    std::ofstream(script) << eyedumps::StretchedScript(
        "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
        "pose 0 0 0 0 0 0 0 0\n"
        "pose 0 1 -0.1 -0.35 -0.3 0 0 0\npose 0 2 0.1 -0.35 -0.3 0 0 0\n"
        "press 53000 1 trigger\npress 53000 2 trigger\n"
        "pose 54000 1 -0.1 -0.35 -0.3 0 0 0\npose 54000 2 0.1 -0.35 -0.3 0 0 0\n"
        "pose 57000 1 -0.15 -0.35 -0.3 0 0 0\npose 57000 2 0.15 -0.35 -0.3 0 0 0\n"
        "release 58000 1 trigger\nrelease 58000 2 trigger\n"
        "dump 50000\ndump 62000\ndump 80000\n");
    RunningProgram program("vr-scene",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> frames = WaitForDumps(dumps, 2);
    ASSERT_GE(frames.size(), 2u) << program.LogTail();
    program.Keys("Home");
    frames = WaitForDumps(dumps, 3);
    KeepDumps(dumps);
    ASSERT_EQ(frames.size(), 3u) << program.LogTail();

    const std::optional<EyePicture> first = LeftEye(dumps, frames[0]);
    const std::optional<EyePicture> spread = LeftEye(dumps, frames[1]);
    const std::optional<EyePicture> home = LeftEye(dumps, frames[2]);
    ASSERT_TRUE(first && spread && home);
    const int w = first->width, h = first->height;
    const Region centre{w * 3 / 8, h * 3 / 8, w * 5 / 8, h * 5 / 8};
    EXPECT_GT(Count(*first, centre, IsScene), (centre.right - centre.left) * (centre.bottom - centre.top) / 10)
        << "the Chest in the centre of the left eye";
    // The scene's picture is drawn through the eye's own camera and holds
    // the eye's surroundings under the scene: laid over the eye upright, the
    // floor stays below the horizon and the sky above it; turned over, it
    // would lay a mirrored floor over the sky. The hierarchy window stands
    // at the right edge: only the columns left of it count.
    const Region upperLeft{0, 0, w * 3 / 5, h / 2 - 2};
    const Region lowerLeft{0, h / 2 + 2, w * 3 / 5, h};
    for (const EyePicture* picture : {&*first, &*home}) {
        EXPECT_EQ(Count(*picture, upperLeft, IsFloor), 0) << "no floor above the horizon";
        EXPECT_GT(Count(*picture, upperLeft, IsSky), 1000) << "the sky above the scene";
        EXPECT_GT(Count(*picture, lowerLeft, IsFloor), 1000) << "the floor below it";
    }

    const Region columns{0, 0, w * 3 / 5, h};
    const SceneExtent before = ExtentOf(*first, columns);
    const SceneExtent after = ExtentOf(*spread, columns);
    EXPECT_GT(after.pixels, before.pixels * 5 / 4) << "spread hands enlarge the scene";
    EXPECT_NE(program.Log().find("VR Scale: "), std::string::npos);
    const SceneExtent back = ExtentOf(*home, columns);
    EXPECT_NEAR(back.pixels, before.pixels, before.pixels / 10) << "Home puts the scene back";
    EXPECT_NEAR(back.top, before.top, 6);
    EXPECT_NEAR(back.bottom, before.bottom, 6);

    // The eyes' ray casting keeps llvmpipe's frames long: the program is
    // asked to quit when the test object goes, not clicked through.
    fs::remove_all(work);
}

TEST(VRSceneEndToEnd, ARayThroughAStructuresPixelInTheLeftEyePointsAtThatStructure) {
    // The uid of "Left Rib 1".
    const std::string ribUid = "5102002";
    const std::string head = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                             "pose 0 0 0 0 0 0 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n";

    // The first start finds the rib in the left eye: the pixels that change
    // when it is shown, the hands resting as before (the eyes draw the same
    // scene alike, so any change is the rib's). The hierarchy
    // window on the right changes too (its button is ticked): only the
    // columns left of it count.
    int pixelX = -1, pixelRow = -1, width = 0, height = 0;
    {
        const fs::path work = fs::absolute("vr-find-e2e");
        const fs::path dumps = work / "dumps";
        fs::remove_all(work);
        fs::create_directories(dumps);
        std::ofstream(work / "headset.txt") << eyedumps::StretchedScript(head + ShowLeftRib1() + "dump 50000\ndump 66000\n");
        RunningProgram program("vr-find",
                               {"VELKORA_VR_SIM=" + (work / "headset.txt").string(),
                                "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                                std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                               std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
        eyedumps::StartChestThenFirstDump(program);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<int> frames = WaitForDumps(dumps, 2);
        KeepDumps(dumps);
        ASSERT_EQ(frames.size(), 2u) << program.LogTail();
        const std::optional<EyePicture> hidden = LeftEye(dumps, frames[0]);
        const std::optional<EyePicture> shown = LeftEye(dumps, frames[1]);
        ASSERT_TRUE(hidden && shown);
        width = shown->width;
        height = shown->height;
        const auto differs = [&](int x, int row) {
            const std::uint8_t* a = hidden->At(x, row);
            const std::uint8_t* b = shown->At(x, row);
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 6;
        };
        // The pixel deepest inside the rib's streak: the most changed pixels
        // around it.
        int changed = 0, best = 0;
        for (int row = 2; row < height - 2; ++row)
            for (int x = 2; x < width * 3 / 5; ++x) {
                if (!differs(x, row)) continue;
                ++changed;
                int around = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) around += differs(x + dx, row + dy) ? 1 : 0;
                if (around > best) {
                    best = around;
                    pixelX = x;
                    pixelRow = row;
                }
            }
        EXPECT_GT(changed, 20) << "the shown rib in the left eye";
        ASSERT_GE(best, 12) << "a streak of the rib's colour, not a stray pixel";
        fs::remove_all(work);
    }

    // The second start shows the rib again and puts the right hand on
    // the ray from the left eye through that pixel, 0.35 m out, pointing
    // along it. With the thumb on the pad the pointer picks what the ray
    // meets; a pad press makes it the document's selection.
    const fs::path work = fs::absolute("vr-aim-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const Direction d = ThroughPixel(pixelX, pixelRow, width, height);
    std::string text = head + ShowLeftRib1();
    text += RightHandAlong(62000, kLeftEyeX + 0.35 * d.x, 0.35 * d.y, 0.35 * d.z, d);
    text += "touch 64000 2 pad\ndump 50000\ndump 75000\n";
    for (int t = 68000; t < 240000; t += 2000)
        text += "press " + std::to_string(t) + " 2 pad\nrelease " + std::to_string(t + 300) + " 2 pad\n";
    std::ofstream(work / "headset.txt") << eyedumps::StretchedScript(text);
    RunningProgram program("vr-aim",
                           {"VELKORA_VR_SIM=" + (work / "headset.txt").string(),
                            "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    eyedumps::StartChestThenFirstDump(program);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(program.WaitFor("Navigate To URL (UID=", std::chrono::seconds(150)))
        << "the pointer on the pixel's ray picked a structure (pixel " << pixelX << ", " << pixelRow << ")\n"
        << program.LogTail();
    WaitForDumps(dumps, 2);
    KeepDumps(dumps);
    EXPECT_NE(program.Log().find("Navigate To URL (UID=" + ribUid + ")"), std::string::npos)
        << "the structure picked is the rib";
    fs::remove_all(work);
}
