// A patient row: its labels and their widths, with and without an archive
// date; the height it keeps; its content placed again as a fresh row's and
// following a wider label; the study count following studies filed on
// another thread; and "View": the study form's name and place counted over
// every row, the form reused and put back into the root after a close, and
// taken out of the root when the row goes. The row's size follows an item
// resized after it was measured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/studies/ArchiveTreeFixture.h"
#include "import/studies/PACSStudyForm.h"
#include "import/studies/PatientSummary.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/studies/VisibleStudiesForm.h"

using namespace studiestest;

namespace {

constexpr int BrowserTop = 40, BrowserLeft = 60, BrowserHeight = 700;

class PatientRow : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        // Wide enough for a form of 1020.
        GL::ResizeWindow(1600, 1000);
        doc->SetBounds(0, 0, 1600, 1000);
        browser = std::make_shared<Control>("PatientBrowserForm", BrowserTop, BrowserLeft, 900, BrowserHeight);
        PatientBrowserSlot.Set(browser);
    }
    void TearDown() override {
        PatientBrowserSlot.Set(nullptr);
        RenderTaskQueue::RunAll();
        InputThreadFixture::TearDown();
    }
    // Waits up to 20 s for the form's list to hold `items`.
    static bool ListHolds(const PACSStudyForm& form, std::size_t items) {
        return WaitFor([&] { return form.visibleStudies->listVisibleStudies->CopyChildren().size() == items; });
    }

    std::shared_ptr<Control> browser;
};

TEST_F(PatientRow, ShowsCountIdAndNameSexAgeWithEmptyPlacesBetweenTheSeparators) {
    struct Case {
        std::string what, sex, age, info;
    };
    const std::vector<Case> cases = {{"with sex and age", "F", "042Y", "Doe^Jane - F - 042Y"},
                                     {"without sex and age", "", "", "Doe^Jane -  - "},
                                     {"without sex", "", "042Y", "Doe^Jane -  - 042Y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto patient = MakePatient("ID7", "Doe^Jane", c.sex, c.age);
        AddStudyTo(patient, "1.1");
        const auto row = PatientSummary::Create("PatientSummary", patient);
        EXPECT_EQ(row->patientInfo->GetText(), c.info);
        EXPECT_EQ(row->patientId->GetText(), "ID7");
        EXPECT_EQ(row->studyCount->GetText(), "1");
        EXPECT_EQ(row->buttonView->GetText(), "View");
        EXPECT_EQ(row->studyCount->width.load(), 50);
        EXPECT_EQ(row->patientId->width.load(), 150);
        EXPECT_EQ(row->patientInfo->width.load(), 400);
        EXPECT_TRUE(row->drawBorder.load());
    }
}

TEST_F(PatientRow, AnArchiveRowShowsItsDateAndADiscRowIsShorterByTheDateAndOneSpacer) {
    const auto archived = PatientSummary::Create(
        "PatientSummary", MakePatient("ANON1", "Anon", "", "", "2024-05-06 07:08:09"));
    const auto disc = PatientSummary::Create("PatientSummary", MakePatient("ANON1", "Anon"));
    ASSERT_TRUE(archived->archiveDate);
    EXPECT_EQ(archived->archiveDate->GetText(), "2024-05-06 07:08:09");
    EXPECT_EQ(archived->archiveDate->width.load(), 150);
    EXPECT_TRUE(archived->HasChild(archived->archiveDate));
    EXPECT_FALSE(disc->archiveDate);
    EXPECT_EQ(archived->width - disc->width, 150 + 4);
    // Left to right: the date sits between the count and the ID.
    EXPECT_LT(archived->studyCount->left.load(), archived->archiveDate->left.load());
    EXPECT_LT(archived->archiveDate->left.load(), archived->patientId->left.load());
    EXPECT_EQ(archived->patientId->left - disc->patientId->left, 150 + 4);
}

TEST_F(PatientRow, KeepsItsContentHeightPlusTwentyWhateverItIsAsked) {
    const auto row = PatientSummary::Create("PatientSummary", MakePatient("ID7", "Doe^Jane"));
    const int contentHeight = row->content->GetHeight();
    ASSERT_GT(contentHeight, 0);
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1200, 5}, {1300, 500}, {0, 0}}) {
        row->SetBounds(30, 7, w, h);
        EXPECT_EQ(row->height.load(), contentHeight + 20);
        EXPECT_EQ(row->top.load(), 30);
        EXPECT_EQ(row->left.load(), 7);
        EXPECT_EQ(row->width.load(), std::max(w, row->content->GetWidth() + 20));
    }
}

