// The patient browser as a user meets it in the program itself: after the
// agreement and the default dataset's chest, the tool bar's "Import" opens
// it on its "Disc" tab; "Disc" with a folder of CT slices (the scripted
// folder dialog answers) lists the patient; "View" opens the study with its
// CT tile; the tile's import button and "Append To Images" load the series
// ("Loading Series: ", "From Study: ") and the volume list shows the new
// scan beside the chest's. The "Image" tab then lists a picture folder's thumbnails. A
// second run receives the same slices from storescu: its "PACS" tab lists
// the patient and "Replace All Images" loads the series. Runs on an X server of its own, like the
// other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/document/ReceivedSlice.h"
#include "app/shell/RunningProgram.h"
#include "support/LoopbackPort.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kBrowser = "Doc.PACSPreviewForm";
const std::string kSeriesDescription = "Browser Disc CT";
constexpr int kSide = 64, kSlices = 24;

// A CT series of 64 x 64 x 24 voxels, 4 mm square and 5 mm apart around the
// origin: air with a bright block of bone in the middle, windowed for bone.
fs::path WriteDiscFolder(const fs::path& folder) {
    fs::remove_all(folder);
    for (int instance = 1; instance <= kSlices; ++instance) {
        const documenttest::Slice slice{"DISC-E2E", "90", instance};
        documenttest::WriteSlice(folder / ("slice" + std::to_string(instance) + ".dcm"), slice, [&](DcmDataset& d) {
            std::vector<Uint16> pixels(std::size_t(kSide) * kSide, 0);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    if (std::abs(x - kSide / 2) < 20 && std::abs(y - kSide / 2) < 20 && instance > 3 &&
                        instance <= kSlices - 3)
                        pixels[std::size_t(y) * kSide + std::size_t(x)] = 2024;
            d.putAndInsertUint16(DCM_Rows, kSide);
            d.putAndInsertUint16(DCM_Columns, kSide);
            d.putAndInsertUint16(DCM_BitsStored, 12);
            d.putAndInsertUint16(DCM_HighBit, 11);
            d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
            d.putAndInsertString(DCM_PatientName, "Browser^Disc");
            d.putAndInsertString(DCM_PatientSex, "M");
            d.putAndInsertString(DCM_PatientAge, "050Y");
            d.putAndInsertString(DCM_StudyDate, "20240301");
            d.putAndInsertString(DCM_StudyTime, "101500");
            d.putAndInsertString(DCM_StudyDescription, "Browser disc study");
            d.putAndInsertString(DCM_SeriesNumber, "2");
            d.putAndInsertString(DCM_SeriesDescription, kSeriesDescription.c_str());
            d.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
            const std::string position = "-128\\-128\\" + std::to_string(-60 + 5 * (instance - 1));
            d.putAndInsertString(DCM_ImagePositionPatient, position.c_str());
            d.putAndInsertString(DCM_PixelSpacing, "4\\4");
            d.putAndInsertString(DCM_SliceThickness, "5");
            d.putAndInsertString(DCM_RescaleIntercept, "-1024");
            d.putAndInsertString(DCM_RescaleSlope, "1");
            d.putAndInsertString(DCM_WindowCenter, "400");
            d.putAndInsertString(DCM_WindowWidth, "1500");
        });
    }
    return folder;
}

// Two pictures, 64 x 32 red and 32 x 64 blue, as PNG files.
fs::path WritePictureFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto write = [&](const std::string& name, int width, int height, testsupport::Rgba colour) {
        const std::vector<testsupport::Rgba> pixels(std::size_t(width) * std::size_t(height), colour);
        const std::vector<std::uint8_t> bytes = testsupport::MakePng(width, height, pixels);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("wide.png", 64, 32, {220, 30, 30, 255});
    write("tall.png", 32, 64, {30, 30, 220, 255});
    return folder;
}


std::optional<Picture> Shot(RunningProgram& program, const std::string& name) {
    std::optional<Picture> shot = apptest::TakeScreenshot(program);
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

}  // namespace

