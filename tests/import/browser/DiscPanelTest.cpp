// The "Disc" tab: the folder from the scripted folder dialog scanned into a
// new disc tree, one row per patient, dot files and other files skipped,
// rows shown while the scan runs with "Disc" disabled; a second scan and
// "Clear" empty the list and free the old tree; a "Clear" during a scan
// leaves the rest of the folder in the new tree. And the filter; rows
// announced one by one lie where rows made at once are laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/support/DicomFixtures.h"
#include "gui/controls/TreeState.h"
#include "gui/widgets/PictureButtons.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/OpenFolderDialog.h"

namespace fs = std::filesystem;
using namespace browsertest;
using importtest::ScratchFolder;
using studiestest::WaitFor;

namespace {

// Copies every file of a generated folder into `target`.
void CopyFixture(const std::string& fixture, const fs::path& target) {
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(importtest::FixtureRoot() / fixture))
        fs::copy_file(entry.path(), target / entry.path().filename());
}

// The tab's folder: patient FX-001 in two sub-folders, FX-RGB in a third,
// FX-PALETTE only in a dot-file, and a text file.
void WriteDiscFolder(const ScratchFolder& folder) {
    CopyFixture("ct", folder.Native("disc/one"));
    CopyFixture("ct-second", folder.Native("disc/two"));
    CopyFixture("rgb", folder.Native("disc/rgb"));
    const fs::path palette = importtest::FixtureRoot() / "palette";
    fs::copy_file(fs::directory_iterator(palette)->path(), folder.Native("disc/.hidden.dcm"));
    fs::copy_file(importtest::FixtureRoot() / "filing/skipped/not-dicom.txt", folder.Native("disc/notes.txt"));
}

std::vector<std::string> Sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

class DiscPanel : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        panel = ImportPatientSelectionForm::Create("ImportPatientSelectionForm", 0, 0, 1000, 600);
        doc->AddChild(panel);
        doc->Relayout();
    }
    void TearDown() override {
        ImportPatientSelectionForm::SetFilingHook({});
        platform::UseSystemFileDialogs();
        doc->RemoveChild(panel);
        panel.reset();
        PanelFixture::TearDown();
    }
    // "Disc" clicked as the user would, the dialog answering `folder`.
    void ClickDisc(const fs::path& folder) {
        platform::UseScriptedFileDialogs({folder.string()});
        panel->OnLoadClicked();
    }
    bool ScanEnded() {
        return WaitFor([&] { return !panel->folderDialog->IsOpen(); });
    }

    std::shared_ptr<ImportPatientSelectionForm> panel;
};

TEST_F(DiscPanel, OnePatientInTwoSubFoldersGivesOneRowAndHiddenAndOtherFilesAreSkipped) {
    ScratchFolder scratch("disc-scan");
    WriteDiscFolder(scratch);
    ClickDisc(scratch.Native("disc"));
    ASSERT_TRUE(WaitFor([&] { return panel->folderDialog->IsOpen(); }) || RowIds(*panel).size() == 2);
    ASSERT_TRUE(ScanEnded());
    EXPECT_EQ(Sorted(RowIds(*panel)), (std::vector<std::string>{"FX-001", "FX-RGB"}));
    const auto tree = FolderPatientsSlot.Get();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetPatientCount(), 2u);
    EXPECT_EQ(panel->GetPatients().size(), 2u);
    const auto request = platform::ScriptedFileDialogRequests();
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].kind, platform::FileDialogKind::Folder);
}

TEST_F(DiscPanel, RowsAppearWhileTheScanRunsAndDiscStaysDisabledUntilItEnds) {
    ScratchFolder scratch("disc-live");
    WriteDiscFolder(scratch);
    // The walk waits before each file once a row is shown, until released.
    std::mutex lock;
    std::condition_variable wake;
    bool release = false;
    ImportPatientSelectionForm::SetFilingHook([&] {
        if (panel->GetPatients().empty()) return;
        std::unique_lock hold(lock);
        wake.wait(hold, [&] { return release; });
    });
    ClickDisc(scratch.Native("disc"));
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel).size() == 1; }));
    // The scan is still running: the dialog is busy and "Disc" disabled by
    // every frame's update.
    EXPECT_TRUE(panel->folderDialog->IsOpen());
    panel->loadPatients->disabled = false;
    doc->Update();
    EXPECT_TRUE(panel->loadPatients->disabled.load());
    {
        std::lock_guard hold(lock);
        release = true;
    }
    wake.notify_all();
    ASSERT_TRUE(ScanEnded());
    doc->Update();
    EXPECT_FALSE(panel->loadPatients->disabled.load());
    EXPECT_EQ(RowIds(*panel).size(), 2u);
}

