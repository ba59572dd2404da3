// Importing files nobody in the project wrote, in the program itself, as a
// new user does: a 24-slice series made from pydicom's CT_small (in its own
// coordinates, far from the chest) through "Disc", "View", "+" and "Append
// To Images", and nibabel's anatomical.nii through the "NiFTi" tab, each
// land where the slice view shows them; "Replace All Images" after the 3D
// view has drawn the appended series uploads it again beside the 3D view's
// hold and keeps the window drawing; the CT moved in QuadView lands there
// when imported again after a restart; "Replace All Images" with an RGB
// secondary capture tells "Import Error" and leaves the chest's scan on the
// screen; the "Image" tab passes over hostile and broken pictures with a
// log line each and stays up, listing a progressive JPEG. The files are
// generated in the test from the packages. Runs on an X server of its own, like the other tests
// that click through the X server. The files' folders are named apart from
// the program's own folder, which a start installs afresh.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

std::string Tool(const std::string& script, const std::string& arguments) {
    return apptest::Run(std::string(VELKORA_PYTHON) + " " + VELKORA_TEST_TOOLS_DIR + "/" + script + " " + arguments +
                        " 2>/dev/null");
}

std::optional<Picture> Shot(RunningProgram& program, const std::string& name) {
    std::optional<Picture> shot = apptest::TakeScreenshot(program);
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

// The chest's cross-section above the docked key form's reach: the docked
// forms slide in and out at the start, over the scene's lower left.
const testsupport::ControlRectangle kChestAboveTheDockedForms{350, 380, 680, 340};

// The scene with no form over it, the mouse out of the way, once two
// screenshots in a row agree on the chest (a frame still on its way changes
// between them).
std::optional<Picture> SceneShot(RunningProgram& program, const std::string& name) {
    program.MoveTo(960, 1000);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    std::optional<Picture> shot = apptest::SteadyScreenshot(program, {kChestAboveTheDockedForms}, [](const Picture&) { return true; });
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

// "Import" on the tool bar until the browser is shown or hidden: a click
// that lands while the tool bar is still sliding in is lost, and a user
// clicks again.
void ToggleBrowser(RunningProgram& program, bool shown) {
    bool toggled = false;
    for (int attempt = 0; attempt < 3 && !toggled; ++attempt) {
        apptest::ReachToolBar(program);
        ASSERT_TRUE(program.Click("Doc.SearchForm.PACSPreviewButton")) << program.LogTail();
        toggled = program.WaitForControl(kBrowser, shown);
    }
    if (!toggled) Shot(program, std::string("end-to-end-imported-browser-not-") + (shown ? "shown.png" : "hidden.png"));
    ASSERT_TRUE(toggled) << program.LogTail();
}

// "Import" on its "Disc" tab, "Disc" (the dialog answers the folder),
// "View", the tile's "+" and the prompt's answer (Button_0 "Append To
// Images", Button_1 "Replace All Images").
void DiscViewPlusAnswer(RunningProgram& program, const std::string& answer) {
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton",
                                         kBrowser + ".ImportPatientSelectionForm.LoadPatients"))
        << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ImportPatientSelectionForm.LoadPatients")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, "", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(view)) << program.LogTail();
    const std::string import = apptest::WaitForShownPath(program, "", ".ButtonImport");
    ASSERT_FALSE(import.empty()) << program.LogTail();
    ASSERT_TRUE(apptest::WaitForSteadyRectangle(program, import)) << program.LogTail();
    ASSERT_TRUE(apptest::ClickUntilShown(program, import, "Doc.PACSPromptForm." + answer)) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.PACSPromptForm." + answer)) << program.LogTail();
}

// Closes the study forms and the browser.
void CloseStudyAndBrowser(RunningProgram& program) {
    for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".CloseBox"))
        if (path.rfind("Doc.PACSStudyForm_", 0) == 0) {
            ASSERT_TRUE(program.Click(path)) << program.LogTail();
        }
    ToggleBrowser(program, false);
}

// The rows of the volume list, opened and closed again from the tool bar.
std::size_t VolumeRows(RunningProgram& program) {
    for (int attempt = 0; attempt < 2 && !program.Rectangle("Doc.VolumeForm"); ++attempt) {
        apptest::ReachToolBar(program);
        program.Click("Doc.SearchForm.VolumesButton");
        const auto opened = testsupport::DeadlineAfter(std::chrono::seconds(20));
        while (!program.Rectangle("Doc.VolumeForm") && std::chrono::steady_clock::now() < opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    std::size_t rows = 0;
    for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".ButtonVisible"))
        if (path.rfind("Doc.VolumeForm.", 0) == 0) ++rows;
    apptest::ReachToolBar(program);
    program.Click("Doc.SearchForm.VolumesButton");
    program.WaitForControl("Doc.VolumeForm", false);
    return rows;
}

