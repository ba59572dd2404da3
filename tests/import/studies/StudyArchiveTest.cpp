// "Archive" of a study row: the shared dialog opened with the study's
// Patient ID through the mouse input thread, the archive written on the
// task's own thread into the archive folder and read into the archive tree,
// the failure told when a source file has gone, and a row removed while the
// dialog is open, which archives nothing. The task's own steps and log
// lines are checked where the test runs them itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "gl/window/RemoteSession.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextBox.h"
#include "import/archive/ArchiveStudyForm.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudySummary.h"
#include "import/tree/PatientTrees.h"
#include "support/LogCapture.h"

using namespace seriesimporttest;
using namespace studiestest;

namespace fs = std::filesystem;

namespace {

constexpr const char* Archived = "The study has been archived for viewing next time the program runs.";
constexpr const char* NotArchived =
    "The study has failed to be archived.  Possibly the study hasn't finished loading or some of the files are "
    "corrupt.";

// Counts its showings, from any thread, and lets the test wait for the
// first. (The box holds its own lock while it shows itself, so its texts
// are read afterwards, by the waiting thread.)
class WaitingMessageBox : public MessageBoxForm {
public:
    void BringToFront() override {
        {
            std::lock_guard hold(lock);
            ++shown;
        }
        changed.notify_all();
        MessageBoxForm::BringToFront();
    }
    // The caption and message once it has been shown, waiting up to 20 s.
    std::pair<std::string, std::string> WaitForFirst() {
        {
            std::unique_lock hold(lock);
            if (!changed.wait_for(hold, std::chrono::seconds(20), [this] { return shown > 0; })) return {};
        }
        return {GetTitle(), GetMessage()};
    }
    std::size_t Count() {
        std::lock_guard hold(lock);
        return shown;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::size_t shown = 0;
};

class StudyArchive : public SeriesImportFixture {
protected:
    void SetUp() override {
        SeriesImportFixture::SetUp();
        waiting = std::make_shared<WaitingMessageBox>();
        TheMessageBoxForm = waiting;
        form = ArchiveStudyForm::Create("ArchiveStudyForm", 0, 0, 512, 50);
        doc->AddChild(form);
        ArchiveStudyFormSlot.Set(form);
        archiveTree = std::make_shared<DicomDirectory>();
        ArchivePatientsSlot.Set(archiveTree);
    }
    void TearDown() override {
        // Waits for the task to let go of its progress form.
        for (int i = 0; i < 2000 && FindChild(doc, "ArchiveProgressBarForm"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ArchivePatientsSlot.Set(nullptr);
        ArchiveStudyFormSlot.Set(nullptr);
        SeriesImportFixture::TearDown();
    }
    void ShowRow(const FiledStudy& filed) {
        summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, filed.study);
        doc->AddChild(summary);
        summary->SetBounds(400, 10, 980, 0);
    }
    void ClickArchive() {
        const auto [x, y] = Middle(doc, summary->buttonSaveStudy);
        ClickAt(x, y);
    }
    static void Type(TextBox& box, const std::string& text) {
        box.SetText(String());
        for (const char key : text) box.OnKey(static_cast<unsigned char>(key));
    }
    // Fills the dialog and clicks its "Archive" through the input thread.
    void ArchiveAs(const std::string& id, const std::string& description) {
        Type(*form->textPatientId, id);
        Type(*form->textPatientDescription, description);
        const auto [x, y] = Middle(doc, form->buttonArchive);
        ClickAt(x, y);
    }
    fs::path ArchiveFolder() const { return scope.Path() / "Archive"; }
    // The index documents in the archive folder.
    std::vector<fs::path> Indexes() const {
        std::vector<fs::path> found;
        if (!fs::exists(ArchiveFolder())) return found;
        for (const fs::directory_entry& entry : fs::directory_iterator(ArchiveFolder()))
            if (entry.path().extension() == ".xml") found.push_back(entry.path());
        return found;
    }

    std::shared_ptr<WaitingMessageBox> waiting;
    std::shared_ptr<ArchiveStudyForm> form;
    DicomDirectory::Pointer archiveTree;
    std::shared_ptr<StudySummary> summary;
};

TEST_F(StudyArchive, TheDialogOpensWithAnEmptyIdAndArchivingListsTheStudyInTheArchiveTree) {
    const FiledStudy filed = FileStudy({"ct", "ct-second"});
    ShowRow(filed);
    ASSERT_TRUE(form->hidden.load());
    ClickArchive();
    ASSERT_FALSE(form->hidden.load()) << "the click opens the dialog";
    EXPECT_EQ(form->textPatientId->GetText(), "") << "the patient's real ID is never proposed";

    ArchiveAs("ANON1", "Left Occipital GBM");
    const auto [caption, message] = waiting->WaitForFirst();
    EXPECT_EQ(caption, "Study Archived");
    EXPECT_EQ(message, Archived);
    const std::vector<fs::path> indexes = Indexes();
    ASSERT_EQ(indexes.size(), 1u);
    std::vector<fs::path> studyFolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(ArchiveFolder() / indexes[0].stem()))
        studyFolders.push_back(entry.path());
    ASSERT_EQ(studyFolders.size(), 1u);
    const std::string uid = studyFolders[0].filename().string();
    EXPECT_EQ(uid.rfind("2.25.", 0), 0u) << "named after the study's new UID: " << uid;
    EXPECT_NE(uid, filed.study->GetTag(DicomTags::StudyInstanceUID));
    EXPECT_TRUE(fs::exists(ArchiveFolder() / indexes[0].stem() / uid / "2" / "4.dcm"))
        << "the images below the index's key and the study's new UID, the second series' last one too";

