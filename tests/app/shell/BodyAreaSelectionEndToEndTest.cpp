// The road into the scene as a user takes it, in the program itself with
// the default dataset: the agreement accepted, the body-area selection
// shows; "Male", "Head and Neck", the site "Tumour", "Left" in the side
// box, "Finish": the document starts body area 1 with the left side, and
// the form goes. Each page is saved as a screenshot. Run alone like the
// other tests that click through the X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunningProgram;
using apptest::SaveScreen;

const std::string kForm = "Doc.BodyAreaSelectionForm";

}  // namespace

TEST(BodyAreaSelectionEndToEnd, MaleHeadAndNeckTumourOnTheLeftStartsBodyAreaOne) {
    RunningProgram program("body-area-selection", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.Log();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.Log();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonMale")) << program.Log();
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-sex.png")) << program.Log();

    ASSERT_TRUE(program.Click(kForm + ".ButtonMale")) << program.Log();
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonHeadNeck")) << program.Log();
    EXPECT_TRUE(program.WaitForControl(kForm + ".ButtonMale", false)) << "the sex page goes";
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-body-area.png")) << program.Log();

    ASSERT_TRUE(program.Click(kForm + ".ButtonHeadNeck")) << program.Log();
    const std::string site = kForm + ".TumorScroll.Tumor.TumorSite_3000001";
    ASSERT_TRUE(program.WaitForControl(site)) << program.Log();
    ASSERT_TRUE(program.Click(site)) << program.Log();

    // The side box: open its list, then pick its first row, "Left".
    const std::string sideBox = kForm + ".LeftRight";
    ASSERT_TRUE(program.WaitForControl(sideBox));
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(sideBox);
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(sideBox)) << program.Log();
    const int line = box->height;
    program.ClickAt(box->left + box->width / 2, box->top + line + line / 2);
    EXPECT_TRUE(SaveScreen(program, "end-to-end-selection-tumor.png")) << program.Log();

    ASSERT_TRUE(program.Click(kForm + ".ButtonFinish")) << program.Log();
    EXPECT_TRUE(program.WaitFor("Go Button (Tumor Selected)")) << program.Log();
    EXPECT_TRUE(program.WaitFor("TumorListSize=1")) << program.Log();
    EXPECT_TRUE(program.WaitFor("GlobalRiskUID=3000001")) << program.Log();
    EXPECT_TRUE(program.WaitFor("TumorModeDataOrientation=0")) << "the left side" << program.Log();
    EXPECT_TRUE(program.WaitFor("TumorModeTargetSex=0")) << program.Log();
    EXPECT_TRUE(program.WaitFor("BodyAreaNumber=1")) << program.Log();
    EXPECT_TRUE(program.WaitForControl(kForm, false)) << "the form goes";
    // The body area's bitmap scan is loaded and drawn.
    EXPECT_TRUE(program.WaitFor("Loading Typical Elements")) << program.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(SaveScreen(program, "end-to-end-scene-head-and-neck.png")) << program.Log();
}
