// The main controls panel as a user meets it in the program itself: after
// the agreement and the default dataset's chest it is docked at the bottom
// centre of the full-screen window, sliding back when the mouse reaches the
// bottom edge, each fader's caption over its slider, each tool toggle
// showing its drawn picture; dragging its
// "RightScanSlider" fades the scan on the left half of the axial view (the
// patient's right, under "R") and leaves the right half as it was; a right
// click on "3D" and "Lighting Configuration" open the lighting form. With a
// head and neck tumour on the right, dragging its "RightSlider" fades the
// structures drawn on the left half and leaves the right half.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "gl/textures/PictureDecoding.h"
#include "resources/EmbeddedResources.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";

// What a docked form leaves on screen once it has slid away.
constexpr int kSliver = 3;

// The structures are drawn as a faint tint over the scan: a pixel counts
// as changed when it changed at all, beyond rounding.
constexpr int kTint = 9;

bool AtTheBottomEdge(const ControlRectangle& r) { return r.top + r.height == apptest::kProgramHeight; }

template <typename Settled>
std::optional<ControlRectangle> WaitForPanel(const RunningProgram& program, Settled settled) {
    return apptest::WaitForRectangle(program, kPanel, settled);
}

// A rectangle as the test's messages show it.
std::string Text(const std::optional<ControlRectangle>& r) {
    if (!r) return "not shown";
    return std::to_string(r->left) + "," + std::to_string(r->top) + " " + std::to_string(r->width) + "x" +
           std::to_string(r->height);
}

bool Any(const Picture&) { return true; }

// The panel's tool toggles and the built-in pictures they show.
const std::vector<std::pair<const char*, int>>& ToolToggles() {
    static const std::vector<std::pair<const char*, int>> toggles = {
        {".ButtonUseMouseWheel", 205}, {".ButtonAOI", 182},   {".ButtonWireframe", 183}, {".Button2D", 184},
        {".Button3D", 185},            {".ButtonDraw", 186},  {".ButtonDrill", 187},     {".ButtonProximity", 188},
        {".ButtonDeform", 189},        {".ButtonSmudge", 190}, {".ButtonProne", 191}};
    return toggles;
}

// How well the screenshot shows the built-in picture with its top-left
// corner near (x, y), at the best of the few places around it the toggle may
// draw it: the picture's ground is its most frequent opaque colour, its
// symbol the pixels far from it. The lesser of the shares of symbol pixels
// shown off the ground and of ground pixels shown on it, so a picture of the
// same ground with another symbol scores low. The screenshot's colours wander
// a little around the drawn ones.
double PictureShownNear(const Picture& shot, int number, int x, int y) {
    const resources::EmbeddedResource* resource =
        resources::FindResource(resources::BuiltInResources(), number, "PNG");
    if (!resource) return 0;
    const DecodedPicture picture = DecodePictureBytes(resource->bytes, PictureSizeLimit());
    if (!picture) return 0;
    const unsigned char* p = picture.pixels.get();
    const auto texel = [&](int px, int py) { return p + 4 * (py * picture.width + px); };
    std::map<std::array<int, 3>, int> counts;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px)
            if (texel(px, py)[3] == 255) ++counts[{texel(px, py)[0], texel(px, py)[1], texel(px, py)[2]}];
    if (counts.empty()) return 0;
    const std::array<int, 3> ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    const auto fromGround = [&](int r, int g, int b) {
        return std::abs(r - ground[0]) + std::abs(g - ground[1]) + std::abs(b - ground[2]);
    };
    double best = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            int symbol = 0, symbolShown = 0, plain = 0, plainShown = 0;
            for (int py = 0; py < picture.height; ++py)
                for (int px = 0; px < picture.width; ++px) {
                    const unsigned char* t = texel(px, py);
                    const int sx = x + dx + px, sy = y + dy + py;
                    if (t[3] < 255 || sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
                    const testsupport::Rgba s = shot.At(sx, sy);
                    const int drawn = fromGround(t[0], t[1], t[2]), shown = fromGround(s.r, s.g, s.b);
                    if (drawn > 150) {
                        ++symbol;
                        if (shown > 75) ++symbolShown;
                    } else if (drawn < 10) {
                        ++plain;
                        if (shown <= 45) ++plainShown;
                    }
                }
            if (symbol && plain)
                best = std::max(best, std::min(double(symbolShown) / symbol, double(plainShown) / plain));
        }
    return best;
}