// Each child's place within the row: left, top, width, height.
std::vector<std::vector<int>> ChildPlaces(Control& row) {
    std::vector<std::vector<int>> places;
    for (const auto& child : row.CopyChildren())
        places.push_back({child->left.load(), child->top.load(), child->width.load(), child->height.load()});
    return places;
}

TEST_F(PatientRow, PlacedAgainItsContentLiesWhereAFreshRowPlacedThereHasItAndFollowsAWiderLabel) {
    const auto row = PatientSummary::Create("PatientSummary", MakePatient("ID7", "Doe^Jane"));
    const int least = row->content->GetWidth() + 20;
    struct Step {
        int top, left, width;
    };
    // Wider, moved at the same size, back to its least width and the same
    // again: each time as a row made and laid out only there.
    for (const Step& step : std::vector<Step>{{0, 0, least + 400}, {50, 9, least + 400}, {50, 9, 0}, {50, 9, 0}}) {
        SCOPED_TRACE("width " + std::to_string(step.width) + " at " + std::to_string(step.top));
        row->SetBounds(step.top, step.left, step.width, 0);
        const auto fresh = PatientSummary::Create("PatientSummary", MakePatient("ID7", "Doe^Jane"));
        fresh->SetBounds(step.top, step.left, step.width, 0);
        EXPECT_EQ(ChildPlaces(*row), ChildPlaces(*fresh));
    }
    // A wider ID label at the same offered size: the label after it moves
    // right by as much, and the row widens.
    const int infoLeft = row->patientInfo->left, rowWidth = row->width;
    row->patientId->SetWidth(row->patientId->width + 100);
    row->SetBounds(50, 9, 0, 0);
    EXPECT_EQ(row->patientInfo->left.load(), infoLeft + 100);
    EXPECT_EQ(row->width.load(), rowWidth + 100);
}

