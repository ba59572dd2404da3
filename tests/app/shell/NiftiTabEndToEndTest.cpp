// The "NiFTi" tab as a user meets it in the program itself: after the
// agreement and the default dataset's chest, the browser's "NiFTi" toggle
// shows the tab with "MNI 152" (the dataset holds the reference volume);
// "Disc" with a folder of volume files in a sub-folder (the scripted folder
// dialog answers) lists the collection; "View" opens its form with the
// volume's preview; the preview's "+" and "Append To Images" put the volume
// into the scene, which then looks different where the volume lies. "MNI
// 152" imports the reference volume the same way. Runs on an X server of its own, like the other
// tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kBrowser = "Doc.PACSPreviewForm";
const std::string kTab = kBrowser + ".NiftiSelectionForm";

// A folder with the generated ball volume in a sub-folder and a text file
// beside it, which the scan passes over.
fs::path WriteVolumeFolder(const fs::path& folder) {
    const fs::path generated = fs::current_path() / "nifti-tab-generated";
    fs::remove_all(generated);
    const std::string write = std::string(VELKORA_PYTHON) + " " + VELKORA_TEST_TOOLS_DIR +
                              "/volume_fixtures.py '" + generated.string() + "' >/dev/null 2>&1 && echo written";
    EXPECT_EQ(apptest::Run(write), "written");
    fs::remove_all(folder);
    fs::create_directories(folder / "head");
    fs::copy_file(generated / "collection" / "head" / "ball.nii.gz", folder / "head" / "ball.nii.gz");
    fs::copy_file(generated / "collection" / "notes.txt", folder / "notes.txt");
    return folder;
}


std::optional<Picture> Shot(RunningProgram& program, const std::string& name) {
    std::optional<Picture> shot = apptest::TakeScreenshot(program);
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

// The browser opened or closed through the tool bar's "Import".
void ToggleBrowser(RunningProgram& program, bool shown) {
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.PACSPreviewButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kBrowser, shown)) << program.LogTail();
}

// The scene as it looks with no form over it, the mouse out of the way.
std::optional<Picture> SceneShot(RunningProgram& program, const std::string& name) {
    program.MoveTo(960, 1000);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    return Shot(program, name);
}

}  // namespace

TEST(NiftiTabEndToEnd, DiscViewPlusAndAppendPutTheVolumeIntoTheSceneAndMNI152TheReference) {
    const fs::path volumes = WriteVolumeFolder(fs::current_path() / "nifti-tab-volumes");
    RunningProgram program("nifti-tab", {std::string("VELKORA_FILE_DIALOG_ANSWERS=") + volumes.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> before = SceneShot(program, "end-to-end-nifti-before.png");
    ASSERT_TRUE(before);

    // The browser's "NiFTi" toggle shows the tab, with "MNI 152".
    ToggleBrowser(program, true);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.Click(kBrowser + ".ToggleNifti")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kTab + ".LoadPatients")) << program.LogTail();
    EXPECT_TRUE(program.Rectangle(kTab + ".LoadMNI")) << "the default dataset holds the reference volume";
    EXPECT_FALSE(program.Rectangle(kBrowser + ".ImportPatientSelectionForm")) << "the Disc page is hidden";
    ASSERT_TRUE(Shot(program, "end-to-end-nifti-tab.png"));

    // "Disc" scans the folder the dialog answers: the collection's row.
    ASSERT_TRUE(program.Click(kTab + ".LoadPatients")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, kTab + ".", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    ASSERT_TRUE(Shot(program, "end-to-end-nifti-tab-disc.png"));

    // "View" opens the collection's form with the volume's preview.
    ASSERT_TRUE(program.Click(view)) << program.LogTail();
    const std::string plus = apptest::WaitForShownPath(program, "Doc.NiftiCollectionForm", ".ButtonImport");
    ASSERT_FALSE(plus.empty()) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    ASSERT_TRUE(Shot(program, "end-to-end-nifti-collection.png"));

    // "+" and "Append To Images": the volume is made and uploaded.
    ASSERT_TRUE(program.Click(plus)) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.NiftiPromptForm.Button_0")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Uploaded \\head\\ball.nii.gz Sucessfullly")) << program.LogTail();

    // The forms closed, the scene shows the volume.
    const std::string close = apptest::WaitForShownPath(program, "Doc.NiftiCollectionForm", ".CloseBox");
    ASSERT_FALSE(close.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(close)) << program.LogTail();
    ToggleBrowser(program, false);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> after = SceneShot(program, "end-to-end-nifti-imported.png");
    ASSERT_TRUE(after);
    const testsupport::ControlRectangle whole{0, 0, after->width, after->height};
    EXPECT_GT(apptest::ChangedPixels(*before, *after, whole), 2000) << "the volume is drawn in the scene";

    // "MNI 152" imports the reference volume under its full path.
    ToggleBrowser(program, true);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.Click(kTab + ".LoadMNI")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.NiftiPromptForm.Button_0")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("\\Viewer\\Scans\\avg152T1.nii.gz Sucessfullly")) << program.LogTail();
    EXPECT_TRUE(SceneShot(program, "end-to-end-nifti-mni.png"));
}
