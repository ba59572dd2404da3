// The study form's list: a patient's studies with their preview rows, kept
// as they are for the same patient and rebuilt after an empty one; studies
// and series filed later joining the list; the tile kind and name each
// modality gets; and the recent imports, newest first, at most ten rows of
// series found in the archive tree.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "import/studies/ArchiveTreeFixture.h"
#include "gui/widgets/Label.h"
#include "import/seriesimport/RecentImports.h"
#include "import/studies/NonSeriesPreview.h"
#include "import/studies/SeriesPreview.h"
#include "import/studies/StudyInfo.h"
#include "import/studies/StudySummary.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/studies/VisibleStudiesForm.h"
#include "support/LogCapture.h"

using namespace studiestest;

namespace {

// Tests the list by itself, without the form around it. SetPatient and ShowRecent are called on
// the test's own thread and have filled the list when they return, so checks follow without
// waiting.
class StudyList : public ArchiveTreeFixture {
protected:
    void SetUp() override {
        ArchiveTreeFixture::SetUp();
        form = std::make_shared<VisibleStudiesForm>("VisibleStudiesForm", 0, 0, 768, 400);
    }
    void TearDown() override {
        // The list is released before the base fixture takes down what it was built on.
        form.reset();
        ArchiveTreeFixture::TearDown();
    }
    // A copy of the children, so a test can keep it, change the list and compare the two pointer
    // by pointer.
    std::vector<Control::ControlPtr> Items() const { return form->listVisibleStudies->CopyChildren(); }
    std::vector<std::string> ItemNames() const {
        std::vector<std::string> names;
        for (const Control::ControlPtr& item : Items()) names.push_back(item->name);
        return names;
    }
    // The list's summaries and preview rows, in list order.
    std::vector<std::shared_ptr<StudySummary>> Summaries() const {
        // Found by type and not by name, since the recent list calls its summaries
        // "NewStudySummary" and they have to be found as well.
        std::vector<std::shared_ptr<StudySummary>> found;
        for (const Control::ControlPtr& item : Items())
            if (auto summary = std::dynamic_pointer_cast<StudySummary>(item)) found.push_back(summary);
        return found;
    }
    std::vector<std::shared_ptr<StudyInfo>> Rows() const {
        std::vector<std::shared_ptr<StudyInfo>> found;
        for (const Control::ControlPtr& item : Items())
            if (auto row = std::dynamic_pointer_cast<StudyInfo>(item)) found.push_back(row);
        return found;
    }
    static std::vector<std::string> Repeat(std::size_t times, const std::vector<std::string>& group) {
        // Two times {a, b} gives a, b, a, b: the groups follow each other as the studies do in the
        // list.
        std::vector<std::string> all;
        for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), group.begin(), group.end());
        return all;
    }
    // Adds the keys to the recent list at times 1000, 1001, ... in order.
    void MakeRecent(const std::vector<String>& keys) {
        std::int64_t now = 1000;
        // The clock reads the local variable by reference, so moving now on by one gives each key
        // its own time and newest first has one clear answer.
        RecentImports::SetClock([&now] { return now; });
        for (const String& key : keys) {
            RecentImports::Add(key);
            ++now;
        }
        // The clock has to be taken out before now goes out of scope, or a later call would read a
        // dead variable.
        RecentImports::SetClock({});
    }

    std::shared_ptr<VisibleStudiesForm> form;
};

// The three items a study takes in a patient's list, in order; n studies make 3 * n items.
const std::vector<std::string> StudyRows = {"StudySummary", "StudyInfo", "QuadSpacer"};

TEST_F(StudyList, APatientListsEachStudyAsSummaryPreviewsAndGapUnderItsCaption) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    AddSeriesTo(AddStudyTo(patient, "1.1"), "RTSTRUCT", 1);
    AddSeriesTo(AddStudyTo(patient, "1.2"), "RTDOSE", 2);
    form->SetPatient(patient);
    EXPECT_EQ(form->labelPatientInfo->GetText(), "ID7 - Doe^Jane");
    EXPECT_EQ(ItemNames(), Repeat(2, StudyRows));
    ASSERT_EQ(Summaries().size(), 2u);
    EXPECT_EQ(Summaries()[0]->study, patient->GetStudies()[0]);
    EXPECT_EQ(Summaries()[1]->study, patient->GetStudies()[1]);
    EXPECT_EQ(Rows()[0]->height.load(), 256);
    EXPECT_EQ(Rows()[1]->GetStudy(), patient->GetStudies()[1]);
    EXPECT_FALSE(form->drawBorder.load());

    // With neither ID nor name only the separator is left in the caption, and a patient without
    // studies clears the previous one's rows.
    const auto nameless = MakePatient("", "");
    form->SetPatient(nameless);
    EXPECT_EQ(form->labelPatientInfo->GetText(), " - ");
    EXPECT_TRUE(Items().empty());
}

