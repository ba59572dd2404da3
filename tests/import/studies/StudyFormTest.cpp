// The study form around the list: its title, size and frame, the one shared
// archival dialog, the close box through the mouse input thread (hidden,
// list emptied on its task, out of the root), its tasks holding the form,
// and closing the recent form while its list is being built.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "import/studies/ArchiveTreeFixture.h"
#include "gui/widgets/PictureButtons.h"
#include "import/archive/ArchiveStudyForm.h"
#include "import/seriesimport/RecentImports.h"
#include "import/studies/PACSStudyForm.h"
#include "import/studies/StudySummary.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/studies/VisibleStudiesForm.h"

using namespace studiestest;

namespace {

class StudyForm : public ArchiveTreeFixture {
protected:
    void SetUp() override {
        ArchiveTreeFixture::SetUp();
        patient = MakePatient("ID7", "Doe^Jane");
        AddSeriesTo(AddStudyTo(patient, "1.1"), "RTSTRUCT", 1);
        AddSeriesTo(AddStudyTo(patient, "1.2"), "RTDOSE", 1);
    }
    static std::size_t ListSize(const PACSStudyForm& form) {
        return form.visibleStudies->listVisibleStudies->CopyChildren().size();
    }

    ImportDicomPatient::Pointer patient;
};

TEST_F(StudyForm, IsTitledImportUntilItsFirstFrameThenShowsTheRecordCounts) {
    const auto form = PACSStudyForm::Create("PACSStudyForm_0", 20, 30, 1020, 600);
    EXPECT_EQ(form->GetText(), "Import");
    EXPECT_TRUE(form->IsHidden());
    form->Update();
    EXPECT_EQ(form->GetText(), "Import") << "a hidden form is not updated";
    form->Show(false);
    form->Update();
    const DicomRecordCounts counts = GetDicomRecordCounts();
    EXPECT_EQ(form->GetText(), "Patients: " + std::to_string(counts.patients) + ", Studies: " +
                                   std::to_string(counts.studies) + ", Series: " + std::to_string(counts.series) +
                                   ", Images: " + std::to_string(counts.images));
    EXPECT_EQ(form->GetText(), DicomRecordCountsTitle());
}

TEST_F(StudyForm, HoldsItsListAtItsSizeResizesAtEveryEdgeAndAddsTheOneArchivalDialog) {
    const auto first = PACSStudyForm::Create("PACSStudyForm_0", 20, 30, 1020, 600);
    EXPECT_EQ(first->visibleStudies->name, "VisibleStudiesForm");
    EXPECT_GE(first->visibleStudies->width.load(), PACSStudyForm::ListWidth);
    EXPECT_GE(first->visibleStudies->height.load(), PACSStudyForm::ListHeight);
    EXPECT_TRUE(first->HasChild(first->visibleStudies));
    EXPECT_TRUE(first->visibleStudies->HasChild(first->visibleStudies->labelPatientInfo));
    EXPECT_TRUE(first->resizableLeft && first->resizableRight && first->resizableTop && first->resizableBottom);
    ASSERT_TRUE(first->closeBox);

    const std::shared_ptr<ArchiveStudyForm> dialog = ArchiveStudyFormSlot.Get();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->name, "ArchiveStudyForm");
    EXPECT_TRUE(doc->HasChild(dialog));
    EXPECT_TRUE(dialog->IsHidden());
    // Taken out of the root, the next form adds the same dialog again.
    doc->RemoveChild(dialog);
    const auto second = PACSStudyForm::Create("PACSStudyForm_1", 20, 30, 1020, 600);
    EXPECT_EQ(ArchiveStudyFormSlot.Get(), dialog);
    EXPECT_TRUE(doc->HasChild(dialog));
    std::size_t dialogs = 0;
    for (const Control::ControlPtr& child : doc->CopyChildren()) dialogs += child == dialog;
    EXPECT_EQ(dialogs, 1u);
}

TEST_F(StudyForm, ViewPatientListsOnItsTaskAndAnEmptyPatientHides) {
    const auto form = PACSStudyForm::Create("PACSStudyForm_0", 20, 30, 1020, 600);
    doc->AddChild(form);
    form->ViewPatient(patient);
    EXPECT_FALSE(form->IsHidden());
    ASSERT_TRUE(WaitFor([&] { return ListSize(*form) == 6; }));
    EXPECT_EQ(form->visibleStudies->GetPatient(), patient);
    form->ViewPatient(nullptr);
    EXPECT_TRUE(form->IsHidden());
    ASSERT_TRUE(WaitFor([&] { return ListSize(*form) == 0; }));
}

TEST_F(StudyForm, TheCloseBoxHidesTheFormEmptiesItsListAndTakesItOutOfTheRoot) {
    const auto form = PACSStudyForm::Create("PACSStudyForm_0", 20, 30, 600, 500);
    doc->AddChild(form);
    form->ViewPatient(patient);
    ASSERT_TRUE(WaitFor([&] { return ListSize(*form) == 6; }));
    form->Update();  // places the close box
    const auto box = form->closeBox;
    ClickAt(form->left + box->left + box->width / 2, form->top + box->top + box->height / 2);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(doc->HasChild(form));
    // The task empties the list, then forgets the patient: both are waited
    // for, since the list can be seen empty in between.
    ASSERT_TRUE(WaitFor([&] { return ListSize(*form) == 0 && !form->visibleStudies->GetPatient(); }))
        << "emptied on its task";
}

TEST_F(StudyForm, AFormReleasedWhileItsTaskWaitsLivesUntilTheTaskIsDone) {
    std::weak_ptr<PACSStudyForm> weak;
    {
        const auto form = PACSStudyForm::Create("PACSStudyForm_0", 20, 30, 600, 500);
        weak = form;
        form->ViewPatient(patient);
        form->ViewRecent();
    }
    // Sanitizer builds check that the tasks touched no freed form.
    EXPECT_TRUE(WaitFor([&] { return weak.expired(); }));
}

// Closing a form (its patient emptied) while another task lists into it:
// both take DrawLock before the form's lock, so neither waits for the
// other forever. Run in a child process that an alarm ends, so a deadlock
// fails the test instead of hanging the suite.
TEST_F(StudyForm, ClosingTheFormWhileItsListIsBuiltFinishes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<String> keys;
    const auto archived = MakePatient("ANON1", "Anon");
    archive->AddPatient(archived);
    for (int i = 0; i < 12; ++i) keys.push_back(AddSeriesTo(AddStudyTo(archived, "3." + std::to_string(i)), "RTSTRUCT", 1)->GetSeriesKey());
    for (const String& key : keys) RecentImports::Add(key);
    EXPECT_EXIT(
        {
            alarm(60);
            const auto form = std::make_shared<VisibleStudiesForm>("VisibleStudiesForm", 0, 0, 768, 400);
            std::thread recent([&] {
                for (int i = 0; i < 40; ++i) form->ShowRecent();
            });
            std::thread closing([&] {
                for (int i = 0; i < 400; ++i) {
                    form->SetPatient(patient);
                    form->SetPatient(nullptr);
                }
            });
            recent.join();
            closing.join();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
