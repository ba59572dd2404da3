// The "NiFTi" tab: "MNI 152" offered only when the working folder's
// reference volume reads; a scripted folder scanned on the dialog's thread
// into one collection row, a folder without volumes told, a second scan
// replacing the first with the old directory freed before the scan
// returns, "Clear" replacing even an empty directory, and "Disc" disabled
// (and its handler refusing) while the dialog runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/NiftiSelectionForm.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "import/niftiforms/NiftiCollectionForm.h"
#include "import/niftiforms/NiftiFolders.h"
#include "import/niftiforms/NiftiPatientSummary.h"
#include "import/studies/StudyRowSupport.h"
#include "import/support/DicomFixtures.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/OpenFolderDialog.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using namespace browsertest;
using importtest::ScratchFolder;
using studiestest::WaitFor;

namespace {

// Hosts a NiftiSelectionForm in the fixture's root control and checks what it shows and which
// objects outlive a change. A test puts its files in place, calls MakePanel, then scans either
// through ProcessFolder, which is finished when it returns, or through OnLoadPatients, which needs
// scripted dialogs and a wait. Rows() reads the patient list as it stands, while weak pointers to
// directories, volumes and forms tell when replaced ones are really gone. The message box and the
// file dialogs are shared by the whole process, so the fixture installs or resets them around each
// test.
const fs::path TinyReference = fs::path(VELKORA_PHANTOM_DIR) / "Viewer" / "Scans" / "avg152T1.nii.gz";

class NiftiPanel : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        box = std::make_shared<MessageBoxForm>();
        // The panel reports through this global; the fixture keeps its own pointer so that tests
        // can read the title and message of the same box.
        TheMessageBoxForm = box;
    }
    void TearDown() override {
        // A script can hold a callback that refers to a test's local mutex and flag, so it must
        // not stay installed once that test has returned.
        platform::UseSystemFileDialogs();
        // The panel is null if a test ended before MakePanel. The root holds its children too, so
        // dropping only the member would leave the panel alive in the root.
        if (panel) doc->RemoveChild(panel);
        panel.reset();
        TheMessageBoxForm = nullptr;
        PanelFixture::TearDown();
    }
    // Files that the panel should find in the working folder must be there before this call. The
    // layout pass gives the buttons their places before a test compares or clicks them.
    void MakePanel() {
        panel = NiftiSelectionForm::Create("NiftiSelectionForm", 0, 0, 1000, 700);
        doc->AddChild(panel);
        doc->Relayout();
    }
    // Works on a copy of the list's children and skips those that are not patient rows. The result
    // shares ownership of the rows, so a test that expects something to be freed uses it as a
    // temporary and does not hold it across the clear or second scan.
    std::vector<std::shared_ptr<NiftiPatientSummary>> Rows() const {
        std::vector<std::shared_ptr<NiftiPatientSummary>> rows;
        for (const auto& child : panel->listPatients->CopyChildren())
            if (const auto row = std::dynamic_pointer_cast<NiftiPatientSummary>(child)) rows.push_back(row);
        return rows;
    }

    // The one entry of a "Clear Patients" menu; empty otherwise.
    static std::shared_ptr<MenuItem> MenuItemOf(const std::shared_ptr<Menu>& menu) {
        if (!menu) return nullptr;
        const auto children = menu->items->CopyChildren();
        // A menu with no entry or with several gives null, just as a wrong caption does, so one
        // truth check on the result covers both the count and the text.
        if (children.size() != 1) return nullptr;
        const auto item = std::dynamic_pointer_cast<MenuItem>(children[0]);
        return item && item->GetText() == "Clear Patients" ? item : nullptr;
    }

    std::shared_ptr<MessageBoxForm> box;
    std::shared_ptr<NiftiSelectionForm> panel;
};

