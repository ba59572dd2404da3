// A recent import found in the archive tree as the archive reader files it:
// the series key is complete from the index alone, so finding a series by
// key reads no file, and the recent view lists a series whose files are not
// (or no longer) readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "gui/groups/ControlGroup.h"
#include "gui/support/WidgetFixture.h"
#include "import/archive/ArchiveFiles.h"
#include "import/seriesimport/RecentImports.h"
#include "import/studies/StudyInfo.h"
#include "import/studies/VisibleStudiesForm.h"
#include "import/tree/PatientTrees.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using namespace archivetest;
using importtest::ScratchFolder;

class RecentArchive : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        RecentImports::Forget();
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        ArchivePatientsSlot.Set(nullptr);
        RecentImports::Forget();
        WidgetFixture::TearDown();
    }
    testsupport::WorkingDirectoryScope scope;
};

TEST_F(RecentArchive, AnArchivedSeriesIsFoundByKeyWithoutItsFiles) {
    ScratchFolder scratch("recent-archive");
    const auto source = WriteStudy(scratch.Native("source"), "1.2.3", {2, 1});
    const auto study = source->GetPatients().at(0)->GetStudies().at(0);
    const std::vector<String> originalKeys = {study->GetSeries()[0]->GetSeriesKey(),
                                              study->GetSeries()[1]->GetSeriesKey()};
    study->Anonymise("A1", "Trip");
    const String folder(scratch.Native("Archive").string());
    const String index = study->Archive(folder, "A1", "Trip");
    ASSERT_FALSE(index.empty());
    const auto archive = importtest::NewDirectory();
    ASSERT_TRUE(archive->LoadArchiveIndex(folder, folder + "\\" + index));
    // The archive names its series under the study's new UID only.
    std::vector<String> keys;
    for (const auto& series : archive->GetPatients().at(0)->GetStudies().at(0)->GetSeries())
        keys.push_back(series->GetSeriesKey());
    ASSERT_EQ(keys.size(), 2u);
    for (const String& key : originalKeys) EXPECT_FALSE(archive->FindSeriesByKey(key)) << key;
    // The archived images are gone; the index alone must name the series.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Native("Archive")))
        if (entry.is_directory()) std::filesystem::remove_all(entry.path());

    for (const String& key : keys) {
        SCOPED_TRACE(key);
        const ImportDicomSeries::Pointer found = archive->FindSeriesByKey(key);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetSeriesKey(), key);
    }

    ArchivePatientsSlot.Set(archive);
    for (const String& key : keys) RecentImports::Add(key);
    const auto form = std::make_shared<VisibleStudiesForm>("VisibleStudiesForm", 0, 0, 768, 400);
    form->ShowRecent();
    std::size_t rows = 0;
    for (const Control::ControlPtr& item : form->listVisibleStudies->CopyChildren())
        rows += std::dynamic_pointer_cast<StudyInfo>(item) != nullptr;
    EXPECT_EQ(rows, 2u);
}

}  // namespace