// The key form's "QuadView", "Images" and a drag in its axial view: the
// scans move as a user moves them; then "Close".
void MoveTheScansInQuadView(RunningProgram& program) {
    const std::string key = "Doc.KeyForm", quad = "Doc.KeyAlignForm";
    ASSERT_TRUE(program.WaitForControl(key + ".EnableAlignButton")) << program.LogTail();
    program.MoveTo(apptest::kProgramWidth - 300, apptest::kProgramHeight - 120);
    program.MoveTo(apptest::kProgramWidth - 2, apptest::kProgramHeight - 110);
    program.MoveTo(apptest::kProgramWidth - 1, apptest::kProgramHeight - 100);
    ASSERT_TRUE(apptest::ClickUntilShown(program, key + ".EnableAlignButton", quad)) << program.LogTail();
    const std::optional<testsupport::ControlRectangle> axial = program.Rectangle(quad + ".KeyAxialAlign");
    ASSERT_TRUE(axial) << program.LogTail();
    ASSERT_TRUE(program.Click(quad + ".ButtonAlignTextureMode")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const int cx = axial->left + axial->width / 2, cy = axial->top + axial->height / 2;
    program.DragWith(1, cx, cy, cx + 120, cy + 60);
    // The drag's last save lands a frame after its last event.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    ASSERT_TRUE(program.Click(quad + ".ButtonClose")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(quad, false)) << program.LogTail();
}

// Shift+Escape, then "Yes".
void Quit(RunningProgram& program) {
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
}

}  // namespace

TEST(ImportedScanEndToEnd, CtSmallInItsOwnCoordinatesIsShownAfterDiscViewPlusAppend) {
    const fs::path folder = fs::current_path() / "imported-scan-ct-small-input";
    fs::remove_all(folder);
    ASSERT_FALSE(Tool("ct_small_series.py", "'" + folder.string() + "' 24").empty());
    RunningProgram program("imported-scan-ct-small", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> before = SceneShot(program, "end-to-end-imported-ct-small-before.png");
    ASSERT_TRUE(before);

    DiscViewPlusAnswer(program, "Button_0");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.WaitFor("Uploaded CT small x24 Sucessfullly")) << program.LogTail();
    EXPECT_TRUE(program.WaitForWorkerLine("Placed CT small x24 at the body area's centre, moved by (")) << program.LogTail();
    CloseStudyAndBrowser(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> after = SceneShot(program, "end-to-end-imported-ct-small-after.png");
    ASSERT_TRUE(after);
    const testsupport::ControlRectangle whole{0, 0, after->width, after->height};
    EXPECT_GT(apptest::ChangedPixels(*before, *after, whole), 5000) << "the scan is drawn where the views look";
}

TEST(ImportedScanEndToEnd, NibabelsAnatomicalNiftiIsShownAfterTheNiftiTabsAppend) {
    const std::string data = apptest::Run(std::string(VELKORA_PYTHON) +
                                          " -c \"import nibabel, os; print(os.path.join(os.path.dirname("
                                          "nibabel.__file__), 'tests', 'data'))\"");
    ASSERT_TRUE(fs::exists(fs::path(data) / "anatomical.nii")) << data;
    const fs::path folder = fs::current_path() / "imported-scan-nifti-input";
    fs::remove_all(folder);
    fs::create_directories(folder / "anatomy");
    fs::copy_file(fs::path(data) / "anatomical.nii", folder / "anatomy" / "anatomical.nii");
    RunningProgram program("imported-scan-nifti", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> before = SceneShot(program, "end-to-end-imported-nifti-before.png");
    ASSERT_TRUE(before);

    ToggleBrowser(program, true);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string tab = kBrowser + ".NiftiSelectionForm";
    ASSERT_TRUE(program.Click(kBrowser + ".ToggleNifti")) << program.LogTail();
    ASSERT_TRUE(program.Click(tab + ".LoadPatients")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, tab + ".", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(view)) << program.LogTail();
    const std::string plus = apptest::WaitForShownPath(program, "Doc.NiftiCollectionForm", ".ButtonImport");
    ASSERT_FALSE(plus.empty()) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    EXPECT_FALSE(apptest::WaitForShownPath(program, "Doc.NiftiCollectionForm", ".LabelFileName").empty())
        << "the preview names its file";
    ASSERT_TRUE(Shot(program, "end-to-end-imported-nifti-collection.png"));
    ASSERT_TRUE(program.Click(plus)) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.NiftiPromptForm.Button_0")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Uploaded \\anatomy\\anatomical.nii Sucessfullly")) << program.LogTail();

    const std::string close = apptest::WaitForShownPath(program, "Doc.NiftiCollectionForm", ".CloseBox");
    ASSERT_FALSE(close.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(close)) << program.LogTail();
    ToggleBrowser(program, false);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> after = SceneShot(program, "end-to-end-imported-nifti-after.png");
    ASSERT_TRUE(after);
    const testsupport::ControlRectangle whole{0, 0, after->width, after->height};
    EXPECT_GT(apptest::ChangedPixels(*before, *after, whole), 2000) << "the volume is drawn where the views look";
}

