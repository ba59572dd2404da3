// The road into the scene as a user takes it, in the program itself with
// the default dataset: the agreement accepted, the body-area selection
// shows; "Male", "Head and Neck", the site "Tumour", "Left" in the side
// box, "Finish": the document starts body area 1 with the left side, and
// the form goes; the head's scan shows the tumour's side tinted on one half
// only. Each page is saved as a screenshot. Runs on an X server of its own, like the
// other tests that click through the X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;
using apptest::SaveScreen;

const std::string kForm = "Doc.BodyAreaSelectionForm";

// Pixels of the scan left and right of the head's centre that carry the
// structures' green tint; the scan lies left of x = 1000 on a 1920 x 1080
// window, clear of the forms.
struct TintedHalves {
    int left = 0, right = 0;
};

TintedHalves CountTintedHalves(const apptest::Picture& picture) {
    const auto tinted = [](testsupport::Rgba p) { return p.g > p.r + 4 && p.g > p.b + 15; };
    double sumX = 0.0;
    int scan = 0;
    for (int y = 100; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            if (picture.At(x, y).r > 40 || tinted(picture.At(x, y))) sumX += x, ++scan;
    TintedHalves halves;
    if (scan == 0) return halves;
    const double centre = sumX / scan;
    for (int y = 100; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            if (tinted(picture.At(x, y))) (x < centre ? halves.left : halves.right) += 1;
    return halves;
}

}  // namespace

TEST(BodyAreaSelectionEndToEnd, MaleHeadAndNeckTumourOnTheLeftStartsBodyAreaOne) {
    RunningProgram program("body-area-selection", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonMale")) << program.LogTail();
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-sex.png")) << program.LogTail();

    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonHeadNeck")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm + ".ButtonMale", false)) << "the sex page goes";
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-body-area.png")) << program.LogTail();

    ASSERT_TRUE(program.Click(kForm + ".ButtonHeadNeck")) << program.LogTail();
    const std::string site = kForm + ".TumorScroll.Tumor.TumorSite_3000001";
    ASSERT_TRUE(program.WaitForControl(site)) << program.LogTail();
    ASSERT_TRUE(program.Click(site)) << program.LogTail();

    // The side box: open its list, then pick its first row, "Left".
    const std::string sideBox = kForm + ".LeftRight";
    ASSERT_TRUE(program.WaitForControl(sideBox));
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(sideBox);
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(sideBox)) << program.LogTail();
    const int line = box->height;
    program.ClickAt(box->left + box->width / 2, box->top + line + line / 2);
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-tumor.png")) << program.LogTail();

    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Go Button (Tumor Selected)")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("TumorListSize=1")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("GlobalRiskUID=3000001")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("TumorModeDataOrientation=0")) << "the left side" << program.LogTail();
    EXPECT_TRUE(program.WaitFor("TumorModeTargetSex=0")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("BodyAreaNumber=1")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kForm, false)) << "the form goes";
    // The body area's bitmap scan is loaded and drawn.
    EXPECT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
    // The mouse on empty space away from the orientation key, which docks
    // over the lower right with its own tinted slices and slides out to the
    // right edge.
    program.MoveTo(1500, 250);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(6)));
    const std::optional<apptest::Picture> scene = apptest::TakeScreenshot(program);
    ASSERT_TRUE(scene) << program.LogTail();
    apptest::SavePng("end-to-end-scene-head-and-neck.png", scene->width, scene->height, scene->pixels);
    // One side chosen: the structures are tinted on one half of the head.
    const TintedHalves halves = CountTintedHalves(*scene);
    EXPECT_GT(std::max(halves.left, halves.right), 2000) << "the side's structures are drawn";
    EXPECT_LT(std::min(halves.left, halves.right), std::max(halves.left, halves.right) / 20)
        << "and only on one half: " << halves.left << " left, " << halves.right << " right";
}
