// The head row of a study: its labels, the buttons a remote session leaves
// out, the height a layout gets, and the series count following series
// another thread files meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gl/window/RemoteSession.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/scan/DicomFileFiling.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudySummary.h"

using namespace studiestest;

namespace {

// Rows are created directly from a study and checked through their labels, children and bounds,
// with no drawing. The remote session setting is made through a free function and outlasts a test,
// so TearDown switches it off even after a failed check.
class StudySummaryRow : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        SetEmulateThinClient(false);
        WidgetFixture::TearDown();
    }
    // The row's children left to right.
    static std::vector<std::string> RowOrder(StudySummary& summary) {
        std::vector<Control::ControlPtr> children = summary.CopyChildren();
        // Sorts a copy, so the row's own list of children keeps its order. Children with the same
        // left stay in the order they were listed.
        std::stable_sort(children.begin(), children.end(),
                         [](const Control::ControlPtr& a, const Control::ControlPtr& b) { return a->left < b->left; });
        std::vector<std::string> names;
        for (const Control::ControlPtr& child : children)
            if (child->name != "DefaultSpacer") names.push_back(child->name);
        return names;
    }
};

TEST_F(StudySummaryRow, ShowsTheStudysDateTimeAndDescriptionAsStored) {
    struct Case {
        std::string what;
        ImportDicomStudy::Pointer study;
        std::string date;
        std::string description;
    };
    const FiledStudy ct = FileStudy({"ct"});
    // The date label joins date and time with one space. A study with neither tag therefore shows
    // that single space, not an empty text.
    const std::vector<Case> cases = {{"filed", ct.study, "20240102 101500", "Fixture study"},
                                     {"without the three tags", std::make_shared<ImportDicomStudy>(), " ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, c.study);
        EXPECT_TRUE(summary->drawBorder.load());
        EXPECT_EQ(summary->studyDate->GetText(), c.date);
        EXPECT_EQ(summary->studyDescription->GetText(), c.description);
        // The filed study already holds a series, yet Create leaves the count at "0"; the first
        // Update reads it from the study.
        EXPECT_EQ(summary->seriesCount->GetText(), "0") << "until the first frame";
        EXPECT_EQ(summary->buttonImportAll->GetText(), "Import All");
        EXPECT_EQ(summary->buttonSaveStudy->GetText(), "Archive");
    }
}

TEST_F(StudySummaryRow, TheRowEndsWithArchiveAndInARemoteSessionWithImportAll) {
    const FiledStudy ct = FileStudy({"ct"});
    const auto local = StudySummary::Create("StudySummary", 0, 0, 0, 0, ct.study);
    EXPECT_EQ(RowOrder(*local), (std::vector<std::string>{"SeriesCount", "StudyDate", "StudyDescription",
                                                           "ButtonImportAll", "ButtonSaveStudy"}));
    // Switched on between the two Create calls: the first row has been built and read as a local
    // one, and the second is built under the setting.
    SetEmulateThinClient(true);
    const auto remote = StudySummary::Create("StudySummary", 0, 0, 0, 0, ct.study);
    EXPECT_EQ(RowOrder(*remote),
              (std::vector<std::string>{"SeriesCount", "StudyDate", "StudyDescription", "ButtonImportAll"}));
    EXPECT_FALSE(remote->HasChild(remote->buttonSaveStudy));
}

TEST_F(StudySummaryRow, ALayoutSetsTheWidthAndTheRowKeepsItsOwnHeight) {
    const FiledStudy ct = FileStudy({"ct"});
    const auto summary = StudySummary::Create("NewStudySummary", 0, 0, 0, 0, ct.study);
    const int rowHeight = summary->content->GetHeight();
    // Stops here on an empty content area, since the height check below would otherwise accept a
    // row collapsed to its margins.
    ASSERT_GT(rowHeight, 0);
    // One height below the row's own and one meant to be far above it. With a content height of 30
    // and a margin of 5, both layouts must end at 40, while the width follows the layout.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1200, 0}, {1400, 500}}) {
        summary->SetBounds(30, 5, w, h);
        EXPECT_EQ(summary->top.load(), 30);
        EXPECT_EQ(summary->left.load(), 5);
        EXPECT_EQ(summary->width.load(), w);
        EXPECT_EQ(summary->height.load(), rowHeight + 2 * summary->margin);
    }
}

// The main thread plays the frame loop, calling Update while the scan thread adds series to the
// same study. The exact count is checked only before the thread starts and after it has ended, as
// the values in between depend on timing.
TEST_F(StudySummaryRow, TheSeriesCountFollowsSeriesAnotherThreadFiles) {
    FiledStudy filed = FileStudy({"ct"});
    const auto summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, filed.study);
    summary->Update();
    EXPECT_EQ(summary->seriesCount->GetText(), "1");

    // The list is complete before the thread starts, and the thread reads it by reference, so it
    // must not change until the join. The three folders add one series each, taking the count from
    // 1 to 4.
    std::vector<String> files;
    for (const char* folder : {"ct-second", "ct-mono1", "wide-64x32"})
        for (const String& file : importtest::FixtureFiles(folder)) files.push_back(file);
    std::atomic<bool> done{false};
    std::thread scan([&] {
        for (const String& file : files) EXPECT_TRUE(FileDicomPath(*filed.directory, file));
        // Set after the last file is filed, so the loop below keeps updating for as long as filing
        // goes on.
        done = true;
    });
    std::size_t frames = 0;
    while (!done) {
        summary->Update();
        ++frames;
    }
    scan.join();
    // The loop's last Update may have run before the last series was added. Once the thread is
    // joined nothing more is filed, so this one must see all four.
    summary->Update();
    EXPECT_EQ(summary->seriesCount->GetText(), "4");
    EXPECT_GT(frames, 0u);
}

}  // namespace
