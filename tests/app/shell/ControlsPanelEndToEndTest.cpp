// The main controls panel as a user meets it in the program itself: after
// the agreement and the default dataset's chest it is docked at the bottom
// centre of the full-screen window, sliding back when the mouse reaches the
// bottom edge; dragging its "LeftScanSlider" fades the scan on the left half
// of the axial view and leaves the right half as it was; a right click on
// "3D" and "Lighting Configuration" open the lighting form. With a head and
// neck tumour on the right, its "LeftSlider" fades the structures drawn on
// the left half and leaves the right half.
// Run alone like the other tests that click through the X server.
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
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";

bool AtTheBottomEdge(const ControlRectangle& r) { return r.top + r.height == apptest::kProgramHeight; }

template <typename Settled>
std::optional<ControlRectangle> WaitForPanel(const RunningProgram& program, Settled settled) {
    return apptest::WaitForRectangle(program, kPanel, settled);
}

// The mouse on the sliver at the bottom edge brings the panel back.
void RevealPanel(RunningProgram& program) {
    program.MoveTo(apptest::kProgramWidth / 2, apptest::kProgramHeight - 200);
    program.MoveTo(apptest::kProgramWidth / 2, apptest::kProgramHeight - 2);
    program.MoveTo(apptest::kProgramWidth / 2 + 1, apptest::kProgramHeight - 1);
    WaitForPanel(program, AtTheBottomEdge);
}

}  // namespace

