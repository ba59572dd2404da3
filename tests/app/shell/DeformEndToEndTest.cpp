// The local deform tool as a user meets it in the program itself: after the
// agreement and the default dataset's chest, the main controls panel's
// "Deform" opens the tool; a click in the axial view picks the centre (the
// label shows it and the log names it), both strengths raised by clicks at
// their sliders' right ends, and "Preview" draws the field's grid over the
// scene, which the screenshots before and after show.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/shell/RunningProgram.h"

namespace {

using apptest::Picture;
using apptest::RunningProgram;
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kDeform = "Doc.DisplacementForm";

}  // namespace

TEST(DeformEndToEnd, APickBothStrengthsAndPreviewDrawTheGridAndTheLabelShowsThePoint) {
    RunningProgram program("deform", {}, std::nullopt, std::filesystem::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonDeform")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    ASSERT_FALSE(program.Rectangle(kDeform)) << "hidden until asked for";
    ASSERT_TRUE(apptest::ClickUntilShown(program, kPanel + ".ButtonDeform", kDeform + ".EnableDisplacement"))
        << program.LogTail();
    const std::optional<ControlRectangle> form = program.Rectangle(kDeform);
    const std::optional<ControlRectangle> label = program.Rectangle(kDeform + ".SelectPositionLabel");
    ASSERT_TRUE(form && label);

    // The pick, in the axial view clear of the form and the panel.
    const int x = 900, y = 380;
    ASSERT_TRUE(x > form->left + form->width + 20 || y + 20 < form->top);
    const std::optional<Picture> unpicked = apptest::TakeScreenshot(program);
    ASSERT_TRUE(unpicked) << program.LogTail();
    program.ClickAt(x, y);
    ASSERT_TRUE(program.WaitFor("Deform: ")) << program.LogTail();
    const auto labelled = [&](const Picture& p) { return apptest::ChangedPixels(*unpicked, p, *label) > 20; };
    const std::optional<Picture> picked = apptest::ScreenshotWhen(program, labelled);
    ASSERT_TRUE(picked);
    EXPECT_TRUE(labelled(*picked)) << "the label shows the point";
    apptest::SavePng("end-to-end-deform-picked.png", picked->width, picked->height, picked->pixels);

    ASSERT_TRUE(apptest::RaiseSlider(program, kDeform + ".Amplitude"));
    ASSERT_TRUE(apptest::RaiseSlider(program, kDeform + ".Infiltration"));
    program.MoveTo(x, y + 300);
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before);
    ASSERT_TRUE(program.Click(kDeform + ".ToggleView")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Showing Deform End")) << program.LogTail();
    program.MoveTo(x, y + 300);
    // The scene right of the form, above the panel.
    const ControlRectangle scene{form->left + form->width + 20, 40, 900, 500};
    const auto drawn = [&](const Picture& p) { return apptest::ChangedPixels(*before, p, scene) > 2000; };
    const std::optional<Picture> after = apptest::ScreenshotWhen(program, drawn);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-deform-preview-before.png", before->width, before->height, before->pixels);
    apptest::SavePng("end-to-end-deform-preview.png", after->width, after->height, after->pixels);
    EXPECT_TRUE(drawn(*after)) << "the grid is drawn over the scene";
}