TEST_F(DiscPanel, ASecondScanEmptiesTheListFirstAndFreesTheOldTree) {
    ScratchFolder scratch("disc-twice");
    WriteDiscFolder(scratch);
    CopyFixture("palette", scratch.Native("other"));
    ClickDisc(scratch.Native("disc"));
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel).size() == 2; }));
    ASSERT_TRUE(ScanEnded());
    std::weak_ptr<DicomDirectory> first = FolderPatientsSlot.Get();
    ClickDisc(scratch.Native("other"));
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel) == std::vector<std::string>{"FX-PALETTE"}; }));
    ASSERT_TRUE(ScanEnded());
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(panel->GetPatients().size(), 1u);
}

TEST_F(DiscPanel, ClearDuringAScanEmptiesTheListAndTheRestLandsInTheNewTree) {
    ScratchFolder scratch("disc-clear");
    WriteDiscFolder(scratch);
    std::mutex lock;
    std::condition_variable wake;
    bool release = false;
    std::atomic<bool> waiting{false};
    ImportPatientSelectionForm::SetFilingHook([&] {
        if (panel->GetPatients().empty()) return;
        std::unique_lock hold(lock);
        if (release) return;
        waiting = true;
        wake.wait(hold, [&] { return release; });
    });
    ClickDisc(scratch.Native("disc"));
    ASSERT_TRUE(WaitFor([&] { return waiting.load(); }));
    const std::weak_ptr<DicomDirectory> scanned = FolderPatientsSlot.Get();
    // The scan's rows are placed beside it: the first one shows soon.
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel).size() == 1; }));
    panel->DoClearPatients();
    EXPECT_TRUE(RowIds(*panel).empty());
    const DicomDirectory::Pointer cleared = FolderPatientsSlot.Get();
    ASSERT_TRUE(cleared);
    EXPECT_NE(cleared, scanned.lock());
    EXPECT_EQ(cleared->GetPatientCount(), 0u);
    {
        std::lock_guard hold(lock);
        release = true;
    }
    wake.notify_all();
    ASSERT_TRUE(ScanEnded());
    // The rest of the folder: the other patient, and the first one again
    // when its later files come after the clear.
    std::vector<std::string> ids;
    for (const auto& patient : cleared->GetPatients()) ids.push_back(patient->GetTag(DicomTags::PatientID));
    EXPECT_FALSE(ids.empty());
    EXPECT_EQ(Sorted(RowIds(*panel)), Sorted(ids));
    EXPECT_TRUE(scanned.expired());
}

TEST_F(DiscPanel, APatientAnnouncedDuringAFrameIsListedAtOnceAndItsRowPlacedWhenTheFrameEnds) {
    const auto tree = FolderPatientsSlot.Get();
    std::promise<void> frameHeld, frameOver;
    std::thread mainLoop([&] {
        std::lock_guard frame(DrawLock);
        frameHeld.set_value();
        frameOver.get_future().wait();
    });
    frameHeld.get_future().wait();
    auto announced = std::async(std::launch::async, [&] { tree->AddPatient(studiestest::MakePatient("P1", "One")); });
    const bool returned = announced.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    EXPECT_EQ(panel->GetPatients().size(), 1u);
    EXPECT_TRUE(RowIds(*panel).empty());
    frameOver.set_value();
    mainLoop.join();
    EXPECT_TRUE(WaitFor([&] { return RowIds(*panel) == std::vector<std::string>{"P1"}; }));
}

TEST_F(DiscPanel, AFrameBeingDrawnDoesNotHoldUpTheScanAndItsRowsAreInTheListWhenItEnds) {
    ScratchFolder scratch("disc-frame");
    WriteDiscFolder(scratch);
    std::mutex lock;
    std::condition_variable wake;
    bool release = false;
    std::atomic<bool> started{false};
    ImportPatientSelectionForm::SetFilingHook([&] {
        started = true;
        std::unique_lock hold(lock);
        wake.wait(hold, [&] { return release; });
    });
    ClickDisc(scratch.Native("disc"));
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    // A frame of the main loop, drawn for as long as this block holds it.
    std::unique_lock frame(DrawLock);
    {
        std::lock_guard hold(lock);
        release = true;
    }
    wake.notify_all();
    // Every patient is filed while the frame lasts; their rows wait for it.
    EXPECT_TRUE(WaitFor([&] { return panel->GetPatients().size() == 2; }));
    EXPECT_TRUE(RowIds(*panel).empty());
    EXPECT_TRUE(panel->folderDialog->IsOpen());
    frame.unlock();
    ASSERT_TRUE(ScanEnded());
    EXPECT_EQ(Sorted(RowIds(*panel)), (std::vector<std::string>{"FX-001", "FX-RGB"}));
}