TEST(ControlsPanelEndToEnd, DockedAtTheBottomCentreItsFaderChangesOneHalfAndItsMenuOpensTheLighting) {
    RunningProgram program("controls-panel", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".LeftSlider")) << program.Log();
    RevealPanel(program);
    const std::optional<ControlRectangle> panel = program.Rectangle(kPanel);
    ASSERT_TRUE(panel) << program.Log();
    EXPECT_EQ(panel->top + panel->height, apptest::kProgramHeight) << "its lower edge on the window's";
    EXPECT_EQ(panel->left, apptest::kProgramWidth / 2 - panel->width / 2) << "centred";

    // Its tab's box switches the sliding off, so the panel stays while the
    // mouse works in the scene.
    ASSERT_TRUE(program.Click(kPanel + ".ToggleAutoHideBox")) << program.Log();

    const std::optional<Picture> docked = apptest::TakeScreenshot(program);
    ASSERT_TRUE(docked) << program.Log();
    apptest::SavePng("end-to-end-controls-panel.png", docked->width, docked->height, docked->pixels);
    // The docked panel's grey in its left margin, its toggles drawn on it.
    const testsupport::Rgba grey{36, 36, 36, 255};
    const int marginHeight = panel->height - 60;
    EXPECT_LT(apptest::DifferingFrom(*docked, {panel->left + 3, panel->top + 30, 4, marginHeight}, grey),
              marginHeight / 10)
        << "the panel's margin";
    for (const char* part : {".ButtonUseMouseWheel", ".Button2D", ".Button3D", ".ButtonSmudge", ".LeftSlider"}) {
        const std::optional<ControlRectangle> r = program.Rectangle(kPanel + part);
        ASSERT_TRUE(r) << part;
        EXPECT_GT(apptest::DifferingFrom(*docked, *r, grey), r->width * r->height / 20) << part << " is drawn";
    }

    // The left scan fader from its right end (1) to its left end (0): the
    // scan fades out of the left half of the axial view (the patient's
    // right) only. (The template faders fade the structures shown on the
    // slice; the chest shows none until some are ticked.)
    const int viewCentre = 686, viewTop = 250;
    const std::optional<ControlRectangle> fader = program.Rectangle(kPanel + ".LeftScanSlider");
    ASSERT_TRUE(fader);
    const int y = fader->top + fader->height / 2;
    program.MoveTo(fader->left + fader->width - 4, y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.Log();
    program.DragWith(1, fader->left + fader->width - 4, y, fader->left - 20, y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<Picture> after = apptest::TakeScreenshot(program);
    ASSERT_TRUE(after) << program.Log();
    apptest::SavePng("end-to-end-controls-panel-faded.png", after->width, after->height, after->pixels);
    const int bandHeight = panel->top - 10 - viewTop;
    const ControlRectangle leftHalf{viewCentre - 400, viewTop, 380, bandHeight};
    const ControlRectangle rightHalf{viewCentre + 20, viewTop, 380, bandHeight};
    EXPECT_GT(apptest::ChangedPixels(*before, *after, leftHalf), 10000) << "the scan faded on the left";
    EXPECT_LT(apptest::ChangedPixels(*before, *after, rightHalf), 20) << "the right half as it was";

    // The 3D switch's menu; its fourth entry opens the lighting form.
    const std::optional<ControlRectangle> button3D = program.Rectangle(kPanel + ".Button3D");
    ASSERT_TRUE(button3D);
    ASSERT_FALSE(program.Rectangle("Doc.LightingForm")) << "hidden until asked for";
    const int x3 = button3D->left + button3D->width / 2, y3 = button3D->top + button3D->height / 2;
    program.ClickAt(x3, y3, 1, 3);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-controls-panel-menu.png"));
    // The menu opens at the mouse: entries one line high (a third of the
    // toggle's height), inside a margin of 3.
    const int line = button3D->height / 3;
    program.ClickAt(x3 + 40, y3 + 3 + 3 * line + line / 2);
    EXPECT_TRUE(program.WaitForControl("Doc.LightingForm")) << program.Log();
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-controls-panel-lighting.png"));
}

namespace {

// A screenshot once `changed` holds for it against `before`, or the last
// taken after half a minute: a fader's new value reaches the scene over a
// few frames, and frames are slow here.
template <typename Changed>
std::optional<Picture> ScreenOnceChanged(RunningProgram& program, const Picture& before, Changed changed) {
    std::optional<Picture> shot;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        shot = apptest::TakeScreenshot(program);
        if (shot && changed(before, *shot)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } while (std::chrono::steady_clock::now() < end);
    return shot;
}

}  // namespace

TEST(ControlsPanelEndToEnd, TheLeftTemplateFaderFadesTheStructuresOnOneHalfOfTheAxialView) {
    RunningProgram program("controls-panel-template", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    // The tumour site's typical structures are drawn on the patient's
    // right, the axial view's left half, which the left template fader
    // ("2D Right Half") fades.
    apptest::StartHeadAndNeckTumour(program, apptest::TumourSide::Right);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".LeftSlider")) << program.Log();
    // The mouse stays on the panel from here on, which keeps it in.
    RevealPanel(program);
    const std::optional<ControlRectangle> panel = WaitForPanel(program, AtTheBottomEdge);
    ASSERT_TRUE(panel && AtTheBottomEdge(*panel)) << program.Log();
    const std::optional<ControlRectangle> fader = program.Rectangle(kPanel + ".LeftSlider");
    ASSERT_TRUE(fader) << program.Log();
    const int right = fader->left + fader->width - 2, left = fader->left + 2, y = fader->top + fader->height / 2;
    program.MoveTo(right, y);
    // The halves are compared above the docked key form, which slides away
    // meanwhile.
    const int viewCentre = 640, viewTop = 250, viewBottom = 720;
    const ControlRectangle leftHalf{viewCentre - 400, viewTop, 380, viewBottom - viewTop};
    const ControlRectangle rightHalf{viewCentre + 20, viewTop, 380, viewBottom - viewTop};
    // The structures are drawn as a faint tint over the scan: count
    // pixels that changed at all.
    const auto changedPixels = [](const Picture& a, const Picture& b, const ControlRectangle& r) {
        int changed = 0;
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x) {
                const testsupport::Rgba p = a.At(x, y), q = b.At(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 9) ++changed;
            }
        return changed;
    };
    const auto leftHalfChanged = [&](const Picture& a, const Picture& b) {
        return changedPixels(a, b, leftHalf) > 2000;
    };

    // A click at its right end shows the structures whole (from half)...
    const std::optional<Picture> start = apptest::TakeScreenshot(program);
    ASSERT_TRUE(start) << program.Log();
    program.ClickAt(right, y);
    const std::optional<Picture> before = ScreenOnceChanged(program, *start, leftHalfChanged);
    ASSERT_TRUE(before) << program.Log();
    apptest::SavePng("end-to-end-controls-panel-template.png", before->width, before->height, before->pixels);
    ASSERT_TRUE(leftHalfChanged(*start, *before)) << "the structures were drawn at half strength";

    // ...and a drag to its left end fades them out.
    program.DragWith(1, right, y, left, y);
    const std::optional<Picture> after = ScreenOnceChanged(program, *before, leftHalfChanged);
    ASSERT_TRUE(after) << program.Log();
    apptest::SavePng("end-to-end-controls-panel-template-faded.png", after->width, after->height, after->pixels);
    EXPECT_TRUE(leftHalfChanged(*before, *after)) << "the structures faded on the left";
    EXPECT_LT(changedPixels(*before, *after, rightHalf), 20) << "the right half as it was";
}
