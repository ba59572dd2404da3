// The NIfTI collection forms: "View" makes a row's form once, numbered and
// staggered by the process-wide count from the browser's corner (every
// tenth back at offset 0), and builds its rows in the OpenGL-worker task
// (the test takes the worker's tasks and runs them with its context); a
// second "View" shows the same rows; the close box empties and hides the
// form; a file added to a shown collection gets its preview at once, and
// the summary's count follows at the next update.
#include <gtest/gtest.h>

#include <itkImage.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/nifti/VolumeFileReaders.h"
#include "import/niftiforms/NiftiCollectionForm.h"
#include "import/niftiforms/NiftiFilesPreview.h"
#include "import/niftiforms/NiftiFolders.h"
#include "import/niftiforms/NiftiPatientSummary.h"
#include "import/niftiforms/NiftiStudyInfo.h"
#include "import/niftiforms/NiftiStudySummary.h"
#include "import/niftiforms/NiftiVisibleCollectionsForm.h"
#include "import/preview/WindowedVolumeView.h"
#include "import/studies/StudyRowSupport.h"
#include "import/support/DicomFixtures.h"

using namespace browsertest;
using importtest::ScratchFolder;

namespace {

class NiftiCollectionForms : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
        collection = niftitest::ScannedCollection(folder);
        ASSERT_EQ(collection->GetFileCount(), 3u);
    }
    void TearDown() override {
        RunWorker();
        PanelFixture::TearDown();
    }

    // Runs what the OpenGL worker's queue holds, in order, on this thread;
    // the names of the tasks run.
    static std::vector<std::string> RunWorker() {
        std::vector<std::string> names;
        PostGLTask("Sentinel", [] {});
        for (;;) {
            NamedTask task = GLTaskQueue().Take();
            if (task.name == "Sentinel") return names;
            names.push_back(task.name);
            task.body();
        }
    }
    // The rows of the form's list.
    static std::vector<Control::ControlPtr> Rows(const NiftiCollectionForm& form) {
        return form.visibleCollections->listVisibleStudies->CopyChildren();
    }
    static std::shared_ptr<NiftiStudyInfo> PreviewRow(const NiftiCollectionForm& form) {
        for (const auto& row : Rows(form))
            if (const auto info = std::dynamic_pointer_cast<NiftiStudyInfo>(row)) return info;
        return nullptr;
    }
    static std::vector<std::shared_ptr<NiftiFilesPreview>> Previews(const NiftiStudyInfo& info) {
        std::vector<std::shared_ptr<NiftiFilesPreview>> previews;
        for (const auto& child : info.CopyChildren())
            if (const auto preview = std::dynamic_pointer_cast<NiftiFilesPreview>(child)) previews.push_back(preview);
        return previews;
    }

    ScratchFolder scratch{"nifti-forms"};
    String folder;
    NiftiCollection::Pointer collection;
};

TEST_F(NiftiCollectionForms, EachFormIsNumberedAndStaggeredFromTheBrowserEveryTenthBackAtOffsetZero) {
    const std::int32_t first = NiftiPatientSummary::PeekCollectionFormNumber();
    std::vector<std::shared_ptr<NiftiPatientSummary>> rows;
    for (int made = 0; made < 11; ++made) {
        rows.push_back(NiftiPatientSummary::Create("NiftiPatientSummary", collection));
        rows.back()->OnView();
    }
    RunWorker();
    for (int index = 0; index < 11; ++index) {
        SCOPED_TRACE(index);
        const std::int32_t number = first + index;
        const auto form = rows[std::size_t(index)]->GetCollectionForm();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->name, "NiftiCollectionForm" + std::to_string(number));
        const int offset = (20 * number) % 200;
        EXPECT_EQ(form->top, BrowserTop + offset);
        EXPECT_EQ(form->left, BrowserLeft + offset + 25);
        // Less 50, then rounded up to a multiple of 4 as every form's width.
        EXPECT_EQ(form->width, (BrowserWidth - 50 + 3) / 4 * 4);
        EXPECT_EQ(form->height, BrowserHeight / 2);
        EXPECT_TRUE(doc->HasChild(form));
        EXPECT_FALSE(form->IsHidden());
        EXPECT_EQ(form->GetText(), "Import");
    }
    // Third 40 right of and 40 below the first, eleventh where the first is
    // (for a first form at an offset below 160, which the count gives when
    // this is the process's first).
    const auto at = [&](int index) { return rows[std::size_t(index)]->GetCollectionForm(); };
    if ((first * 20) % 200 < 160) {
        EXPECT_EQ(at(2)->left - at(0)->left, 40);
        EXPECT_EQ(at(2)->top - at(0)->top, 40);
    }
    EXPECT_EQ(at(10)->left, at(0)->left);
    EXPECT_EQ(at(10)->top, at(0)->top);
    if (first == 0) {
        EXPECT_EQ(at(2)->name, "NiftiCollectionForm2");
    }
    for (const auto& row : rows) doc->RemoveChild(row->GetCollectionForm());
}

