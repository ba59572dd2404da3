// "Import All" of a study row clicked through the mouse input thread: the
// check of the scene on that thread, the load as the OpenGL worker's task
// the test runs with its context, the volumes it leaves in the scene in the
// study's order with their names and windows, the progress messages, the
// series it passes over and the failures it tells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/Button.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudySummary.h"
#include "support/LogCapture.h"
#include "volume/data/BasicVolumeTexture.h"

using namespace seriesimporttest;
using namespace studiestest;

namespace {

// Compared as a whole with the message box's text, so a change to the wording in the program has
// to be made here too.
constexpr const char* LoadFailure =
    "Unable to load selected volume. Make sure the images are a properly formatted and aligned dicom image series.";

// Splits an import into its two halves: ClickImportAll sends the click, which posts a task, and
// RunImportAll takes that task off the worker's queue and runs it on the test's thread. Between
// the two a test can check that nothing has been loaded yet.
class StudyImportAll : public SeriesImportFixture {
protected:
    // The study's row on the document, clicked on its "Import All".
    void ClickImportAll(const FiledStudy& filed) {
        summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, filed.study);
        doc->AddChild(summary);
        // The row gets its bounds once it is on the document, and only then is the button's middle
        // looked up, so the click lands where the button really is.
        summary->SetBounds(100, 10, 980, 0);
        const auto [x, y] = Middle(doc, summary->buttonImportAll);
        ClickAt(x, y);
    }
    // Runs the worker's next task, which must be Import All's.
    static void RunImportAll() {
        NamedTask task = GLTaskQueue().Take();
        // A failed ASSERT leaves only this helper: the foreign task is not run, but the calling
        // test goes on.
        ASSERT_EQ(task.name, "StudySummary::OnImportAll");
        task.body();
    }
    std::vector<std::string> VolumeNames() const {
        std::vector<std::string> names;
        for (const auto& volume : Volumes()->GetVolumes()) names.push_back(volume->name);
        return names;
    }

    // Kept in the fixture so the clicked row outlives ClickImportAll.
    std::shared_ptr<StudySummary> summary;
};

TEST_F(StudyImportAll, WithoutASceneTheClickTellsTheUserToChooseABodyArea) {
    // Without a scene the click is answered by the message box at once, so there is no task and
    // RunImportAll is not called.
    TheDataSynk.Set(nullptr);
    const FiledStudy filed = FileStudy({"ct"});
    ClickImportAll(filed);
    EXPECT_TRUE(WorkerIdle()) << "nothing posted";
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), "Please select a body area of interest before trying to import a volume.");
}

