// The volume mask tool as a user meets it in the program itself: on the
// default dataset's chest, "Volumes" and then the scan row's "Mask" open the
// tool; a drag across the axial view brushes the mask away under the path,
// "Finish" saves it to the scan's mask file, and the program started again
// loads the file with the scan and draws the hole once more.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::ChangedPixels;
using apptest::Picture;
using apptest::ReachToolBar;
using apptest::RunningProgram;
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kToolBar = "Doc.SearchForm";
const std::string kMask = "Doc.TextureMaskForm";

void OpenMaskTool(RunningProgram& program) {
    ReachToolBar(program);
    // A click lost on a loaded machine is made again, as a user would.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kToolBar + ".VolumesButton", "Doc.VolumeForm")) << program.LogTail();
    const std::string mask = apptest::WaitForShownPath(program, "Doc.VolumeForm", ".ButtonMask");
    ASSERT_FALSE(mask.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(mask)) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kMask + ".ButtonFinish")) << program.LogTail();
}

// The mask files below the program's folder.
int MaskFiles(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->path().extension() == ".mask" && it->path().filename().string().rfind("Mask.", 0) == 0) ++count;
    return count;
}

bool WaitForMaskFile(const fs::path& folder) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        if (MaskFiles(folder) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

void Quit(RunningProgram& program) {
    ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".QuitButton")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
}

}  // namespace

TEST(MaskToolEndToEnd, ADragAndFinishSaveTheMaskAndTheNextRunDrawsTheHoleAgain) {
    RunningProgram program("mask-tool", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(MaskFiles(program.Folder()), 0);
    OpenMaskTool(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<ControlRectangle> form = program.Rectangle(kMask);
    const std::optional<ControlRectangle> size = program.Rectangle(kMask + ".SliderSize");
    ASSERT_TRUE(form && size);
    // The largest brush, so the hole is plain to see.
    program.ClickAt(size->left + size->width - 3, size->top + size->height / 2);

    // Across the chest's upper half in the axial view, above the form.
    const int y = 450, x0 = 480, x1 = 700;
    ASSERT_LT(y + 60, form->top);
    program.MoveTo(x0, y + 400);
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    program.DragWith(1, x0, y, x1, y);
    ASSERT_TRUE(program.WaitFor("Mask: ")) << program.LogTail();
    // While the tool is open the hidden parts stay faintly drawn: what
    // changed on the path is the brush's doing.
    program.MoveTo(x0, y + 400);
    const ControlRectangle path{x0 - 40, y - 40, x1 - x0 + 80, 80};
    const int area = path.width * path.height;
    const auto holed = [&](const Picture& p) { return ChangedPixels(*before, p, path) > area / 10; };
    const std::optional<Picture> brushed = apptest::ScreenshotWhen(program, holed);
    ASSERT_TRUE(brushed);
    apptest::SavePng("end-to-end-mask-before.png", before->width, before->height, before->pixels);
    apptest::SavePng("end-to-end-mask-brushed.png", brushed->width, brushed->height, brushed->pixels);
    EXPECT_TRUE(holed(*brushed)) << "the brushed path is hidden";

    ASSERT_TRUE(program.Click(kMask + ".ButtonFinish")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kMask, false)) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Saved Mask File Successfully")) << program.LogTail();
    EXPECT_TRUE(WaitForMaskFile(program.Folder())) << program.LogTail();
    EXPECT_EQ(MaskFiles(program.Folder()), 1);
    program.MoveTo(x0, y + 400);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> finished = apptest::TakeScreenshot(program);
    ASSERT_TRUE(finished);
    apptest::SavePng("end-to-end-mask-finished.png", finished->width, finished->height, finished->pixels);

    Quit(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.StartAgain());
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(program.WaitFor("Loaded Mask File Successfully")) << program.LogTail();
    program.MoveTo(x0, y + 400);
    // The mask from the file, drawn as the finished tool left it.
    const auto same = [&](const Picture& p) { return ChangedPixels(*finished, p, path) < area / 20; };
    const std::optional<Picture> again = apptest::ScreenshotWhen(program, same);
    ASSERT_TRUE(again);
    apptest::SavePng("end-to-end-mask-restarted.png", again->width, again->height, again->pixels);
    EXPECT_TRUE(same(*again)) << "the saved mask hides the path again";
    EXPECT_TRUE(holed(*again)) << "where the chest was drawn before the brush";
}
