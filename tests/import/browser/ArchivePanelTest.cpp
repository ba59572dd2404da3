// The "Archive" tab over archives the archive writer made: listed newest
// first at start; each sort toggle, even clicked when on, leaves exactly
// one on with its order; "TextFilter" filters; with the listing disabled
// nothing is listed at start but a later archive shows; "Recent" opens
// "PACSStudyForm_Recent" at the browser's top, left + 25.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/studies/PACSStudyForm.h"
#include "import/studies/StudyRowSupport.h"

namespace fs = std::filesystem;
using namespace browsertest;
using studiestest::WaitFor;

namespace {

// The panel is kept in the fixture and made by each test itself, because the tests differ in the
// listing flag they create it with and in what the archive holds at that moment.
class ArchivePanel : public PanelFixture {
protected:
    void TearDown() override {
        // Dropped first, so that the panel's destructor runs while the base fixture's slots are
        // still filled. A test that has already reset the panel loses nothing here.
        panel.reset();
        PanelFixture::TearDown();
    }
    void ArchiveThree() {
        // The three give a different order for each key: by date, newest first, B7 (2023), 9
        // (2021), 10 (2019); by ID, compared as text, 10, 9, B7.
        ArchiveStudy("1.2.3.1", "9", "2021-03-01 10:00:00");
        ArchiveStudy("1.2.3.2", "10", "2019-03-01 10:00:00");
        ArchiveStudy("1.2.3.3", "B7", "2023-03-01 10:00:00");
    }
    // Answers captions instead of a count, so one comparison shows both that a single toggle is on
    // and which one.
    std::vector<std::string> OnToggles() const {
        std::vector<std::string> on;
        for (const auto& toggle : {panel->sortById, panel->sortByDate, panel->sortByInfo})
            if (toggle->IsChecked()) on.push_back(toggle->GetText());
        return on;
    }

    std::shared_ptr<ArchivePatientSelectionForm> panel;
};

TEST_F(ArchivePanel, TheArchiveIsListedNewestFirstAndEachToggleLeavesExactlyOneOn) {
    ArchiveThree();
    panel = ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 0, 0, 1000, 600, true);
    // The rows can arrive after Create has returned, hence the wait before their order is
    // compared.
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel).size() == 3; }));
    EXPECT_EQ(RowIds(*panel), (std::vector<std::string>{"B7", "9", "10"}));
    EXPECT_EQ(OnToggles(), std::vector<std::string>{"Sort Date"});
    doc->AddChild(panel);
    doc->Relayout();

    struct Case {
        std::shared_ptr<ToggleButton> ArchivePatientSelectionForm::*toggle;
        std::string on;
        std::vector<std::string> ids;
    };
    // The second case clicks the toggle that is already on, which must neither switch it off nor
    // change the order. "10" comes before "9" because IDs sort as text. The empty list for "Sort
    // Info" means that its order is not compared.
    const std::vector<Case> cases = {{&ArchivePatientSelectionForm::sortById, "Sort ID", {"10", "9", "B7"}},
                                     {&ArchivePatientSelectionForm::sortById, "Sort ID", {"10", "9", "B7"}},
                                     {&ArchivePatientSelectionForm::sortByDate, "Sort Date", {"B7", "9", "10"}},
                                     {&ArchivePatientSelectionForm::sortByInfo, "Sort Info", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        const auto toggle = (*panel).*(c.toggle);
        const auto [x, y] = studiestest::Middle(doc, toggle);
        ClickAt(x, y);
        EXPECT_EQ(OnToggles(), std::vector<std::string>{c.on});
        if (!c.ids.empty()) {
            EXPECT_EQ(RowIds(*panel), c.ids);
        }
    }
}

TEST_F(ArchivePanel, TheTextFilterFiltersTheRows) {
    ArchiveThree();
    panel = ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 0, 0, 1000, 600, true);
    ASSERT_TRUE(WaitFor([&] { return RowIds(*panel).size() == 3; }));
    // Calls the box's edit handler directly. Two characters filter, ignoring case, so "b7" leaves
    // B7; the single "b" below is too short to filter and brings all three rows back.
    panel->textFilter->edit(panel->textFilter, "b7");
    EXPECT_EQ(RowIds(*panel), std::vector<std::string>{"B7"});
    panel->textFilter->edit(panel->textFilter, "b");
    EXPECT_EQ(RowIds(*panel).size(), 3u);
}

TEST_F(ArchivePanel, WithTheListingDisabledNothingIsListedButALaterArchiveShows) {
    ArchiveThree();
    panel = ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 0, 0, 1000, 600, false);
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // listing time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(RowIds(*panel).empty());
    const String index = ArchiveStudy("1.2.3.4", "LATE", "2024-01-01 00:00:00");
    ASSERT_TRUE(ArchivePatientsSlot.Get()->LoadArchiveIndex(WorkingDirectory + "\\Archive", index));
    EXPECT_EQ(RowIds(*panel), std::vector<std::string>{"LATE"});
}

TEST_F(ArchivePanel, RecentOpensItsStudyFormBesideTheBrowserOnceAndTheDestructorTakesItOut) {
    panel = ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 0, 0, 1000, 600, false);
    doc->AddChild(panel);
    doc->Relayout();
    const auto [x, y] = studiestest::Middle(doc, panel->loadPatients);
    ClickAt(x, y);
    const auto form = panel->GetRecentForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "PACSStudyForm_Recent");
    EXPECT_EQ(form->top.load(), BrowserTop);
    EXPECT_EQ(form->left.load(), BrowserLeft + 25);
    EXPECT_TRUE(doc->HasChild(form));
    ClickAt(x, y);
    EXPECT_EQ(panel->GetRecentForm(), form);
    // The document shares ownership of the panel, so it has to let go before the reset can run the
    // destructor. The local pointer keeps the form alive for the last check.
    doc->RemoveChild(panel);
    panel.reset();
    EXPECT_FALSE(doc->HasChild(form));
}

}  // namespace
