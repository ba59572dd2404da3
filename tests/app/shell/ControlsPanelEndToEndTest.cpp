// The main controls panel as a user meets it in the program itself: after
// the agreement and the default dataset's chest it is docked at the bottom
// centre of the full-screen window, sliding back when the mouse reaches the
// bottom edge; dragging its "LeftScanSlider" fades the scan on the left half
// of the axial view and leaves the right half as it was; a right click on
// "3D" and "Lighting Configuration" open the lighting form.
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