struct ReferenceCase {
    const char* name;
    bool referencePresent;
};
// GoogleTest finds this by the argument's type, so it has to stay in the namespace of
// ReferenceCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class NiftiPanelReference : public NiftiPanel, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(NiftiPanelReference, MNI152IsOfferedExactlyWhenTheWorkingFoldersReferenceVolumeReads) {
    if (GetParam().referencePresent) {
        // copy_file does not create missing parent folders, so they are made first. Both steps
        // come before MakePanel, since the panel is expected to have its reference as soon as it
        // is made.
        fs::create_directories(scope.Path() / "Viewer" / "Scans");
        fs::copy_file(TinyReference, scope.Path() / "Viewer" / "Scans" / "avg152T1.nii.gz");
    }
    MakePanel();
    EXPECT_EQ(panel->labelPatients->GetText(), "Please select a NiFTi image to view (loaded from a disk):");
    EXPECT_EQ(panel->loadPatients->GetText(), "Disc");
    EXPECT_EQ(panel->buttonClear->GetText(), "Clear");
    // The file, the button and the button's place among the children must agree: all three present
    // or all three absent. In the absent case HasChild is asked about a null pointer and has to
    // answer false.
    EXPECT_EQ(bool(panel->GetReferenceFile()), GetParam().referencePresent);
    EXPECT_EQ(bool(panel->loadMNI), GetParam().referencePresent);
    EXPECT_EQ(panel->HasChild(panel->loadMNI), GetParam().referencePresent);
    // What follows reads through loadMNI and the reference file, which are both null in the
    // missing case.
    if (!GetParam().referencePresent) return;
    EXPECT_EQ(panel->loadMNI->name, "LoadMNI");
    EXPECT_EQ(panel->loadMNI->GetText(), "MNI 152");
    EXPECT_EQ(panel->loadMNI->GetTooltip(), "Loads the MNI 152 Reference dataset into the Velkora software.");
    // The buttons in a row at the right: "MNI 152", "Disc", "Clear".
    EXPECT_LT(panel->loadMNI->left, panel->loadPatients->left);
    EXPECT_LT(panel->loadPatients->left, panel->buttonClear->left);
    // The reference volume is the phantom's head, read whole.
    const auto image = panel->GetReferenceFile()->GetImage();
    ASSERT_TRUE(image);
    // The largest possible region is the extent of the whole image, not just of a loaded part: 91
    // x 109 x 91, or 902,629 voxels.
    const auto size = image->GetLargestPossibleRegion().GetSize();
    EXPECT_EQ(size[0], 91u);
    EXPECT_EQ(size[1], 109u);
    EXPECT_EQ(size[2], 91u);
    EXPECT_EQ(panel->GetReferenceFile()->GetName(), WorkingDirectory + NiftiSelectionForm::ReferencePath);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, NiftiPanelReference,
                         ::testing::Values(ReferenceCase{"ReferencePresent", true},
                                           ReferenceCase{"ReferenceMissing", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NiftiPanel, DiscScansTheChosenFolderWithItsSubFoldersIntoOneCollectionRow) {
    ScratchFolder scratch("nifti-scan");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    MakePanel();
    // Capture starts before the scan, as the messages checked below are logged while it runs.
    testsupport::LogCapture log;
    platform::UseScriptedFileDialogs({std::string(folder)});
    panel->OnLoadPatients();
    // The chosen path is kept before the completion runs, which the dialog
    // stays open for.
    ASSERT_TRUE(WaitFor([&] {
        return panel->folderDialog->GetChosenPath() == folder && !panel->folderDialog->IsOpen();
    }));
    // Each update sets the button from the dialog's state, so one has to follow the closing before
    // "Disc" can read as enabled.
    doc->Update();
    EXPECT_FALSE(panel->loadPatients->disabled.load());
    EXPECT_TRUE(log.HasMessage("Creating new Directory"));
    EXPECT_TRUE(log.HasMessage("Added Directories"));
    EXPECT_TRUE(panel->progressForm->IsHidden());

    const auto directory = panel->GetDirectory();
    ASSERT_EQ(directory->GetCollectionCount(), 1u);
    const auto collection = directory->GetCollections()[0];
    EXPECT_EQ(collection->GetName(), folder);
    std::vector<String> names;
    for (const auto& file : collection->GetFiles()) names.push_back(file->GetName());
    // Sorted so that the test does not depend on the order in which the folders are walked. The
    // names are relative to the chosen folder and start with a backslash; ramp.nii, two levels
    // down, shows that the scan goes deeper than direct sub-folders.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<String>{"\\head\\ball.nii.gz", "\\small.nii", "\\tail\\deeper\\ramp.nii"}));

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name, "NiftiPatientSummary");
    EXPECT_EQ(rows[0]->collection, collection);
    EXPECT_EQ(rows[0]->buttonView->GetText(), "View");
    EXPECT_EQ(rows[0]->studyCount->GetText(), "3");
    EXPECT_EQ(rows[0]->folder->GetText(), folder);
    EXPECT_TRUE(box->IsHidden()) << "nothing to tell";
}

