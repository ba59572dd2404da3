// The structure report reaching the headset as a user meets it on the
// stand-in: with the eyes switched off on the VR control form (the desktop
// then draws at its own pace), the Chest opened and "QUV" taken from the
// controls panel, an outline drawn over the heart on the desktop's axial
// view makes the report; once the eyes are switched on again, the head
// turned to the front left sees the text window with the report's
// structures as links. Runs on an X server of its own, like the other tests that type through the
// X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/EyeDumps.h"
#include "app/shell/RunningProgram.h"
#include "platform/dialogs/MessageBox.h"
#include "support/Patience.h"
#include "support/PngWriter.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;
using eyedumps::EyePicture;
using eyedumps::ReadPam;

constexpr const char* kForm = "Doc.VRControlForm";
constexpr const char* kEyesToggle = "Doc.VRControlForm.ToggleVR";
const std::string kPanel = "Doc.OpacityForm";
const std::string kAreas = "Doc.AreaOfInterestForm";

bool Near(const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
}

// A link's blue, idle (127, 127, 255) or hovered (178, 178, 255), with the
// letters' smoothed edges.
bool IsLinkBlue(const std::uint8_t* p) { return p[2] > 150 && p[2] > p[0] + 60 && std::abs(p[0] - p[1]) <= 12; }

// The window's blue and the links' blue in the text window's part of the
// left eye (the window, 1.8 m away, spans its middle).
struct TextWindowCount {
    int window = 0, links = 0;
};

TextWindowCount CountTextWindow(const EyePicture& picture) {
    TextWindowCount count;
    for (int row = 200; row < 520; ++row)
        for (int x = 170; x < 470; ++x) {
            count.window += Near(picture.At(x, row), 51, 51, 102) ? 1 : 0;
            count.links += IsLinkBlue(picture.At(x, row)) ? 1 : 0;
        }
    return count;
}

// The left button held along the points, a pause at each step so every
// desktop frame sees the pointer somewhere new.
void OutlineSlowly(const std::vector<std::pair<int, int>>& points) {
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    apptest::Run("xdotool mousemove --sync " + at(points.front().first, points.front().second) + " mousedown 1");
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [xa, ya] = points[i - 1];
        const auto [xb, yb] = points[i];
        for (int step = 1; step <= 3; ++step)
            apptest::Run("xdotool sleep 1 mousemove --sync " + at(xa + (xb - xa) * step / 3, ya + (yb - ya) * step / 3));
    }
    apptest::Run("xdotool sleep 1 mouseup 1");
}

}  // namespace

TEST(VRReportEndToEnd, AnAreaOfInterestDrawnOnTheDesktopShowsTheTextWindowWithLinks) {
    const fs::path work = fs::absolute("vr-report-e2e");
    const fs::path dumps = work / "dumps";
    fs::remove_all(work);
    fs::create_directories(dumps);
    const fs::path script = work / "headset.txt";
    // The text window stands at (-1.5, 0, -1): the head turned left by
    // atan(1.5 / 1) looks at its centre. Eyes are dumped every 10 s; only
    // the dumps after the eyes are switched on again show anything. The
    // dumps go on for ten minutes, longer in a sanitizer build, where the
    // road to the report takes that long.
    std::string text = "device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                       "pose 0 0 0 0 0 56.31 0 0\npose 0 1 -0.2 -0.3 -0.4 0 0 0\npose 0 2 0.2 -0.3 -0.4 0 0 0\n";
    for (int t = 10000; t <= eyedumps::ScriptMoment(600000); t += 10000) text += "dump " + std::to_string(t) + "\n";
    std::ofstream(script) << text;
    RunningProgram program("vr-report",
                           {"VELKORA_VR_SIM=" + script.string(), "VELKORA_VR_SIM_DUMP=" + dumps.string(),
                            std::string(platform::kMessageBoxAnswerVariable) + "=yes"},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    // The control form comes with the agreement's acceptance: its "VR"
    // switch stops the eyes' pictures (the Chest's scene is slow to draw
    // twice a frame here); choosing the Chest closes the form.
    ASSERT_TRUE(program.WaitForControl(kForm)) << program.LogTail();
    ASSERT_TRUE(program.Click(kEyesToggle)) << program.LogTail();
    apptest::ChooseChest(program);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonAOI")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, kPanel + ".ButtonAOI", kAreas + ".SubmitButton"))
        << program.LogTail();
    // An outline inside the heart's cross-section in the axial view (the
    // bright disc in front of the spine, between the lungs), drawn slowly:
    // with the headset on a desktop frame takes seconds here, and an
    // outline quicker than a few frames leaves too few points for an area.
    // The desktop's report shows once an area meets structures; without it
    // the user draws again.
    bool reported = false;
    for (int attempt = 0; attempt < 3 && !reported; ++attempt) {
        OutlineSlowly({{668, 612}, {716, 612}, {716, 654}, {668, 654}, {668, 616}});
        reported = program.WaitForControl("Doc.DiagnosticForm");
    }
    ASSERT_TRUE(reported) << "the desktop's report of the outline\n" << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-vr-report-desktop.png"));

    // The eyes on again: the form back from the tool bar, its switch clicked.
    ASSERT_TRUE(apptest::ToggleVRControlFormUntil(program, true)) << program.LogTail();
    ASSERT_TRUE(program.Click(kEyesToggle)) << program.LogTail();
    const std::size_t dumpsAtSwitch = eyedumps::DumpedFrames(dumps).size();

    // A dump begun before the click may still lack the eyes: the second one
    // after it has them.
    for (const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(180));
         eyedumps::DumpedFrames(dumps).size() < dumpsAtSwitch + 2 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::vector<int> frames = eyedumps::DumpedFrames(dumps);
    ASSERT_GE(frames.size(), dumpsAtSwitch + 2) << program.LogTail();
    const fs::path leftEye = dumps / ("eye-" + std::to_string(frames[dumpsAtSwitch + 1]) + "-L.pam");
    fs::copy_file(leftEye, testsupport::PicturePath("end-to-end-vr-report-L.pam"), fs::copy_options::overwrite_existing);
    const std::optional<EyePicture> left = ReadPam(leftEye);
    ASSERT_TRUE(left);
    const TextWindowCount count = CountTextWindow(*left);
    EXPECT_GT(count.window, 20) << "the text window ahead in the left eye";
    // The heart's name (and the lungs', whose shapes reach under it) as
    // links: a few dozen pixels each at this distance.
    EXPECT_GT(count.links, 10) << "the structures' links";

    // The program is asked to quit when `program` goes.
    fs::remove_all(work);
}