// A row answers its size without measuring its content each time: after
// any of its items changed size, the row's size is still its content's.
TEST_F(PatientRow, ItsSizeFollowsAnItemResizedAfterTheRowWasMeasured) {
    struct Change {
        std::string what;
        void (*apply)(PatientSummary& row);
    };
    const std::vector<Change> changes = {
        {"a count long enough to wrap",
         [](PatientSummary& row) { row.studyCount->SetText("11 22 33 44 55 66 77 88 99"); }},
        {"a wider ID label", [](PatientSummary& row) { row.patientId->SetWidth(row.patientId->width + 60); }},
        {"a taller info label",
         [](PatientSummary& row) { row.patientInfo->SetHeight(row.patientInfo->height + 30); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const auto row = PatientSummary::Create("PatientSummary", MakePatient("ID7", "Doe^Jane"));
        const int width = row->GetWidth(), height = row->GetHeight();
        change.apply(*row);
        const int contentWidth = row->content->GetWidth(), contentHeight = row->content->GetHeight();
        EXPECT_NE(std::make_pair(contentWidth, contentHeight), std::make_pair(width, height));
        EXPECT_EQ(row->GetWidth(), contentWidth);
        EXPECT_EQ(row->GetHeight(), contentHeight);
        // Placed, the row takes the content's size at the time it is asked.
        row->SetBounds(0, 0, 0, 0);
        EXPECT_EQ(row->height.load(), contentHeight + 20);
        EXPECT_EQ(row->width.load(), contentWidth + 20);
    }
}

TEST_F(PatientRow, TheCountFollowsStudiesFiledOnAnotherThread) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    AddStudyTo(patient, "1.1");
    const auto row = PatientSummary::Create("PatientSummary", patient);
    EXPECT_EQ(row->studyCount->GetText(), "1");
    std::thread([&] {
        AddStudyTo(patient, "1.2");
        AddStudyTo(patient, "1.3");
    }).join();
    EXPECT_EQ(row->studyCount->GetText(), "3");
}

TEST_F(PatientRow, EachFormIsNumberedOverEveryRowAndPlacedInStepsOfTwentyWithinTwoHundred) {
    std::vector<std::shared_ptr<PatientSummary>> rows;
    for (int i = 0; i < 11; ++i) {
        rows.push_back(PatientSummary::Create("PatientSummary", MakePatient("ID" + std::to_string(i), "P")));
        const std::int32_t number = PatientSummary::PeekStudyFormNumber();
        rows.back()->OnView();
        const std::shared_ptr<PACSStudyForm> form = rows.back()->GetStudyForm();
        ASSERT_TRUE(form);
        SCOPED_TRACE("form " + std::to_string(number));
        EXPECT_EQ(form->name, "PACSStudyForm_" + std::to_string(number));
        const int offset = (number % 10) * 20;
        EXPECT_EQ(form->top.load(), BrowserTop + offset);
        EXPECT_EQ(form->left.load(), BrowserLeft + offset + 25);
        EXPECT_EQ(form->width.load(), 1020);
        EXPECT_EQ(form->height.load(), BrowserHeight);
        EXPECT_FALSE(form->IsHidden());
        EXPECT_TRUE(doc->HasChild(form));
    }
    for (const auto& row : rows)
        EXPECT_TRUE(WaitFor([&] { return row->GetStudyForm()->visibleStudies->GetPatient() == row->patient; }));
}

TEST_F(PatientRow, ASecondViewReusesTheFormAndPutsItBackAfterAClose) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    AddSeriesTo(AddStudyTo(patient, "1.1"), "RTSTRUCT", 1);
    const auto row = PatientSummary::Create("PatientSummary", patient);
    row->OnView();
    const std::shared_ptr<PACSStudyForm> form = row->GetStudyForm();
    ASSERT_TRUE(ListHolds(*form, 3));
    form->closeBox->PerformClick();
    EXPECT_FALSE(doc->HasChild(form));
    ASSERT_TRUE(ListHolds(*form, 0));

    const std::int32_t next = PatientSummary::PeekStudyFormNumber();
    row->OnView();
    EXPECT_EQ(row->GetStudyForm(), form);
    EXPECT_EQ(PatientSummary::PeekStudyFormNumber(), next) << "no new form";
    EXPECT_TRUE(doc->HasChild(form));
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(ListHolds(*form, 3)) << "listed again";
}

TEST_F(PatientRow, DestroyingTheRowTakesItsFormOutOfTheRoot) {
    auto row = PatientSummary::Create("PatientSummary", MakePatient("ID7", "Doe^Jane"));
    row->OnView();
    const std::shared_ptr<PACSStudyForm> form = row->GetStudyForm();
    ASSERT_TRUE(doc->HasChild(form));
    row.reset();
    EXPECT_FALSE(doc->HasChild(form));
}

TEST_F(PatientRow, ViewClickedThroughTheInputThreadShowsTheFormAtItsPlace) {
    const auto patient = MakePatient("ID7", "Doe^Jane");
    AddSeriesTo(AddStudyTo(patient, "1.1"), "RTSTRUCT", 1);
    const auto row = PatientSummary::Create("PatientSummary", patient);
    doc->AddChild(row);
    row->SetBounds(100, 100, 0, 0);
    const std::int32_t number = PatientSummary::PeekStudyFormNumber();
    const auto button = row->buttonView;
    ClickAt(row->left + button->left + button->width / 2, row->top + button->top + button->height / 2);
    const std::shared_ptr<PACSStudyForm> form = row->GetStudyForm();
    ASSERT_TRUE(form) << "the click reached View";
    EXPECT_EQ(form->name, "PACSStudyForm_" + std::to_string(number));
    EXPECT_EQ(form->top.load(), BrowserTop + (number % 10) * 20);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(doc->HasChild(form));
    EXPECT_TRUE(ListHolds(*form, 3));
}

}  // namespace
