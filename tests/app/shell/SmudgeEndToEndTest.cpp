// The smudge tool as a user meets it in the program itself: on the default
// dataset's chest, the main controls panel's "Smudge" opens the tool; with
// both sliders raised a drag across the axial view pushes the grid (the log
// names every step and the labels show the positions), "Preview" draws the
// grid over the scene, "Imprint" takes the changes, and a second "Imprint"
// without new smudging is refused with the tool's message box.
// Run alone like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/shell/RunningProgram.h"

namespace {

using apptest::ChangedPixels;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kSmudge = "Doc.SmudgeForm";

}  // namespace

TEST(SmudgeEndToEnd, ADragAndPreviewDrawTheGridAndASecondImprintIsRefused) {
    RunningProgram program("smudge", {}, std::nullopt, std::filesystem::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonSmudge")) << program.Log();
    ASSERT_FALSE(program.Rectangle(kSmudge)) << "hidden until asked for";
    // The panel slides away once the body area has loaded; revealed again
    // until it stays at the bottom edge.
    std::optional<ControlRectangle> button;
    for (int attempt = 0; attempt < 3 && !button; ++attempt) {
        apptest::RevealControlsPanel(program);
        const std::optional<ControlRectangle> panel = program.Rectangle(kPanel);
        if (panel && panel->top + panel->height == apptest::kProgramHeight)
            button = program.Rectangle(kPanel + ".ButtonSmudge");
    }
    ASSERT_TRUE(button) << program.Log();
    program.ClickAt(button->left + button->width / 2, button->top + button->height / 2);
    ASSERT_TRUE(program.WaitForControl(kSmudge + ".EnableDisplacement")) << program.Log();
    const std::optional<ControlRectangle> form = program.Rectangle(kSmudge);
    const std::optional<ControlRectangle> label = program.Rectangle(kSmudge + ".CurrentPositionLabel");
    ASSERT_TRUE(form && label);
    ASSERT_TRUE(apptest::RaiseSlider(program, kSmudge + ".Amplitude"));
    ASSERT_TRUE(apptest::RaiseSlider(program, kSmudge + ".Infiltration"));

    // Across the chest's upper half in the axial view, above the form.
    const int y = 450, x0 = 480, x1 = 640;
    ASSERT_LT(y + 60, form->top);
    program.MoveTo(x0, y + 400);
    const std::optional<Picture> unsmudged = apptest::TakeScreenshot(program);
    ASSERT_TRUE(unsmudged) << program.Log();
    program.DragWith(1, x0, y, x1, y);
    ASSERT_TRUE(program.WaitFor("Smudge: ")) << program.Log();
    program.MoveTo(x0, y + 400);
    const auto labelled = [&](const Picture& p) { return ChangedPixels(*unsmudged, p, *label) > 20; };
    const std::optional<Picture> smudged = apptest::ScreenshotWhen(program, labelled);
    ASSERT_TRUE(smudged);
    apptest::SavePng("end-to-end-smudge-dragged.png", smudged->width, smudged->height, smudged->pixels);
    EXPECT_TRUE(labelled(*smudged)) << "the labels show the positions";

    // "Preview": the grid drawn over the scene.
    ASSERT_TRUE(program.Click(kSmudge + ".ToggleView")) << program.Log();
    ASSERT_TRUE(program.WaitFor("Showing Smudge End")) << program.Log();
    program.MoveTo(x0, y + 400);
    const ControlRectangle scene{x0 - 200, 60, x1 - x0 + 400, y + 40 - 60};
    const auto drawn = [&](const Picture& p) { return ChangedPixels(*smudged, p, scene) > 2000; };
    const std::optional<Picture> previewed = apptest::ScreenshotWhen(program, drawn);
    ASSERT_TRUE(previewed) << program.Log();
    apptest::SavePng("end-to-end-smudge-preview.png", previewed->width, previewed->height, previewed->pixels);
    EXPECT_TRUE(drawn(*previewed)) << "the grid is drawn over the scene";

    // "Preview" off again, then "Imprint": the changes are taken, so no
    // message. The chest's axial view draws no structure where the grid
    // acts, so the picture is kept for the record only.
    ASSERT_TRUE(program.Click(kSmudge + ".ToggleView")) << program.Log();
    ASSERT_TRUE(program.Click(kSmudge + ".ButtonStamp")) << program.Log();
    program.MoveTo(x0, y + 400);
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-smudge-imprinted.png"));
    EXPECT_FALSE(program.Rectangle("Doc.MessageBox")) << "the first imprint is taken";

    // A second "Imprint" without smudging in between.
    ASSERT_TRUE(program.Click(kSmudge + ".ButtonStamp")) << program.Log();
    EXPECT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.Log();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-smudge-refused.png"));
}