TEST(PatientBrowserEndToEnd, DiscListsTheFolderAndTheCTTilesAppendAddsTheSeriesToTheScene) {
    const fs::path disc = WriteDiscFolder(fs::current_path() / "patient-browser-disc");
    const fs::path pictures = WritePictureFolder(fs::current_path() / "patient-browser-pictures");
    RunningProgram program("patient-browser",
                           {std::string("VELKORA_FILE_DIALOG_ANSWERS=") + disc.string() + "\n" + pictures.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    // "Import" opens the browser on its "Disc" tab.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ImportPatientSelectionForm.LoadPatients"))
        << program.LogTail();
    EXPECT_TRUE(program.Rectangle(kBrowser + ".DescriptiveLabel"));
    EXPECT_TRUE(program.Rectangle(kBrowser + ".ToggleArchive"));
    EXPECT_FALSE(program.Rectangle(kBrowser + ".StorePatientSelectionForm")) << "only the shown tab's panel";
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser.png"));

    // "Disc" scans the folder the dialog answers: the patient's row appears.
    ASSERT_TRUE(program.Click(kBrowser + ".ImportPatientSelectionForm.LoadPatients")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, "", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    EXPECT_EQ(view.rfind(kBrowser + ".ImportPatientSelectionForm.", 0), 0u) << view;
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-disc.png"));

    // "View" opens the study with its CT tile.
    ASSERT_TRUE(program.Click(view)) << program.LogTail();
    const std::string import = apptest::WaitForShownPath(program, "", ".ButtonImport");
    ASSERT_FALSE(import.empty()) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-study.png"));

    // The tile's import button and "Append To Images" load the series.
    ASSERT_TRUE(apptest::WaitForSteadyRectangle(program, import)) << program.LogTail();
    ASSERT_TRUE(apptest::ClickUntilShown(program, import, "Doc.PACSPromptForm.Button_0")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.PACSPromptForm.Button_0")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Loading Series: " + documenttest::Root + ".2.90")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("From Study: " + documenttest::StudyUidOf({"DISC-E2E", "90", 1}))) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Uploaded " + kSeriesDescription + " Sucessfullly")) << program.LogTail();

    // The study form and the browser closed, the volume list holds the new
    // scan beside the chest's.
    for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".CloseBox"))
        if (path.rfind("Doc.PACSStudyForm_", 0) == 0) {
            ASSERT_TRUE(program.Click(path)) << program.LogTail();
        }
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.PACSPreviewButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kBrowser, false)) << program.LogTail();
    program.MoveTo(960, 700);
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-imported.png"));
    // The tool bar has just come back over the scene; a click it missed
    // while settling is given once more, as a user clicks again.
    for (int attempt = 0; attempt < 2 && !program.Rectangle("Doc.VolumeForm"); ++attempt) {
        apptest::ReachToolBar(program);
        ASSERT_TRUE(program.Click("Doc.SearchForm.VolumesButton")) << program.LogTail();
        const auto opened = testsupport::DeadlineAfter(std::chrono::seconds(20));
        while (!program.Rectangle("Doc.VolumeForm") && std::chrono::steady_clock::now() < opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(program.Rectangle("Doc.VolumeForm")) << program.LogTail();
    std::vector<std::string> rows;
    const auto listed = testsupport::DeadlineAfter(std::chrono::seconds(30));
    while (rows.size() < 2 && std::chrono::steady_clock::now() < listed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        rows.clear();
        for (const std::string& path :
             testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".ButtonVisible"))
            if (path.rfind("Doc.VolumeForm.", 0) == 0) rows.push_back(path);
    }
    EXPECT_EQ(rows.size(), 2u) << "the chest's scan and the appended series";
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-volumes.png"));
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.VolumesButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.VolumeForm", false)) << program.LogTail();

    // The "Image" tab lists the picture folder's thumbnails.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ToggleImage")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ToggleImage")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ImageSelectionForm.LoadPatients")) << program.LogTail();
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(60));
    std::vector<std::string> thumbnails;
    while (thumbnails.size() < 2 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        thumbnails.clear();
        for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".Image"))
            if (path.rfind(kBrowser + ".ImageSelectionForm.", 0) == 0) thumbnails.push_back(path);
    }
    EXPECT_EQ(thumbnails.size(), 2u) << program.LogTail();
    EXPECT_FALSE(program.Rectangle(kBrowser + ".ImportPatientSelectionForm")) << "the Disc page is hidden";
    EXPECT_TRUE(Shot(program, "end-to-end-patient-browser-image.png"));
}