    // The tree is read right after the box is shown.
    for (int i = 0; i < 2000 && archiveTree->GetPatients().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto patients = archiveTree->GetPatients();
    ASSERT_EQ(patients.size(), 1u);
    EXPECT_EQ(patients[0]->GetTag(DicomTags::PatientID), "ANON1");
    ASSERT_EQ(patients[0]->GetStudyCount(), 1u);
    EXPECT_EQ(patients[0]->GetStudies()[0]->GetSeriesCount(), 2u);
}

TEST_F(StudyArchive, ASourceFileDeletedBeforeArchivingFailsAndWritesNoIndex) {
    const fs::path copy = scope.Path() / "source";
    fs::create_directories(copy);
    fs::copy(importtest::FixtureRoot() / "ct", copy / "ct");
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(copy / "ct")) files.push_back(String(entry.path().string()));
    std::sort(files.begin(), files.end());
    FiledStudy filed;
    filed.directory = importtest::FiledDirectory(files);
    filed.study = filed.directory->GetPatients()[0]->GetStudies()[0];
    // The last slice: its pixel data were left on disk at filing (the
    // middle one's are read to classify the series).
    ASSERT_TRUE(fs::remove(files.back().c_str()));

    ShowRow(filed);
    ClickArchive();
    ArchiveAs("ANON1", "Left Occipital GBM");
    const auto [caption, message] = waiting->WaitForFirst();
    EXPECT_EQ(caption, "Study Archival Failed");
    EXPECT_EQ(message, NotArchived);
    EXPECT_TRUE(Indexes().empty());
    EXPECT_TRUE(archiveTree->GetPatients().empty());
}

TEST_F(StudyArchive, ARowRemovedWhileTheDialogIsOpenArchivesNothing) {
    const FiledStudy filed = FileStudy({"ct"});
    ShowRow(filed);
    ClickArchive();
    ASSERT_FALSE(form->hidden.load());
    doc->RemoveChild(summary);
    summary.reset();
    ArchiveAs("ANON1", "Left Occipital GBM");
    EXPECT_TRUE(form->hidden.load()) << "the dialog closes as ever";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(waiting->Count(), 0u);
    EXPECT_FALSE(fs::exists(ArchiveFolder()));
    EXPECT_EQ(filed.study->GetSeries()[0]->GetImages()[0]->GetTagString(DicomTags::PatientID), "FX-001")
        << "not anonymised";
}

TEST_F(StudyArchive, TheTaskAnonymisesWritesAndTellsBehindItsProgressForm) {
    const FiledStudy filed = FileStudy({"ct"});
    summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, filed.study);
    testsupport::LogCapture log;
    StudySummary::RunArchive(summary, "ANON1", "Left Occipital GBM");
    std::vector<std::string> steps;
    for (const std::string& message : log.Messages())
        if (message == "Anonymizing Study..." || message == "Saving Archive to File..." || message == "Done!" ||
            message.rfind("CAPTION = ", 0) == 0)
            steps.push_back(message);
    EXPECT_EQ(steps, (std::vector<std::string>{"Anonymizing Study...", "Saving Archive to File...",
                                               "CAPTION = Study Archived", "Done!"}));
    EXPECT_EQ(filed.study->GetSeries()[0]->GetImages()[0]->GetTagString(DicomTags::PatientID), "ANON1");
    EXPECT_EQ(Indexes().size(), 1u);
    EXPECT_FALSE(FindChild(doc, "ArchiveProgressBarForm")) << "detached at the end";
    EXPECT_EQ(archiveTree->GetPatients().size(), 1u);
}

TEST_F(StudyArchive, InARemoteSessionOrWithoutTheDialogArchiveOpensNothing) {
    const FiledStudy filed = FileStudy({"ct"});
    summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, filed.study);
    ArchiveStudyFormSlot.Set(nullptr);
    summary->OnArchive();
    SetEmulateThinClient(true);
    ArchiveStudyFormSlot.Set(form);
    summary->OnArchive();
    SetEmulateThinClient(false);
    EXPECT_TRUE(form->hidden.load());
}

}  // namespace