TEST_F(StudyList, TheSamePatientKeepsTheListAndAfterAnEmptyPatientItIsRebuilt) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    AddSeriesTo(AddStudyTo(patient, "1.1"), "RTSTRUCT", 1);
    form->SetPatient(patient);
    // Holding these pointers keeps the first rows alive, so rows built later cannot get the same
    // addresses and the comparison at the end of the test is reliable.
    const std::vector<Control::ControlPtr> first = Items();
    ASSERT_EQ(first.size(), 3u);
    form->SetPatient(patient);
    EXPECT_EQ(Items(), first) << "the same rows, not made again";

    form->SetPatient(nullptr);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(form->labelPatientInfo->GetText(), "ID7 - Doe^Jane") << "the caption stays";
    EXPECT_FALSE(form->GetPatient());
    // Filed while no patient is listed: it must not show up now, but it has to be there once the
    // patient is set again.
    AddStudyTo(patient, "1.9");
    EXPECT_TRUE(Items().empty()) << "the kept connection delivers, but no patient is listed";

    form->SetPatient(patient);
    const std::vector<Control::ControlPtr> again = Items();
    // Two studies of three items each, the second being the one filed in between.
    EXPECT_EQ(again.size(), 6u);
    EXPECT_NE(again[0], first[0]) << "rebuilt";
}

TEST_F(StudyList, AStudyFiledLaterIsAppendedAndASeriesFiledLaterJoinsItsRow) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    const auto study = AddStudyTo(patient, "1.1");
    AddSeriesTo(study, "RTSTRUCT", 1);
    form->SetPatient(patient);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->CopyChildren().size(), 1u);

    // Filed from another thread, as the list must also take changes that do not come from its own;
    // the join makes sure they have been delivered before the checks.
    std::thread([&] { AddSeriesTo(AddStudyTo(patient, "1.2"), "RTPLAN", 1); }).join();
    EXPECT_EQ(ItemNames(), Repeat(2, StudyRows));
    EXPECT_EQ(Summaries()[1]->study, patient->GetStudies()[1]);
    EXPECT_EQ(Rows()[1]->CopyChildren().size(), 1u) << "its series arrived before or after the row";

    // The study already has a row, so the new series becomes a second tile there and no new row is
    // made.
    std::thread([&] { AddSeriesTo(study, "RTDOSE", 2); }).join();
    const std::vector<Control::ControlPtr> tiles = Rows()[0]->CopyChildren();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<SeriesTile>(tiles[1])->GetSeries(), study->GetSeries()[1]);
}

TEST_F(StudyList, EachModalityGetsItsKindOfTileAndTextTilesANumberedName) {
    struct Case {
        std::string modality;
        bool image;
    };
    // The modality must match exactly: "ct" in small letters and an empty one get text tiles, just
    // like the structure set and the dose.
    const std::vector<Case> cases = {{"CT", true},       {"MR", true},      {"PT", true}, {"ct", false},
                                     {"RTSTRUCT", false}, {"RTDOSE", false}, {"", false}};
    const auto patient = MakePatient("ID7", "Doe^Jane");
    const auto study = AddStudyTo(patient, "1.1");
    // Made without a study, so the row does not pick up series on its own and each AddSeries below
    // adds exactly one tile.
    const auto row = StudyInfo::Create("StudyInfo", 0, 0, 0, 256, nullptr);
    EXPECT_FALSE(row->drawBorder.load());
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("modality '" + c.modality + "'");
        // The number is read before each tile is made, since the counter belongs to the class and
        // may stand anywhere by now. If it stands at 5, a text tile becomes "Description5"; an
        // image tile uses up the 5 without showing it.
        const std::int32_t next = StudyInfo::PeekPreviewNumber();
        row->AddSeries(AddSeriesTo(study, c.modality, ++number));
        EXPECT_EQ(StudyInfo::PeekPreviewNumber(), next + 1) << "every tile takes a number";
        const Control::ControlPtr tile = row->CopyChildren().back();
        if (c.image) {
            EXPECT_TRUE(std::dynamic_pointer_cast<SeriesPreview>(tile));
            EXPECT_EQ(tile->name, "SeriesPreview");
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<NonSeriesPreview>(tile));
            EXPECT_EQ(tile->name, "Description" + std::to_string(next));
        }
    }
    // A null series empties the row instead of adding a tile.
    row->AddSeries(nullptr);
    EXPECT_TRUE(row->CopyChildren().empty());
}