// "Replace All Images" once the 3D view has drawn an appended scan: the 3D
// view still holds that scan while the same series, imported again, uploads
// in its place under the same name. Both uploads succeed, no texture fails
// and no box stops the window, which keeps drawing throughout, and the new
// scan is the one volume, on the screen in the chest's place.
TEST(ImportedScanEndToEnd, ReplaceAfterTheThreeDViewUploadsTheNewScanAndTheWindowKeepsDrawing) {
    const fs::path folder = fs::current_path() / "imported-scan-replace-3d-input";
    fs::remove_all(folder);
    ASSERT_FALSE(Tool("ct_small_series.py", "'" + folder.string() + "' 24").empty());
    RunningProgram program("imported-scan-replace-3d", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> chest = SceneShot(program, "end-to-end-imported-replace-3d-chest.png");
    ASSERT_TRUE(chest);

    const std::string uploaded = "Uploaded CT small x24 Sucessfullly";
    DiscViewPlusAnswer(program, "Button_0");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.WaitFor(uploaded)) << program.LogTail();
    CloseStudyAndBrowser(program);
    if (::testing::Test::HasFatalFailure()) return;

    // The controls panel's "3D": the 3D view draws the appended scan.
    apptest::RevealControlsPanel(program);
    ASSERT_TRUE(program.Click("Doc.OpacityForm.Button3D")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    ASSERT_TRUE(Shot(program, "end-to-end-imported-replace-3d-drawn.png"));

    DiscViewPlusAnswer(program, "Button_1");
    if (::testing::Test::HasFatalFailure()) return;
    // Every screenshot asked for while the new scan loads and uploads comes
    // within seconds: the window draws throughout.
    const auto Uploads = [&] {
        const std::string log = program.Log();
        int count = 0;
        for (std::size_t at = log.find(uploaded); at != std::string::npos; at = log.find(uploaded, at + 1)) ++count;
        return count;
    };
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(120));
    int shots = 0;
    while (Uploads() < 2 && std::chrono::steady_clock::now() < deadline) {
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(apptest::TakeScreenshot(program)) << "the window stopped drawing\n" << program.LogTail();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, testsupport::Stretched(std::chrono::seconds(20)))
            << "a frame came late";
        ++shots;
    }
    EXPECT_EQ(Uploads(), 2) << program.LogTail();
    EXPECT_GT(shots, 0);
    const std::string log = program.Log();
    for (const char* fault : {"Unable to create Texture", "Failed to Upload", "Unable to upload to OpenGL"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << program.LogTail();

    // The control map follows the clicks: the forms close as asked.
    CloseStudyAndBrowser(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> after = SceneShot(program, "end-to-end-imported-replace-3d-after.png");
    ASSERT_TRUE(after);
    EXPECT_GT(apptest::ChangedPixels(*chest, *after, kChestAboveTheDockedForms), 5000)
        << "the new scan is drawn in the chest's place";
    EXPECT_EQ(VolumeRows(program), 1u) << "the new scan is the one volume";
}

// The user moves an appended CT in QuadView, quits, starts again and
// imports the same CT: it lands where the user moved it, not at the
// frame's centre once more.
TEST(ImportedScanEndToEnd, ACtMovedInQuadViewLandsThereWhenImportedAgainAfterARestart) {
    const fs::path folder = fs::current_path() / "imported-scan-moved-input";
    fs::remove_all(folder);
    ASSERT_FALSE(Tool("ct_small_series.py", "'" + folder.string() + "' 24").empty());
    RunningProgram program("imported-scan-moved", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    const auto importTheCt = [&] {
        apptest::StartChest(program);
        if (::testing::Test::HasFatalFailure()) return;
        DiscViewPlusAnswer(program, "Button_0");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(program.WaitFor("Uploaded CT small x24 Sucessfullly")) << program.LogTail();
        CloseStudyAndBrowser(program);
    };
    importTheCt();
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> centred = SceneShot(program, "end-to-end-imported-moved-centred.png");
    ASSERT_TRUE(centred);

    MoveTheScansInQuadView(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> moved = SceneShot(program, "end-to-end-imported-moved-moved.png");
    ASSERT_TRUE(moved);
    const int byTheMove = apptest::ChangedPixels(*centred, *moved, kChestAboveTheDockedForms);
    ASSERT_GT(byTheMove, 2000) << "the moved scan is drawn elsewhere";
    bool ownDocument = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(program.Folder() / "Alignments"))
        ownDocument = ownDocument || entry.path().filename().string().rfind("Scan.", 0) == 0;
    EXPECT_TRUE(ownDocument) << "the scan's own alignment document";
    Quit(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.StartAgain());
    importTheCt();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(program.WaitForWorkerLine("Placed CT small x24 where it was aligned before")) << program.LogTail();
    const std::optional<Picture> again = SceneShot(program, "end-to-end-imported-moved-again.png");
    ASSERT_TRUE(again);
    EXPECT_LT(apptest::ChangedPixels(*moved, *again, kChestAboveTheDockedForms), byTheMove / 10)
        << "drawn where the user moved it";
    EXPECT_GT(apptest::ChangedPixels(*centred, *again, kChestAboveTheDockedForms), byTheMove / 2)
        << "not at the frame's centre once more";
}

TEST(ImportedScanEndToEnd, ReplaceAllImagesWithAColourCaptureTellsImportErrorAndKeepsTheChest) {
    const fs::path folder = fs::current_path() / "imported-scan-rgb-input";
    fs::remove_all(folder);
    ASSERT_FALSE(Tool("ct_small_series.py", "'" + folder.string() + "' rgb").empty());
    RunningProgram program("imported-scan-rgb", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> before = SceneShot(program, "end-to-end-imported-rgb-before.png");
    ASSERT_TRUE(before);

    DiscViewPlusAnswer(program, "Button_1");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.WaitFor("CAPTION = Import Error")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    CloseStudyAndBrowser(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> after = SceneShot(program, "end-to-end-imported-rgb-after.png");
    ASSERT_TRUE(after);
    EXPECT_LT(apptest::ChangedPixels(*before, *after, kChestAboveTheDockedForms), 500)
        << "the chest's scan is still on the screen";
    EXPECT_EQ(VolumeRows(program), 1u) << "the chest's scan stays the one volume";
}

TEST(ImportedScanEndToEnd, TheImageTabPassesOverHostilePicturesAndListsAProgressiveJpeg) {
    const fs::path folder = fs::current_path() / "imported-scan-pictures-input";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The 154-byte BMP that claims 60000 x 60000 pixels.
    std::vector<unsigned char> bmp(154, 0);
    const auto put = [&bmp](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp[at + std::size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 154, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 60000, 4);
    put(22, 60000, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    std::ofstream(folder / "crash.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), 154);
    std::ofstream(folder / "notes.png") << "These are notes, not a picture.\n";
    ASSERT_EQ(Tool("jpeg_pictures.py", "write '" + (folder / "whole.jpg").string() + "' 64 48 baseline && echo ok"), "ok");
    {
        std::ifstream in(folder / "whole.jpg", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(folder / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    fs::remove(folder / "whole.jpg");
    ASSERT_EQ(Tool("jpeg_pictures.py", "write '" + (folder / "progressive.jpg").string() + "' 96 64 progressive && echo ok"),
              "ok");

    RunningProgram program("imported-scan-pictures", {"VELKORA_FILE_DIALOG_ANSWERS=" + folder.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ToggleImage"))
        << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ToggleImage")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ImageSelectionForm.LoadPatients")) << program.LogTail();
    for (const char* refused : {"crash.bmp (60000 x 60000 is larger than the texture limit of ",
                                "notes.png (the file is no picture of a format the loader reads)",
                                "cut.jpg (the file ends before the picture's data does)"})
        EXPECT_TRUE(program.WaitForWorkerLine(refused)) << refused;
    EXPECT_TRUE(program.WaitForWorkerLine("Adding Image File: ")) << "the progressive JPEG is listed";
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    std::vector<std::string> thumbnails;
    for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".Image"))
        if (path.rfind(kBrowser + ".ImageSelectionForm.", 0) == 0) thumbnails.push_back(path);
    EXPECT_EQ(thumbnails.size(), 1u) << program.LogTail();
    EXPECT_TRUE(Shot(program, "end-to-end-imported-pictures.png"));
    // Still running and answering.
    apptest::ReachToolBar(program);
    EXPECT_TRUE(program.Click("Doc.SearchForm.PACSPreviewButton")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kBrowser, false)) << program.LogTail();
}