// The panel is shown with the scene and, the mouse being elsewhere (the
// panel still counts the selection's last button as the control under
// it), slides out a second after its first frame: at once when the load
// held the frames up longer. Moves that reach it while it slides out are
// not heeded, and a click aimed at where it was lands on the scene; the key
// form, docked at the right edge, slides across the bottom meanwhile and
// takes the moves over it. So this waits until the panel has slid away and
// the window stands still, then brings the panel back with the mouse at
// the bottom edge, where the mouse keeps it. The panel's rectangle once it
// is back at the bottom edge, or as last seen.
std::optional<ControlRectangle> RevealPanelOnceSettled(RunningProgram& program) {
    const int hiddenTop = apptest::kProgramHeight - kSliver;
    const std::optional<ControlRectangle> slidAway =
        WaitForPanel(program, [&](const ControlRectangle& r) { return r.top == hiddenTop; });
    if (!slidAway || slidAway->top != hiddenTop) return slidAway;
    // All but the window's caption line, which counts the screenshots.
    const ControlRectangle window{0, 0, apptest::kProgramWidth, apptest::kProgramHeight - 40};
    if (!apptest::SteadyScreenshot(program, {window}, Any)) return std::nullopt;
    apptest::RevealControlsPanel(program);
    return WaitForPanel(program, AtTheBottomEdge);
}

}  // namespace