TEST_F(StudyList, FourThreadsAddingSeriesGiveUniqueNames) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    const auto study = AddStudyTo(patient, "1.1");
    // This row follows the study, so the threads add series to the study only and the tiles arrive
    // through the row's connection.
    const auto row = StudyInfo::Create("StudyInfo", 0, 0, 0, 256, study);
    constexpr int PerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Gives each series its own number: thread 0 files 1 to 25, thread 1 files 26 to 50,
            // up to 100.
            for (int i = 0; i < PerThread; ++i) AddSeriesTo(study, "RTSTRUCT", t * PerThread + i + 1);
        });
    for (std::thread& thread : threads) thread.join();
    // The set drops repeated names, so 100 names mean that no two tiles share one; the row's own
    // count would show a lost tile.
    std::set<std::string> names;
    for (const Control::ControlPtr& tile : row->CopyChildren()) names.insert(tile->name);
    EXPECT_EQ(row->CopyChildren().size(), 4u * PerThread);
    EXPECT_EQ(names.size(), 4u * PerThread);
}

TEST_F(StudyList, TwelveRecentSeriesFoundGiveTenRowsNewestFirstAndMissingOnesDoNotCount) {
    const auto patient = MakePatient("ANON1", "Anon");
    // Recent imports are looked up in the archive tree, so the patient has to be in it before
    // ShowRecent.
    archive->AddPatient(patient);
    std::vector<String> keys;
    std::vector<ImportDicomSeries::Pointer> found;
    for (int i = 0; i < 12; ++i) {
        const auto study = AddStudyTo(patient, "2." + std::to_string(i));
        found.push_back(AddSeriesTo(study, "RTSTRUCT", 1));
        AddSeriesTo(study, "RTDOSE", 2);  // the study's other series, not recent
        // Makes 15 keys: twelve that can be found, and three the archive lacks, filed after
        // numbers 9, 10 and 11. Newest first, the walk passes all three missing ones before it has
        // ten rows.
        keys.push_back(found.back()->GetSeriesKey());
        // Between the found ones, imports the archive does not hold.
        if (i >= 9) keys.push_back("9.9." + std::to_string(i) + "_1_20240101_120000_CT");
    }
    MakeRecent(keys);
    const testsupport::LogCapture log;
    form->ShowRecent();

    EXPECT_EQ(ItemNames(), Repeat(10, {"NewStudySummary", "StudyInfo", "QuadSpacer"}));
    const auto summaries = Summaries();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // Row 0 shows the newest, found[11], and row 9 shows found[2]; found[1] and found[0] are
        // left out.
        const ImportDicomSeries::Pointer expected = found[11 - r];
        const std::vector<Control::ControlPtr> tiles = rows[r]->CopyChildren();
        ASSERT_EQ(tiles.size(), 1u) << "only the recent series";
        EXPECT_EQ(std::dynamic_pointer_cast<SeriesTile>(tiles[0])->GetSeries(), expected);
        EXPECT_FALSE(rows[r]->GetStudy()) << "the row follows no study";
        EXPECT_EQ(summaries[r]->study, expected->GetStudy()) << "the summary is the whole study's";
        EXPECT_EQ(summaries[r]->study->GetSeriesCount(), 2u);
    }
    // The newest key is one of the missing ones, so the message is logged for a key that gives no
    // row too.
    EXPECT_TRUE(log.HasMessage("Loading Recent Series: " + keys.back()));
    EXPECT_TRUE(log.HasMessage("Loading Recent Series: " + found[2]->GetSeriesKey()));
    EXPECT_FALSE(log.HasMessage("Loading Recent Series: " + found[1]->GetSeriesKey())) << "the walk stops at ten";

    // Every call rebuilds the list.
    const std::vector<Control::ControlPtr> before = Items();
    // The old items are still held in before, so a different pointer in front can only mean a new
    // row.
    form->ShowRecent();
    EXPECT_EQ(Items().size(), before.size());
    EXPECT_NE(Items()[0], before[0]);
}

}  // namespace
