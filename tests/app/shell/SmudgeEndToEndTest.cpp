// The smudge tool as a user meets it in the program itself: on the default
// dataset's chest, the main controls panel's "Smudge" opens the tool; with
// both sliders raised a drag across the axial view pushes the grid (the log
// names every step and the labels show the positions), "Preview" draws the
// grid over the scene, "Imprint" takes the changes, and a second "Imprint"
// without new smudging is refused with the tool's message box.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

using apptest::ChangedPixels;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kSmudge = "Doc.SmudgeForm";

// Opens the tool from the main controls panel's "Smudge", as a user does,
// and raises both sliders; a fatal failure when a step never came.
void OpenSmudgeWithRaisedSliders(RunningProgram& program) {
    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonSmudge")) << program.LogTail();
    ASSERT_FALSE(program.Rectangle(kSmudge)) << "hidden until asked for";
    // The panel slides away once the body area has loaded; revealed again
    // until it stays at the bottom edge, and the button clicked again when a
    // click landed while the panel still moved.
    const std::string shown = kSmudge + ".EnableDisplacement";
    for (int attempt = 0; attempt < 3 && !program.Rectangle(shown); ++attempt) {
        apptest::RevealControlsPanel(program);
        const std::optional<ControlRectangle> panel = program.Rectangle(kPanel);
        const std::optional<ControlRectangle> button = program.Rectangle(kPanel + ".ButtonSmudge");
        if (!panel || panel->top + panel->height != apptest::kProgramHeight || !button) continue;
        program.ClickAt(button->left + button->width / 2, button->top + button->height / 2);
        const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(20));
        while (!program.Rectangle(shown) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(program.Rectangle(shown)) << program.LogTail();
    ASSERT_TRUE(apptest::RaiseSlider(program, kSmudge + ".Amplitude"));
    ASSERT_TRUE(apptest::RaiseSlider(program, kSmudge + ".Infiltration"));
}

}  // namespace