TEST(ControlsPanelEndToEnd, DockedAtTheBottomCentreItsFaderChangesOneHalfAndItsMenuOpensTheLighting) {
    RunningProgram program("controls-panel", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    const std::optional<ControlRectangle> panel = RevealPanelOnceSettled(program);
    ASSERT_TRUE(panel) << program.LogTail();
    EXPECT_EQ(panel->top + panel->height, apptest::kProgramHeight) << "its lower edge on the window's";
    EXPECT_EQ(panel->left, apptest::kProgramWidth / 2 - panel->width / 2) << "centred";

    // Each fader's caption stands centred over its own slider.
    for (const auto& [caption, slider] : {std::pair{".LeftSliderLabel", ".LeftScanSlider"},
                                          std::pair{".RightSliderLabel", ".RightScanSlider"},
                                          std::pair{".HorizontalSliderLabel", ".HorizontalSlider"},
                                          std::pair{".VerticalSliderLabel", ".VerticalSlider"}}) {
        const std::optional<ControlRectangle> c = program.Rectangle(kPanel + caption);
        const std::optional<ControlRectangle> s = program.Rectangle(kPanel + slider);
        ASSERT_TRUE(c && s) << caption;
        EXPECT_NEAR(c->left + c->width / 2, s->left + s->width / 2, 10) << caption << " over " << slider;
    }

    // Its tab's box switches the sliding off, so the panel stays while the
    // mouse works in the scene.
    ASSERT_TRUE(program.Click(kPanel + ".ToggleAutoHideBox")) << program.LogTail();

    const std::optional<Picture> docked = apptest::TakeScreenshot(program);
    ASSERT_TRUE(docked) << program.LogTail();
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
    // Each tool toggle shows its drawn picture, centred over its caption.
    for (const auto& [toggle, number] : ToolToggles()) {
        const std::optional<ControlRectangle> r = program.Rectangle(kPanel + toggle);
        ASSERT_TRUE(r) << toggle;
        EXPECT_GT(PictureShownNear(*docked, number, r->left + r->width / 2 - 16, r->top + 2), 0.9)
            << toggle << " shows picture " << number;
    }

    // The right scan fader from its right end (1) to its left end (0): the
    // scan fades out of the left half of the axial view (the patient's
    // right, under "R") only. (The template faders fade the structures shown on the
    // slice; the chest shows none until some are ticked.)
    const int viewCentre = 686, viewTop = 250;
    const int bandHeight = panel->top - 10 - viewTop;
    const ControlRectangle leftHalf{viewCentre - 400, viewTop, 380, bandHeight};
    const ControlRectangle rightHalf{viewCentre + 20, viewTop, 380, bandHeight};
    const std::optional<ControlRectangle> fader = program.Rectangle(kPanel + ".RightScanSlider");
    ASSERT_TRUE(fader);
    const int y = fader->top + fader->height / 2;
    program.MoveTo(fader->left + fader->width - 4, y);
    const std::optional<Picture> before = apptest::SteadyScreenshot(program, {leftHalf, rightHalf}, Any);
    ASSERT_TRUE(before) << program.LogTail();
    program.DragWith(1, fader->left + fader->width - 4, y, fader->left - 20, y);
    const std::optional<Picture> after =
        apptest::SteadyScreenshot(program, {leftHalf, rightHalf}, [&](const Picture& shot) {
            return apptest::ChangedPixels(*before, shot, leftHalf) > 0;
        });
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-controls-panel-faded.png", after->width, after->height, after->pixels);
    EXPECT_GT(apptest::ChangedPixels(*before, *after, leftHalf), 10000) << "the scan faded on the left";
    EXPECT_LT(apptest::ChangedPixels(*before, *after, rightHalf), 20) << "the right half as it was";

    // The 3D switch's menu; its fourth entry opens the lighting form. The
    // menu opens at the mouse: six entries one line high (a third of the
    // toggle's height), inside a margin of 3.
    const std::optional<ControlRectangle> button3D = program.Rectangle(kPanel + ".Button3D");
    ASSERT_TRUE(button3D);
    ASSERT_FALSE(program.Rectangle("Doc.LightingForm")) << "hidden until asked for";
    const int x3 = button3D->left + button3D->width / 2, y3 = button3D->top + button3D->height / 2;
    const int line = button3D->height / 3;
    // The fifth entry's row, below where a tooltip of the toggle would show.
    const ControlRectangle fifthEntry{x3 + 10, y3 + 3 + 4 * line, 60, line};
    const std::optional<Picture> closed = apptest::TakeScreenshot(program);
    ASSERT_TRUE(closed) << program.LogTail();
    program.ClickAt(x3, y3, 1, 3);
    const std::optional<Picture> menu = apptest::ScreenshotWhen(program, [&](const Picture& shot) {
        return apptest::ChangedPixels(*closed, shot, fifthEntry) > fifthEntry.width * fifthEntry.height / 10;
    });
    ASSERT_TRUE(menu) << program.LogTail();
    apptest::SavePng("end-to-end-controls-panel-menu.png", menu->width, menu->height, menu->pixels);
    ASSERT_GT(apptest::ChangedPixels(*closed, *menu, fifthEntry), fifthEntry.width * fifthEntry.height / 10)
        << "the menu opened";
    program.ClickAt(x3 + 40, y3 + 3 + 3 * line + line / 2);
    EXPECT_TRUE(program.WaitForControl("Doc.LightingForm")) << program.LogTail();
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-controls-panel-lighting.png"));
}

TEST(ControlsPanelEndToEnd, DraggingTheRightTemplateFaderChangesTheLeftHalfOfTheAxialViewOnly) {
    RunningProgram program("controls-panel-template", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    // The tumour on the patient's right: its typical structures are drawn
    // on the axial view's left half, under "R", whose template fader is
    // "RightSlider" ("2D Left Half").
    apptest::StartHeadAndNeckTumour(program, apptest::TumourSide::Right);
    if (::testing::Test::HasFatalFailure()) return;

    const std::optional<ControlRectangle> panel = RevealPanelOnceSettled(program);
    ASSERT_TRUE(panel && AtTheBottomEdge(*panel)) << Text(panel) << program.LogTail();
    const std::optional<ControlRectangle> fader = apptest::WaitForSteadyRectangle(program, kPanel + ".RightSlider");
    ASSERT_TRUE(fader) << program.LogTail();
    // Its handle starts in the middle (0.5: the structures at half
    // strength). The mouse stays on the panel from here on.
    const int y = fader->top + fader->height / 2, middle = fader->left + fader->width / 2, leftEnd = fader->left + 2;
    program.MoveTo(middle, y);

    // The halves of the axial view above the panel, left and right of its
    // middle line.
    const int viewCentre = 640, viewTop = 250, viewBottom = panel->top - 10;
    const ControlRectangle leftHalf{viewCentre - 400, viewTop, 380, viewBottom - viewTop};
    const ControlRectangle rightHalf{viewCentre + 20, viewTop, 380, viewBottom - viewTop};
    const std::optional<Picture> before = apptest::SteadyScreenshot(program, {leftHalf, rightHalf}, Any);
    ASSERT_TRUE(before) << program.LogTail();
    apptest::SavePng("end-to-end-controls-panel-template.png", before->width, before->height, before->pixels);
    const std::optional<ControlRectangle> held = program.Rectangle(kPanel);
    ASSERT_TRUE(held && AtTheBottomEdge(*held)) << "the panel stays in under the mouse: " << Text(held);

    // The handle pressed, moved to the fader's left end in small steps, as a
    // hand drags it, and let go there: 0, the structures faded out.
    program.DragWith(1, middle, y, leftEnd, y);
    const std::optional<Picture> after =
        apptest::SteadyScreenshot(program, {leftHalf, rightHalf}, [&](const Picture& shot) {
            return apptest::ChangedPixels(*before, shot, leftHalf, kTint) > 0;
        });
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-controls-panel-template-faded.png", after->width, after->height, after->pixels);
    EXPECT_GT(apptest::ChangedPixels(*before, *after, leftHalf, kTint), 5000) << "the structures faded on the left";
    EXPECT_EQ(apptest::ChangedPixels(*before, *after, rightHalf, kTint), 0) << "the right half as it was";
    const std::optional<ControlRectangle> stayed = program.Rectangle(kPanel);
    EXPECT_TRUE(stayed && AtTheBottomEdge(*stayed)) << "the panel stayed in under the mouse: " << Text(stayed);
}