TEST_F(DiscPanel, ClearFreesTheOldTreeWhenItsThreadEndsAndFollowsTheNewTree) {
    const auto old = FolderPatientsSlot.Get();
    old->AddPatient(studiestest::MakePatient("P1", "One"));
    ASSERT_EQ(RowIds(*panel), std::vector<std::string>{"P1"});
    std::weak_ptr<DicomDirectory> weak = old;
    const DicomDirectory* oldAddress = old.get();
    // Only the slot holds the tree from here.
    const_cast<DicomDirectory::Pointer&>(old).reset();
    panel->DoClearPatients();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(RowIds(*panel).empty());
    const auto fresh = FolderPatientsSlot.Get();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), oldAddress);
    fresh->AddPatient(studiestest::MakePatient("P2", "Two"));
    EXPECT_EQ(RowIds(*panel), std::vector<std::string>{"P2"});
}

TEST_F(DiscPanel, TheFilterMatchesNameOrIdIgnoringCaseFromTwoCharactersAndKeepsThePatients) {
    const auto tree = FolderPatientsSlot.Get();
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
             {"AB-1", "Smith^Ann"}, {"X-2", "Abbot^Ben"}, {"Y-3", "Cole^Dan"}})
        tree->AddPatient(studiestest::MakePatient(id, name));
    struct Case {
        std::string text;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {{"a", {"AB-1", "X-2", "Y-3"}},
                                     {"", {"AB-1", "X-2", "Y-3"}},
                                     {"aB", {"AB-1", "X-2"}},
                                     {"COLE", {"Y-3"}},
                                     {"zz", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("filter \"" + c.text + "\"");
        panel->SetFilter(c.text);
        EXPECT_EQ(RowIds(*panel), c.ids);
        EXPECT_EQ(panel->GetPatients().size(), 3u);
    }
    // Announced while filtered: listed whatever the filter says, until the
    // filter changes again.
    panel->SetFilter("zz");
    tree->AddPatient(studiestest::MakePatient("Q-4", "Quinn^Eve"));
    EXPECT_EQ(RowIds(*panel), std::vector<std::string>{"Q-4"});
    panel->SetFilter("zzz");
    EXPECT_TRUE(RowIds(*panel).empty());
    EXPECT_EQ(panel->GetFilter(), "zzz");
}

// Each row's Patient ID and place within the list: top, left, width, height.
std::vector<std::pair<std::string, std::vector<int>>> RowPlaces(const PatientSelectionForm& panel) {
    std::vector<std::pair<std::string, std::vector<int>>> places;
    for (const auto& child : panel.patientList->CopyChildren())
        if (const auto row = std::dynamic_pointer_cast<PatientSummary>(child))
            places.push_back({row->patientId->GetText(),
                              {row->top.load(), row->left.load(), row->width.load(), row->height.load()}});
    return places;
}

TEST_F(DiscPanel, RowsAnnouncedOneByOneLieWhereRowsMadeAtOnceAreLaidOut) {
    const auto tree = FolderPatientsSlot.Get();
    // IDs out of order and a study count that changes after its row was
    // laid out: disc rows keep arrival order, whatever their IDs.
    const std::vector<std::string> ids = {"P-07", "P-02", "P-11", "P-01", "P-09", "P-03",
                                          "P-12", "P-05", "P-04", "P-10", "P-06", "P-08"};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto patient = studiestest::MakePatient(ids[i], "Name^" + ids[i]);
        tree->AddPatient(patient);
        if (i == 4) studiestest::AddStudyTo(patient, "1.2.3");
    }
    const auto announced = RowPlaces(*panel);
    ASSERT_EQ(announced.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(announced[i].first, ids[i]);
    for (std::size_t i = 1; i < announced.size(); ++i)
        EXPECT_EQ(announced[i].second[0], announced[i - 1].second[0] + announced[i - 1].second[3]);
    // An empty filter makes every row anew and lays the list out once.
    panel->SetFilter("");
    EXPECT_EQ(RowPlaces(*panel), announced);
}

}  // namespace

namespace {

TEST_F(DiscPanel, AScanAFilterChangeAndAClearAtOnceLeaveOneRowPerPatientOfTheCurrentTree) {
    ScratchFolder scratch("disc-together");
    WriteDiscFolder(scratch);
    ClickDisc(scratch.Native("disc"));
    std::thread filtering([&] {
        for (const char* text : {"fx", "a", "rgb", ""}) panel->SetFilter(text);
    });
    std::thread clearing([&] { panel->DoClearPatients(); });
    filtering.join();
    clearing.join();
    ASSERT_TRUE(ScanEnded());
    panel->SetFilter("");
    const auto tree = FolderPatientsSlot.Get();
    ASSERT_TRUE(tree);
    // Whatever the interleaving, the list shows the patients announced since
    // the last clear, each once, and those are the current tree's.
    std::vector<std::string> ids;
    for (const auto& patient : panel->GetPatients()) ids.push_back(patient->GetTag(DicomTags::PatientID));
    EXPECT_EQ(Sorted(RowIds(*panel)), Sorted(ids));
    std::vector<std::string> treeIds;
    for (const auto& patient : tree->GetPatients()) treeIds.push_back(patient->GetTag(DicomTags::PatientID));
    EXPECT_EQ(Sorted(ids), Sorted(treeIds));
}

}  // namespace