TEST_F(NiftiPanel, AFolderWithoutVolumesIsToldAndLeavesTheNewDirectoryEmpty) {
    ScratchFolder scratch("nifti-empty");
    const String folder = niftitest::CopyVolumeFolder("empty", scratch.Native("empty"));
    MakePanel();
    // Called directly, without a dialog, so the results can be checked at once with no waiting.
    panel->ProcessFolder(folder);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_EQ(box->GetTitle(), "Nifti Load Error");
    EXPECT_EQ(box->GetMessage(), "Unable to find any suitable NiFTi files to load.");
    EXPECT_EQ(panel->GetDirectory()->GetCollectionCount(), 0u);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(NiftiPanel, ASecondScanReplacesTheFirstAndItsOldDirectoryIsFreedBeforeTheScanReturns) {
    ScratchFolder scratch("nifti-twice");
    const String first = niftitest::CopyVolumeFolder("collection", scratch.Native("first"));
    const String second = niftitest::CopyVolumeFolder("collection", scratch.Native("second"));
    MakePanel();
    panel->ProcessFolder(first);
    // Taken as weak pointers from temporaries, so the test itself keeps neither the directory nor
    // the volume alive.
    std::weak_ptr<NiftiDirectory> oldDirectory = panel->GetDirectory();
    std::weak_ptr<NiftiFile> oldFile = panel->GetDirectory()->GetCollections()[0]->GetFiles()[0];
    ASSERT_EQ(Rows().size(), 1u);
    panel->ProcessFolder(second);
    // There is deliberately no wait or update between the second scan and this check: the old
    // directory must already be gone when ProcessFolder returns.
    EXPECT_TRUE(oldDirectory.expired());
    EXPECT_TRUE(oldFile.expired()) << "the volumes go with the directory";
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->folder->GetText(), second);
    EXPECT_EQ(panel->GetDirectory()->GetCollectionCount(), 1u);
}