TEST_F(StudyImportAll, EachSeriesBecomesAVolumeInListOrderWithItsNameAndWindow) {
    // Puts one volume in the scene, which must still be alone after the click and be gone after
    // the load.
    LoadChest();
    const FiledStudy filed = FileStudy({"ct", "ct-second"});
    ClickImportAll(filed);
    EXPECT_EQ(Volumes()->GetCount(), 1u) << "the click only posts";
    testsupport::LogCapture log;
    RunImportAll();
    EXPECT_EQ(VolumeNames(), (std::vector<std::string>{"Fixture series", "Second series"}))
        << "the chest's series replaced";
    // Window Center 40 and Window Width 400, inside the first series' values
    // (the second's lie below the window).
    const auto first = Volumes()->GetVolumes().front();
    // The window runs from 40 - 400 / 2 = -160 to 40 + 400 / 2 = 240, turned into fractions of the
    // volume's value range.
    EXPECT_FLOAT_EQ(first->transferFunction.GetWindowMinimum(), first->ToFraction(-160.0f));
    EXPECT_FLOAT_EQ(first->transferFunction.GetWindowMaximum(), first->ToFraction(240.0f));
    // Strictly between 0 and 1, so neither end was merely cut off at the edge of the range.
    EXPECT_GT(first->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_LT(first->transferFunction.GetWindowMaximum(), 1.0f);
    // Only messages starting with "Load" or "Processing" are kept, so other log lines do not upset
    // the exact comparison.
    std::vector<std::string> progress;
    for (const std::string& message : log.Messages())
        if (message.rfind("Load", 0) == 0 || message.rfind("Processing", 0) == 0) progress.push_back(message);
    EXPECT_EQ(progress, (std::vector<std::string>{"Loading All Image Volumes...", "Loading 'Fixture series'...",
                                                  "Processing 'Fixture series'...", "Loading 'Second series'...",
                                                  "Processing 'Second series'..."}));
    EXPECT_FALSE(FindChild(doc, "LoadAllSeriesProgressBarForm")) << "detached at the end";
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(RecentImports::GetEntries().empty()) << "Import All records no recent series";
    // Forget drops the entries in memory, so whatever Load brought back would have to come from
    // the file.
    RecentImports::Forget();
    RecentImports::Load();
    EXPECT_TRUE(RecentImports::GetEntries().empty()) << "nor writes Recents.xml";
}

TEST_F(StudyImportAll, ASecondSeriesThatFailsLeavesTheFirstAndTellsOnce) {
    LoadChest();
    // The failing series stands between two others: one volume in the scene afterwards means that
    // the run ended there and the third was not added.
    const FiledStudy filed = FileStudy({"series/ct-hu", "series/no-pixel-spacing", "series/mr-jpeg-decoded"});
    ASSERT_EQ(filed.study->GetSeriesCount(), 3u);
    ClickImportAll(filed);
    RunImportAll();
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_EQ(Volumes()->GetVolumes().front()->name, filed.study->GetSeries()[0]->GetTag(DicomTags::SeriesDescription));
    EXPECT_EQ(box->progressAttached.size(), 1u) << "one message box";
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), LoadFailure);
    EXPECT_TRUE(RecentImports::GetEntries().empty());
}

TEST_F(StudyImportAll, TheSceneIsEmptiedEvenWhenTheFirstSeriesFails) {
    LoadChest();
    // The alignment is moved away from its default first, otherwise the check for the reset would
    // pass without one.
    Volumes()->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(12.0, -3.0, 4.0, 1.0), glm::dvec4(2.0, 2.0, 2.0, 1.0));
    // With the failing series in front, an empty scene shows that the old volume is removed before
    // the first load succeeds, and that the series after the failure is not added.
    const FiledStudy filed = FileStudy({"series/no-pixel-spacing", "series/ct-hu"});
    ClickImportAll(filed);
    RunImportAll();
    EXPECT_EQ(Volumes()->GetCount(), 0u);
    EXPECT_EQ(Volumes()->GetGlobalTransform().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0)) << "alignment reset";
    EXPECT_EQ(box->progressAttached.size(), 1u);
    EXPECT_EQ(box->GetMessage(), LoadFailure);
    EXPECT_TRUE(RecentImports::GetEntries().empty());
}

TEST_F(StudyImportAll, AStructureSetFiledFirstIsSkippedAndTheImagesAfterItLoad) {
    LoadChest();
    const FiledStudy filed = FileStudy({"rt-study"});
    const auto series = filed.study->GetSeries();
    ASSERT_EQ(series.size(), 3u);
    // The test depends on this order: the series to skip has to come before the images.
    ASSERT_EQ(series[0]->GetTag(DicomTags::Modality), "RTSTRUCT");
    testsupport::LogCapture log;
    ClickImportAll(filed);
    RunImportAll();
    // A skipped series does not end the run as a failed one does: both series after it are loaded
    // and no message box appears.
    EXPECT_EQ(VolumeNames(), (std::vector<std::string>{"Planning CT", "Plan dose"}));
    EXPECT_TRUE(log.HasMessage("Skipping series that is not a monochrome image: Series ID: " +
                               series[0]->GetTag(DicomTags::SeriesInstanceUID)));
    EXPECT_FALSE(box->IsShown()) << "nothing to tell";
    EXPECT_TRUE(box->progressAttached.empty());
}

}  // namespace
