// The mouse in the scene as a user uses it, in the program itself with the
// default dataset's Head and Neck opened through its "Tumour" site (the
// brain shown on the left): hovering the brain highlights it with the hover
// label beside the mouse, a left drag on empty scene pans the slice, a
// vertical right drag steps to another slice and a wheel step zooms in. Each state is saved as a
// screenshot. Runs on an X server of its own, like the other tests that click through the X
// server.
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
using apptest::SavePng;
using apptest::TakeScreenshot;

const std::string kForm = "Doc.BodyAreaSelectionForm";

// The brain's cut on the first slice, left of the midline, and a point of
// empty scene beside the head; window pixels.
constexpr int kBrainX = 560, kBrainY = 680;
constexpr int kEmptyX = 1350, kEmptyY = 300;

// Pixels that differ between two pictures within a rectangle.
int Differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const testsupport::Rgba p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++count;
        }
    }
    return count;
}

// Reddish pixels (the highlight's outline) within a rectangle.
int Reddish(const Picture& a, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const testsupport::Rgba p = a.At(x, y);
            if (p.r > 150 && p.g < 90 && p.b < 90) ++count;
        }
    return count;
}

// The mean column of the lit pixels of the head's region: where the slice is.
double LitCentreX(const Picture& a) {
    double sum = 0, count = 0;
    for (int y = 150; y < 1000; y += 2)
        for (int x = 0; x < 1000; x += 2) {
            const testsupport::Rgba p = a.At(x, y);
            if (p.r + p.g + p.b > 150) {
                sum += x;
                ++count;
            }
        }
    return count > 0 ? sum / count : -1.0;
}

// Lit pixels of the head's region, every second one.
int LitCount(const Picture& a) {
    int count = 0;
    for (int y = 150; y < 1080; y += 2)
        for (int x = 0; x < 1000; x += 2) {
            const testsupport::Rgba p = a.At(x, y);
            if (p.r + p.g + p.b > 150) ++count;
        }
    return count;
}

std::optional<Picture> Shot(RunningProgram& program, const std::string& name) {
    // A few frames for the mouse thread's change to be drawn.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(1500)));
    std::optional<Picture> shot = TakeScreenshot(program);
    if (shot) SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

}  // namespace

TEST(SceneMouseEndToEnd, HoverHighlightsTheBrainADragPansARightDragStepsTheSliceAndTheWheelZooms) {
    RunningProgram program("scene-mouse", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".ButtonHeadNeck")) << program.LogTail();
    ASSERT_TRUE(program.Click(kForm + ".TumorScroll.Tumor.TumorSite_3000001")) << program.LogTail();
    // The side box's first row, "Left": the brain is shown on that side.
    const std::string sideBox = kForm + ".LeftRight";
    ASSERT_TRUE(program.WaitForControl(sideBox));
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(sideBox);
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(sideBox)) << program.LogTail();
    program.ClickAt(box->left + box->width / 2, box->top + box->height + box->height / 2);
    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm, false)) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));

    program.MoveTo(kEmptyX, kEmptyY);
    const std::optional<Picture> still = Shot(program, "end-to-end-mouse-still.png");
    ASSERT_TRUE(still) << program.LogTail();

    program.MoveTo(kBrainX, kBrainY);
    program.MoveTo(kBrainX + 2, kBrainY + 1);
    const std::optional<Picture> hover = Shot(program, "end-to-end-mouse-hover-brain.png");
    ASSERT_TRUE(hover) << program.LogTail();
    // The brain's outline turns red, and the label appears beside the mouse.
    EXPECT_GT(Reddish(*hover, 300, 300, 1000, 1000), 100 + Reddish(*still, 300, 300, 1000, 1000));
    EXPECT_GT(Differing(*still, *hover, kBrainX + 5, kBrainY - 60, kBrainX + 400, kBrainY + 60), 50)
        << "the hover label";
    // The outline stays on the cut: no red reaches the empty scene right of
    // the head.
    EXPECT_EQ(Reddish(*hover, 1100, 100, 1900, 600), 0);

    program.DragWith(1, kEmptyX, kEmptyY, kEmptyX + 160, kEmptyY + 40);
    program.MoveTo(kEmptyX + 300, kEmptyY);
    const std::optional<Picture> panned = Shot(program, "end-to-end-mouse-panned.png");
    ASSERT_TRUE(panned) << program.LogTail();
    const double before = LitCentreX(*still), after = LitCentreX(*panned);
    EXPECT_GT(after - before, 40.0) << before << " -> " << after;

    // A vertical right drag steps the slice: its number in the corner changes.
    program.DragWith(3, kEmptyX + 300, kEmptyY, kEmptyX + 300, kEmptyY + 60);
    const std::optional<Picture> stepped = Shot(program, "end-to-end-mouse-slice-step.png");
    ASSERT_TRUE(stepped) << program.LogTail();
    EXPECT_GT(Differing(*panned, *stepped, 0, 100, 700, 320), 10) << "the slice number";

    // The wheel zooms the slice in: the lit head grows.
    program.Wheel(kEmptyX + 300, kEmptyY, 1);
    const int steppedLit = LitCount(*stepped);
    const std::optional<Picture> zoomed = apptest::ScreenshotWhen(
        program, [steppedLit](const Picture& p) { return LitCount(p) > steppedLit * 1.2; });
    ASSERT_TRUE(zoomed) << program.LogTail();
    SavePng("end-to-end-mouse-wheel.png", zoomed->width, zoomed->height, zoomed->pixels);
    EXPECT_GT(LitCount(*zoomed), LitCount(*stepped) * 1.2);
}