TEST_F(NiftiPanel, ClearWithNothingLoadedStillLogsAndReplacesTheDirectory) {
    MakePanel();
    const std::weak_ptr<NiftiDirectory> before = panel->GetDirectory();
    testsupport::LogCapture log;
    panel->DoClearImages();
    EXPECT_TRUE(log.HasMessage("Clearing Loaded Collections"));
    EXPECT_TRUE(before.expired());
    ASSERT_TRUE(panel->GetDirectory());
    // The new directory is followed: a collection added to it gets its row.
    ScratchFolder scratch("nifti-clear-empty");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    panel->GetDirectory()->AddCollection(niftitest::ScannedCollection(folder));
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(NiftiPanel, ClearingTakesTheRowsCollectionFormsOutOfTheRootAndFreesTheirVolumes) {
    ScratchFolder scratch("nifti-clear-forms");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    MakePanel();
    panel->ProcessFolder(folder);
    ASSERT_EQ(Rows().size(), 1u);
    Rows()[0]->OnView();
    // The form's rows, built by the worker's task, run here with the context.
    PostGLTask("Sentinel", [] {});
    // Runs the queued tasks in turn until the sentinel comes up, which marks the end without its
    // own body being run. With two tasks ahead of it, the loop runs two and stops.
    for (NamedTask task = GLTaskQueue().Take(); task.name != "Sentinel"; task = GLTaskQueue().Take()) task.body();
    const std::weak_ptr<NiftiCollectionForm> form = Rows()[0]->GetCollectionForm();
    // Shows that the form really was in the root; otherwise its expiry below would prove nothing.
    // The locked pointer is a temporary and does not prolong the form's life.
    ASSERT_TRUE(doc->HasChild(form.lock()));
    const std::weak_ptr<NiftiFile> file = panel->GetDirectory()->GetCollections()[0]->GetFiles()[0];
    panel->DoClearImages();
    // Work waiting in the render queue is run before the expiry checks, as a pending task could
    // still hold on to the form or its volumes.
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(form.expired()) << "a form left in the root would keep the collection";
    EXPECT_TRUE(file.expired());
}

TEST_F(NiftiPanel, ClearAndTheMenuEmptyTheListOnTheirOwnThreads) {
    ScratchFolder scratch("nifti-clear");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    MakePanel();
    EXPECT_TRUE(MenuItemOf(panel->contextMenu)) << "the tab's menu";
    EXPECT_TRUE(MenuItemOf(panel->listPatients->contextMenu)) << "the list's menu";
    for (const char* how : {"button", "menu"}) {
        SCOPED_TRACE(how);
        // Scanned anew in each pass, because the pass before has emptied the list.
        panel->ProcessFolder(folder);
        ASSERT_EQ(Rows().size(), 1u);
        std::weak_ptr<NiftiDirectory> loaded = panel->GetDirectory();
        if (std::string(how) == "button") {
            const auto [x, y] = studiestest::Middle(doc, panel->buttonClear);
            ClickAt(x, y);
        } else {
            // The list's menu, its one entry run as a click runs it.
            const auto item = MenuItemOf(panel->listPatients->contextMenu);
            ASSERT_TRUE(item && item->action);
            item->action();
        }
        // The clearing may end on another thread after the click or action has returned, so both
        // signs are waited for: the directory freed and the rows gone.
        ASSERT_TRUE(WaitFor([&] { return loaded.expired() && Rows().empty(); }));
    }
}

TEST_F(NiftiPanel, DiscIsDisabledWhileTheDialogRunsAndItsHandlerRefusesMeanwhile) {
    ScratchFolder scratch("nifti-busy");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    MakePanel();
    std::mutex lock;
    std::condition_variable wake;
    bool release = false;
    // Two answers are scripted though one dialog is expected, so a second one, if it opened, would
    // be served and show up in the request count.
    platform::UseScriptedFileDialogs({std::string(folder), std::string(folder)},
                                     [&](const platform::FileDialogRequest&) {
                                         std::unique_lock hold(lock);
                                         // Holds the dialog open until the test lets go. The
                                         // predicate covers spurious wake-ups and a release that
                                         // is set before the wait begins.
                                         wake.wait(hold, [&] { return release; });
                                     });
    panel->OnLoadPatients();
    ASSERT_TRUE(WaitFor([&] { return platform::ScriptedFileDialogRequests().size() == 1; }));
    EXPECT_TRUE(panel->folderDialog->IsOpen());
    EXPECT_TRUE(panel->loadPatients->disabled.load());
    // Enabled by hand, the handler still sees the running dialog; every
    // frame's update disables the button again.
    panel->loadPatients->disabled = false;
    panel->OnLoadPatients();
    doc->Update();
    EXPECT_TRUE(panel->loadPatients->disabled.load());
    {
        // The flag is changed under the mutex that the waiting callback uses, so the change cannot
        // fall between its check and its sleep and be missed.
        std::lock_guard hold(lock);
        release = true;
    }
    wake.notify_all();
    ASSERT_TRUE(WaitFor([&] { return !panel->folderDialog->IsOpen(); }));
    EXPECT_EQ(platform::ScriptedFileDialogRequests().size(), 1u) << "the second click opened nothing";
    doc->Update();
    EXPECT_FALSE(panel->loadPatients->disabled.load());
    // One row, from the one dialog that was let through; the refused click added nothing.
    EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
