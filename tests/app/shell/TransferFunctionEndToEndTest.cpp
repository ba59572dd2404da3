// The volume visualisation form as a user reaches it over a loaded scene:
// Ctrl+F8 shows "Volume Visualization" at (150, 150) with its rows and, at
// its bottom, the transfer-function editor with the chest scan's histogram
// and window; "Stipple" switches on; the editor's menu turns edit mode on,
// and two clicks add two points, which replace the green window ramp by the
// points' line; a second Ctrl+F8 hides the form. Screenshots of each state
// are saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kForm = "Doc.BodyAreaSelectionForm";
const std::string kWindowing = "Doc.WindowForm";
const std::string kEditor = "Doc.WindowForm.HistogramView";

// Pixels of window green inside the rectangle, outside the columns from
// skipFrom to skipTo (the GUI's opacity blends the lines a little with what
// lies below).
int GreenPixels(const Picture& picture, const testsupport::ControlRectangle& r, int skipFrom = 0, int skipTo = -1) {
    int count = 0;
    for (int y = r.top + 2; y < r.top + r.height - 2; ++y)
        for (int x = r.left + 2; x < r.left + r.width - 2; ++x) {
            if (x >= skipFrom && x <= skipTo) continue;
            const testsupport::Rgba p = picture.At(x, y);
            if (p.g > 180 && p.r < 100 && p.b < 120) ++count;
        }
    return count;
}

// Columns between two x positions with a dark pixel within 2 rows of y.
int DarkColumns(const Picture& picture, int y, int x0, int x1) {
    int count = 0;
    for (int x = x0; x <= x1; ++x)
        for (int dy = -2; dy <= 2; ++dy) {
            const testsupport::Rgba p = picture.At(x, y + dy);
            if (p.r < 120 && p.g < 120 && p.b < 160) {
                ++count;
                break;
            }
        }
    return count;
}

// Whether the pixel differs from the scene's: a form drawn over it.
bool FrameDrawnOver(const Picture& picture, const Picture& scene, int x, int y) {
    const testsupport::Rgba p = picture.At(x, y), s = scene.At(x, y);
    return std::abs(int(p.r) - s.r) + std::abs(int(p.g) - s.g) + std::abs(int(p.b) - s.b) > 30;
}

}  // namespace

TEST(TransferFunctionEndToEnd, CtrlF8ShowsTheFormWhoseEditorTakesPointsInEditModeAndHidesIt) {
    RunningProgram program("transfer-function", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonChest")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Uploaded Series Sucessfullly", std::chrono::seconds(300))) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));

    const std::optional<Picture> scene = apptest::TakeScreenshot(program);
    ASSERT_TRUE(scene) << program.LogTail();
    program.Keys("ctrl+F8");
    ASSERT_TRUE(program.WaitForControl(kEditor)) << program.LogTail();
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kWindowing);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->left, 150);
    EXPECT_EQ(form->top, 150);
    const std::optional<testsupport::ControlRectangle> editor = program.Rectangle(kEditor);
    ASSERT_TRUE(editor);
    const int x0 = editor->left, y0 = editor->top, w = editor->width, h = editor->height;
    EXPECT_GT(y0, form->top + form->height / 3) << "the rows above the editor";
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    apptest::SavePng("end-to-end-transfer-function-window.png", before->width, before->height, before->pixels);
    // The form's frame: its title bar is drawn where the scene was.
    const int probeX = form->left + form->width / 2, probeY = form->top + 10;
    EXPECT_TRUE(FrameDrawnOver(*before, *scene, probeX, probeY)) << "the title bar at " << probeX << ", " << probeY;
    // The background, and the window's green ramp and lines over the histogram.
    const testsupport::Rgba background = before->At(x0 + w / 2, y0 + 4);
    EXPECT_EQ(background.b, 255);
    EXPECT_GT(GreenPixels(*before, *editor), h / 4);

    // "Stipple" switched on: its caption turns green.
    const std::string stipple = kWindowing + ".ToggleUseStipple";
    const std::optional<testsupport::ControlRectangle> stippleBox = program.Rectangle(stipple);
    ASSERT_TRUE(stippleBox);
    EXPECT_EQ(GreenPixels(*before, *stippleBox), 0);
    ASSERT_TRUE(program.Click(stipple)) << program.LogTail();

    // The normal menu at the editor's centre; its first entry turns edit
    // mode on. Then two points near the top.
    program.ClickAt(x0 + w / 2, y0 + h / 2, 1, 3);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    program.ClickAt(x0 + w / 2 + 30, y0 + h / 2 + 3 + 8);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const int top = y0 + h / 20;
    program.ClickAt(x0 + w * 3 / 10, top);
    program.ClickAt(x0 + w * 7 / 10, top);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> after = apptest::TakeScreenshot(program);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-transfer-function-points.png", after->width, after->height, after->pixels);
    // The window's ramp is gone. Between the points the fill takes the new
    // points' colours, which are random and may be green, so only the
    // columns outside them are counted; the table's linear filtering and the
    // width of a histogram bar carry a point's colour a few columns past it.
    const int left = x0 + w * 3 / 10, right = x0 + w * 7 / 10;
    const int bleed = 8;
    EXPECT_EQ(GreenPixels(*after, *editor, left - bleed, right + bleed), 0);
    // The points' line joins them.
    const int from = left + 6, to = right - 6;
    EXPECT_EQ(DarkColumns(*after, top, from, to), to - from + 1);
    EXPECT_GT(GreenPixels(*after, *stippleBox), 5) << "Stipple is on";

    // A second Ctrl+F8 hides the form.
    program.Keys("ctrl+F8");
    ASSERT_TRUE(program.WaitForControl(kWindowing, false)) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const std::optional<Picture> hidden = apptest::TakeScreenshot(program);
    ASSERT_TRUE(hidden) << program.LogTail();
    apptest::SavePng("end-to-end-windowing-hidden.png", hidden->width, hidden->height, hidden->pixels);
    EXPECT_FALSE(FrameDrawnOver(*hidden, *scene, probeX, probeY)) << "the scene shows there again";
}