TEST(PatientBrowserEndToEnd, StorescuToTheProgramListsThePatientOnThePACSTabAndReplaceAllImportsIt) {
    const fs::path disc = WriteDiscFolder(fs::current_path() / "patient-browser-sent");
    const int port = testsupport::FreeLoopbackPort();
    RunningProgram program("patient-browser-pacs", {}, port, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    const std::string send = "timeout 60 storescu -aec " + std::string(apptest::kStorageTitle) + " +sd 127.0.0.1 " +
                             std::to_string(port) + " '" + disc.string() + "' >/dev/null 2>&1 && echo sent";
    ASSERT_EQ(apptest::Run(send), "sent") << program.LogTail();

    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".TogglePACS")) << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".TogglePACS")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kBrowser + ".StorePatientSelectionForm")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, "", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    EXPECT_EQ(view.rfind(kBrowser + ".StorePatientSelectionForm.", 0), 0u) << view;
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-pacs.png"));

    ASSERT_TRUE(program.Click(view)) << program.LogTail();
    const std::string import = apptest::WaitForShownPath(program, "", ".ButtonImport");
    ASSERT_FALSE(import.empty()) << program.LogTail();
    ASSERT_TRUE(apptest::WaitForSteadyRectangle(program, import)) << program.LogTail();
    ASSERT_TRUE(apptest::ClickUntilShown(program, import, "Doc.PACSPromptForm.Button_1")) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.PACSPromptForm.Button_1")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Loading Series: " + documenttest::Root + ".2.90")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("Uploaded " + kSeriesDescription + " Sucessfullly")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    EXPECT_TRUE(Shot(program, "end-to-end-patient-browser-pacs-imported.png"));
}

namespace {

// Opens the browser from the tool bar on its "Archive" tab and waits for a
// patient row there; the row's "View" path, empty when none came.
std::string ArchivedPatientRow(RunningProgram& program) {
    apptest::ReachToolBar(program);
    if (!apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ToggleArchive") || !program.Click(kBrowser + ".ToggleArchive"))
        return {};
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& path :
             testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".ButtonView"))
            if (path.rfind(kBrowser + ".ArchivePatientSelectionForm.", 0) == 0) return path;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

// Whether a file below `folder` holds `text`.
bool SomeFileHolds(const fs::path& folder, const std::string& text) {
    if (!fs::is_directory(folder)) return false;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(PatientBrowserEndToEnd, ArchiveWithAnIDAndADescriptionIsListedOnTheArchiveTabAlsoAfterARestart) {
    const fs::path disc = WriteDiscFolder(fs::current_path() / "patient-browser-archived");
    RunningProgram program("patient-browser-archive", {"VELKORA_FILE_DIALOG_ANSWERS=" + disc.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();

    // "Import" opens the browser on "Disc", which lists the folder's
    // patient; "View" opens the study.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(apptest::ClickUntilShown(program, "Doc.SearchForm.PACSPreviewButton", kBrowser + ".ImportPatientSelectionForm.LoadPatients"))
        << program.LogTail();
    ASSERT_TRUE(program.Click(kBrowser + ".ImportPatientSelectionForm.LoadPatients")) << program.LogTail();
    const std::string view = apptest::WaitForShownPath(program, "", ".ButtonView");
    ASSERT_FALSE(view.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(view)) << program.LogTail();

    // The study's "Archive" asks for an ID and a description, then files it.
    const std::string archive = apptest::WaitForShownPath(program, "", ".ButtonSaveStudy");
    ASSERT_FALSE(archive.empty()) << program.LogTail();
    ASSERT_TRUE(program.Click(archive)) << program.LogTail();
    const std::string dialog = "Doc.ArchiveStudyForm";
    ASSERT_TRUE(program.TypeInto(dialog + ".TextPatientID", "ctrl+a BackSpace a r c h 7")) << program.LogTail();
    ASSERT_TRUE(program.TypeInto(dialog + ".TextPatientDescription", "l u n g space b a s e")) << program.LogTail();
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-archive-dialog.png"));
    ASSERT_TRUE(program.Click(dialog + ".ButtonArchive")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("CAPTION = Study Archived", std::chrono::seconds(120))) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    EXPECT_TRUE(SomeFileHolds(program.Folder() / "Archive", "lung base")) << "the description is filed";
    EXPECT_TRUE(SomeFileHolds(program.Folder() / "Archive", "arch7")) << "the ID is filed";
    for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", ".CloseBox"))
        if (path.rfind("Doc.PACSStudyForm_", 0) == 0) {
            ASSERT_TRUE(program.Click(path)) << program.LogTail();
        }

    // The browser is still open on "Disc": a second click of "Import" closes
    // it, and the tab is reached as after a start.
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click("Doc.SearchForm.PACSPreviewButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kBrowser, false)) << program.LogTail();
    EXPECT_FALSE(ArchivedPatientRow(program).empty()) << program.LogTail();
    ASSERT_TRUE(Shot(program, "end-to-end-patient-browser-archive.png"));

    // Started again, the "Archive" tab lists the patient from the archive's
    // index.
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
    ASSERT_TRUE(program.StartAgain());
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    EXPECT_FALSE(ArchivedPatientRow(program).empty()) << program.LogTail();
    EXPECT_TRUE(Shot(program, "end-to-end-patient-browser-archive-restarted.png"));
}