TEST_F(NiftiCollectionForms, ViewBuildsTheRowsOnTheWorkerAndASecondViewShowsTheSameOnes) {
    const auto row = NiftiPatientSummary::Create("NiftiPatientSummary", collection);
    row->OnView();
    const auto form = row->GetCollectionForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(Rows(*form).empty()) << "built in the worker's task";
    EXPECT_EQ(RunWorker(), std::vector<std::string>{"NiftiCollectionForm::ViewCollection"});
    const auto rows = Rows(*form);
    ASSERT_EQ(rows.size(), 3u);
    const auto summary = std::dynamic_pointer_cast<NiftiStudySummary>(rows[0]);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, "NiftiStudySummary");
    EXPECT_EQ(summary->fileCount->GetText(), "3");
    EXPECT_EQ(summary->labelFolder->GetText(), folder);
    EXPECT_EQ(summary->buttonImportAll->GetText(), "Import All");
    const auto info = std::dynamic_pointer_cast<NiftiStudyInfo>(rows[1]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "NiftiStudyInfo");
    EXPECT_EQ(info->GetCollection(), collection);
    const auto previews = Previews(*info);
    ASSERT_EQ(previews.size(), 3u);
    const auto files = collection->GetFiles();
    for (std::size_t index = 0; index < previews.size(); ++index) {
        EXPECT_EQ(previews[index]->name, "NiftiFilesPreview");
        EXPECT_EQ(previews[index]->GetFile(), files[index]) << "in the collection's order";
        ASSERT_TRUE(previews[index]->GetView()) << "set up at once with the worker's context";
        EXPECT_TRUE(previews[index]->GetView()->HasTexture());
    }

    row->OnView();
    EXPECT_EQ(row->GetCollectionForm(), form);
    RunWorker();
    EXPECT_EQ(Rows(*form), rows) << "not rebuilt";
    EXPECT_FALSE(form->IsHidden());
    doc->RemoveChild(form);
    EXPECT_FALSE(doc->HasChild(form));
    row->OnView();
    EXPECT_TRUE(doc->HasChild(form)) << "put back into the root";
    RunWorker();
    doc->RemoveChild(form);
}

TEST_F(NiftiCollectionForms, TheCloseBoxEmptiesAndHidesTheFormAndViewFillsItAgain) {
    const auto row = NiftiPatientSummary::Create("NiftiPatientSummary", collection);
    row->OnView();
    RunWorker();
    const auto form = row->GetCollectionForm();
    ASSERT_EQ(Rows(*form).size(), 3u);
    doc->Update();
    const auto [x, y] = studiestest::Middle(doc, form->closeBox);
    ClickAt(x, y);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(RunWorker(), std::vector<std::string>{"NiftiCollectionForm::ViewCollection"});
    EXPECT_TRUE(Rows(*form).empty());
    EXPECT_FALSE(form->visibleCollections->GetCollection());
    row->OnView();
    RunWorker();
    EXPECT_EQ(Rows(*form).size(), 3u);
    EXPECT_FALSE(form->IsHidden());
    doc->RemoveChild(form);
}

TEST_F(NiftiCollectionForms, AFileAddedToAShownCollectionGetsItsPreviewAtOnce) {
    const auto row = NiftiPatientSummary::Create("NiftiPatientSummary", collection);
    row->OnView();
    RunWorker();
    const auto form = row->GetCollectionForm();
    const auto info = PreviewRow(*form);
    ASSERT_TRUE(info);
    ASSERT_EQ(Previews(*info).size(), 3u);
    const NiftiFile::Pointer added = ReadNiftiImage(importtest::VolumeFixture("readers/float32.nii"));
    ASSERT_TRUE(added);
    // Added on a thread without a context, as a scan adds it: the tile is
    // there at once, its view made by the render task.
    std::thread([&] { collection->AddFile(added); }).join();
    const auto previews = Previews(*info);
    ASSERT_EQ(previews.size(), 4u);
    EXPECT_EQ(previews.back()->GetFile(), added);
    EXPECT_FALSE(previews.back()->GetView());
    RenderTaskQueue::RunAll();
    ASSERT_TRUE(previews.back()->GetView());
    EXPECT_TRUE(previews.back()->GetView()->HasTexture());
    // The summary's count follows at the next update.
    const auto summary = std::dynamic_pointer_cast<NiftiStudySummary>(Rows(*form).at(0));
    ASSERT_TRUE(summary);
    doc->Update();
    EXPECT_EQ(summary->fileCount->GetText(), "4");
    doc->RemoveChild(form);
}

TEST_F(NiftiCollectionForms, APreviewsPlusSitsAtItsViewsBottomRightInFrontAndAFreedFileGetsNoView) {
    const auto files = collection->GetFiles();
    const auto preview = NiftiFilesPreview::Create("NiftiFilesPreview", files[0]);
    doc->AddChild(preview);
    doc->Update();
    const auto view = preview->GetView();
    const auto button = preview->GetImportButton();
    ASSERT_TRUE(view && button);
    EXPECT_EQ(preview->width, 256);
    EXPECT_EQ(preview->height, 256);
    EXPECT_EQ(view->width, 256);
    EXPECT_EQ(view->height, 256);
    EXPECT_EQ(button->width, 16);
    EXPECT_EQ(button->height, 16);
    EXPECT_TRUE(button->GetText().empty());
    EXPECT_EQ(button->top + button->height, view->top + view->height);
    EXPECT_EQ(button->left + button->width, view->left + view->width);
    EXPECT_EQ(preview->GetFirst(), button);
    // The layout keeps the tile's size and the button's place.
    preview->SetBounds(40, 30, 500, 500);
    EXPECT_EQ(preview->width, 256);
    EXPECT_EQ(button->top + button->height, view->top + view->height);
    doc->RemoveChild(preview);

    // Made without a context for a file freed before the set-up ran.
    auto doomed = std::make_shared<NiftiFile>();
    std::shared_ptr<NiftiFilesPreview> late;
    std::thread([&] { late = NiftiFilesPreview::Create("NiftiFilesPreview", doomed); }).join();
    doomed.reset();
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(late->GetView());
    EXPECT_FALSE(late->GetImportButton());
}

}  // namespace