TEST(SmudgeEndToEnd, ADragAndPreviewDrawTheGridAndASecondImprintIsRefused) {
    RunningProgram program("smudge", {}, std::nullopt, std::filesystem::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    OpenSmudgeWithRaisedSliders(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<ControlRectangle> form = program.Rectangle(kSmudge);
    const std::optional<ControlRectangle> label = program.Rectangle(kSmudge + ".CurrentPositionLabel");
    ASSERT_TRUE(form && label);

    // Across the chest's upper half in the axial view, above the form.
    const int y = 450, x0 = 480, x1 = 640;
    ASSERT_LT(y + 60, form->top);
    program.MoveTo(x0, y + 400);
    const std::optional<Picture> unsmudged = apptest::TakeScreenshot(program);
    ASSERT_TRUE(unsmudged) << program.LogTail();
    program.DragWith(1, x0, y, x1, y);
    ASSERT_TRUE(program.WaitFor("Smudge: ")) << program.LogTail();
    program.MoveTo(x0, y + 400);
    const auto labelled = [&](const Picture& p) { return ChangedPixels(*unsmudged, p, *label) > 20; };
    const std::optional<Picture> smudged = apptest::ScreenshotWhen(program, labelled);
    ASSERT_TRUE(smudged);
    apptest::SavePng("end-to-end-smudge-dragged.png", smudged->width, smudged->height, smudged->pixels);
    EXPECT_TRUE(labelled(*smudged)) << "the labels show the positions";

    // "Preview": the grid drawn over the scene.
    ASSERT_TRUE(program.Click(kSmudge + ".ToggleView")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Showing Smudge End")) << program.LogTail();
    program.MoveTo(x0, y + 400);
    const ControlRectangle scene{x0 - 200, 60, x1 - x0 + 400, y + 40 - 60};
    const auto drawn = [&](const Picture& p) { return ChangedPixels(*smudged, p, scene) > 2000; };
    const std::optional<Picture> previewed = apptest::ScreenshotWhen(program, drawn);
    ASSERT_TRUE(previewed) << program.LogTail();
    apptest::SavePng("end-to-end-smudge-preview.png", previewed->width, previewed->height, previewed->pixels);
    EXPECT_TRUE(drawn(*previewed)) << "the grid is drawn over the scene";

    // "Preview" off again, then "Imprint": the changes are taken, so no
    // message. The chest's axial view draws no structure where the grid
    // acts, so the picture is kept for the record only.
    ASSERT_TRUE(program.Click(kSmudge + ".ToggleView")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSmudge + ".ButtonStamp")) << program.LogTail();
    program.MoveTo(x0, y + 400);
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-smudge-imprinted.png"));
    EXPECT_FALSE(program.Rectangle("Doc.MessageBox")) << "the first imprint is taken";

    // A second "Imprint" without smudging in between.
    ASSERT_TRUE(program.Click(kSmudge + ".ButtonStamp")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.MessageBox")) << program.LogTail();
    EXPECT_TRUE(apptest::SaveScreen(program, "end-to-end-smudge-refused.png"));
}

namespace {

// The scene's part of the window, left of the docked forms.
const ControlRectangle kScene{0, 60, 1050, 940};

// The smallest rectangle of the scene holding the structures' colours (the
// scan is grey); nothing when none is drawn.
std::optional<ControlRectangle> StructureBox(const Picture& picture) {
    int left = kScene.left + kScene.width, top = kScene.top + kScene.height, right = -1, bottom = -1;
    for (int y = kScene.top; y < kScene.top + kScene.height; ++y)
        for (int x = kScene.left; x < kScene.left + kScene.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.g <= p.b + 20) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return std::nullopt;
    return ControlRectangle{left, top, right - left + 1, bottom - top + 1};
}

bool Overlap(const ControlRectangle& a, const ControlRectangle& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

}  // namespace

// On the Head and Neck opened through its tumour site on the left, the brain
// is drawn in the axial view (fill and outline on its left half). A drag in
// up to its curved edge deforms its drawing around the drag while the far
// side of the head stays as it was; "Imprint" is taken and keeps it.
TEST(SmudgeEndToEnd, ADragDeformsTheDrawnBrainAroundItAndImprintKeepsIt) {
    RunningProgram program("smudge-brain", {}, std::nullopt, std::filesystem::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;

    OpenSmudgeWithRaisedSliders(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<ControlRectangle> form = program.Rectangle(kSmudge);
    ASSERT_TRUE(form);
    // The form opens over the middle of the view (its "On/Off" is green
    // too); its title bar drags it to the right of the scene.
    const int formLeft = kScene.left + kScene.width + 10;
    if (Overlap(*form, kScene)) {
        program.DragWith(1, form->left + 60, form->top + 10, formLeft + 60, form->top + 10);
        const std::optional<ControlRectangle> aside =
            apptest::WaitForRectangle(program, kSmudge, [&](const ControlRectangle& r) { return r.left == formLeft; });
        ASSERT_TRUE(aside && !Overlap(*aside, kScene))
            << "the form is dragged aside, from " << form->left << "," << form->top << " to "
            << (aside ? aside->left : -1);
    }

    // The brain once the forms that open with the body area (the key, the
    // controls panel, the "Info" tree) have slid away from it: their
    // thumbnails and rows hold the structures' colours too. Two shots in a
    // row agree on its place.
    const int restX = 120, restY = 1000;
    program.MoveTo(restX, restY);
    std::optional<ControlRectangle> lastBox;
    bool settled = false;
    const auto brainDrawn = [&](const Picture& p) {
        const std::optional<ControlRectangle> box = StructureBox(p);
        const bool same = box && lastBox && box->left == lastBox->left && box->top == lastBox->top &&
                          box->width == lastBox->width && box->height == lastBox->height;
        lastBox = box;
        if (!same) return false;
        const ControlRectangle near{box->left - 150, box->top - 150, box->width + 300, box->height + 300};
        for (const char* path : {"Doc.KeyForm", "Doc.KeyAlignForm", "Doc.OpacityForm", "Doc.InfoForm"}) {
            const std::optional<ControlRectangle> r = program.Rectangle(path);
            if (r && Overlap(*r, near)) return false;
        }
        return settled = true;
    };
    const std::optional<Picture> shown = apptest::ScreenshotWhen(program, brainDrawn);
    ASSERT_TRUE(shown && settled) << "the brain is drawn in the axial view, clear of the forms\n" << program.LogTail();
    apptest::SavePng("end-to-end-smudge-brain-shown.png", shown->width, shown->height, shown->pixels);
    const ControlRectangle brain = *StructureBox(*shown);
    ASSERT_GT(brain.height, 80) << "the brain is drawn in the axial view";

    // From outside the brain in up to its edge at the height of its middle,
    // where the edge lies furthest right: each step pushes what lies ahead
    // of the pointer, so every step pushes the brain, however the events of
    // the drag are grouped (a step ending past the edge would push only
    // what lies inside). The region around it holds the edge above and
    // below too.
    const int right = brain.left + brain.width, y = brain.top + brain.height / 2;
    const int x0 = right + 140, x1 = right + 5;
    const ControlRectangle around{right - 140, y - 160, 300, 320};
    // The patient's right side of the head, far from the drag and the brain.
    const ControlRectangle far{brain.left - 320, y - 150, 200, 300};
    ASSERT_GE(far.left, kScene.left);
    program.MoveTo(restX, restY);
    program.DragWith(1, x0, y, x1, y);
    ASSERT_TRUE(program.WaitFor("Smudge: ")) << program.LogTail();
    program.MoveTo(restX, restY);
    // The brain's cut is drawn through the grid the drag pushed, once the
    // drag's last steps are drawn too.
    const auto deformed = [&](const Picture& p) { return ChangedPixels(*shown, p, around) > 400; };
    const std::optional<Picture> dragged = apptest::SteadyScreenshot(program, {around}, deformed);
    ASSERT_TRUE(dragged) << program.LogTail();
    apptest::SavePng("end-to-end-smudge-brain-dragged.png", dragged->width, dragged->height, dragged->pixels);
    EXPECT_TRUE(deformed(*dragged)) << "the brain's drawing changes around the drag: "
                                    << ChangedPixels(*shown, *dragged, around) << " pixels";
    EXPECT_LT(ChangedPixels(*shown, *dragged, far), 20) << "the far side of the head stays";

    // "Imprint" moves the working meshes by the same grid; the cut is drawn
    // from the drawn mesh through the grid, so the picture keeps the
    // smudged brain (no second push, no brain lost to a NaN).
    ASSERT_TRUE(program.Click(kSmudge + ".ButtonStamp")) << program.LogTail();
    ASSERT_TRUE(program.WaitForWorkerLine("Stop: SmudgeForm::DoPerformStamp")) << program.LogTail();
    program.MoveTo(restX, restY);
    const std::optional<Picture> imprinted =
        apptest::SteadyScreenshot(program, {around}, [](const Picture&) { return true; });
    ASSERT_TRUE(imprinted) << program.LogTail();
    apptest::SavePng("end-to-end-smudge-brain-imprinted.png", imprinted->width, imprinted->height,
                     imprinted->pixels);
    EXPECT_LT(ChangedPixels(*dragged, *imprinted, around), 50) << "the smudged brain is kept";
    EXPECT_FALSE(program.Rectangle("Doc.MessageBox")) << "the imprint is taken";
}
