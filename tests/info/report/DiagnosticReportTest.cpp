// The report form's text: the sections of the selected tab in heading
// order, the side placeholder as two entries, the entries' check boxes and
// the headings' Enabled toggles, the tab switch, and the clipboard as
// another program (xclip) and the program itself read it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "gui/widgets/ToggleButtons.h"
#include "info/report/ReportFixture.h"
#include "support/XClipboardLock.h"

namespace {

using namespace reporttest;

class DiagnosticReport : public ReportFixture {
protected:
    // The clipboard's text without the attribution line, CR LF kept.
    std::string ClipboardReport() const {
        std::optional<std::string> block = clipboard->ReadBlock();
        // The two bracketed results cannot be mistaken for a report, and they tell an empty
        // clipboard from a text with the wrong ending.
        if (!block) return "<none>";
        std::string text = block->c_str();
        const std::string attribution = std::string("\r\n") + DiagnosticForm::Attribution;
        // The length is tested first, because the unsigned subtraction would wrap round for a text
        // shorter than the attribution.
        if (text.size() < attribution.size() || text.compare(text.size() - attribution.size(), std::string::npos,
                                                              attribution) != 0)
            return "<no attribution: " + text + ">";
        return text.substr(0, text.size() - attribution.size());
    }
};

TEST_F(DiagnosticReport, TheTextListsTheTabsSectionsInOrderWithBothSidesInAdjacentEntries) {
    form->ShowForElements(FullList());
    EXPECT_EQ(ClipboardReport(), ChestReport);
    EXPECT_EQ(form->CopyReportToClipboard(), ChestReport) << "the text returned is the clipboard's less attribution";
    EXPECT_FALSE(form->hidden) << "shown";
    // The rows in display order: each section a heading, its entries and a gap.
    std::vector<std::string> names;
    for (const auto& row : Rows()) names.push_back(row->name);
    // Two sections of four rows each: a heading, two links and a spacer. The ribs of the full list
    // are missing because their heading belongs to the Bones tab.
    EXPECT_EQ(names, (std::vector<std::string>{"DiagnosticHeading", "DiagnosticLink", "DiagnosticLink", "QuadSpacer",
                                               "DiagnosticHeading", "DiagnosticLink", "DiagnosticLink",
                                               "QuadSpacer"}));
    // One kidney item yields two entries with different captions, and both lead to the same
    // element.
    EXPECT_EQ(Link("Left kidney")->element, kidney);
    EXPECT_EQ(Link("Right kidney")->element, kidney);
}

TEST_F(DiagnosticReport, AnEmptyListGivesTheHeaderAndTheAttributionOnly) {
    form->ShowForElements({});
    // An empty list still writes the clipboard, so a report from an earlier list cannot be left on
    // it.
    EXPECT_EQ(ClipboardReport(), DiagnosticForm::ReportHeader);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(DiagnosticReport, UncheckingAnEntryDropsItsLineAtOnceWithoutARebuild) {
    form->ShowForElements(FullList());
    const auto rowsBefore = Rows();
    const auto aortaLink = Link("Aorta");
    MouseEventArgs click = widgettest::Click(1, 1);
    aortaLink->checkBox->OnLeftClick(click);
    std::string expected = ChestReport;
    // The eight characters are the tab, the five letters of "Aorta", the carriage return and the
    // line feed.
    expected.erase(expected.find("\tAorta\r\n"), 8);
    // Read without running the task queue, so the click itself must have renewed the clipboard.
    EXPECT_EQ(ClipboardReport(), expected);
    EXPECT_EQ(Rows(), rowsBefore) << "the same rows";
    MouseEventArgs again = widgettest::Click(1, 1);
    aortaLink->checkBox->OnLeftClick(again);
    EXPECT_EQ(ClipboardReport(), ChestReport);
}

TEST_F(DiagnosticReport, SwitchingAHeadingOffDropsItsSectionAtTheNextRebuildWhileItsRowsStay) {
    const std::vector<OverlapInfo> list = FullList();
    form->ShowForElements(list);
    MouseEventArgs click = widgettest::Click(1, 1);
    HeadingRow(HeartHeading)->toggle->OnLeftClick(click);
    EXPECT_FALSE(DiagHeader::IsEnabled(HeartHeading));
    // Unlike an entry's check box, the heading's toggle takes effect on the text through a posted
    // rebuild, so the queue has to run before the clipboard is read.
    RenderTaskQueue::RunAll();
    EXPECT_EQ(ClipboardReport(), "Strelvane Report (QUV) \r\n"
                                 "\r\nKidneys\r\n"
                                 "\tLeft kidney\r\n"
                                 "\tRight kidney\r\n");
    // Disabled sections come after the enabled ones, rows and all.
    const auto headings = RowsOf<DiagnosticHeading>();
    ASSERT_EQ(headings.size(), 2u);
    // Kidneys now leads, although the full report lists it after Heart.
    EXPECT_EQ(headings[0]->GetHeading().id, KidneyHeading);
    EXPECT_EQ(headings[1]->GetHeading().id, HeartHeading);
    EXPECT_TRUE(Link("Aorta")) << "its entries are still shown";
    // Two entries under each heading: switching Heart off removed its lines from the text but none
    // of its links.
    EXPECT_EQ(RowsOf<DiagnosticLink>().size(), 4u);
    // The flag is kept by heading id and not by the form, so it is switched on again for the tests
    // that follow.
    SetReportHeadingShown(HeartHeading, true);
}

TEST_F(DiagnosticReport, ATabSwitchShowsOnlyThatTabsHeadings) {
    form->ShowForElements(FullList());
    EXPECT_EQ(form->GetCurrentTab(), ChestTab) << "selected at start";
    // An ASSERT, since the next line takes the second button by index.
    ASSERT_EQ(form->tabButtons.size(), 2u);
    const auto bones = form->tabButtons[1];
    EXPECT_EQ(bones->GetText(), "Bones");
    MouseEventArgs click = widgettest::Click(1, 1);
    bones->OnLeftClick(click);
    // The click posts the rebuild; the rows and the clipboard show the new tab after the queue has
    // run.
    RenderTaskQueue::RunAll();
    EXPECT_EQ(form->GetCurrentTab(), BonesTab);
    EXPECT_FALSE(form->tabButtons[0]->IsChecked()) << "the radio group";
    EXPECT_EQ(ClipboardReport(), "Strelvane Report (QUV) \r\n\r\nRibs\r\n\t3Rd rib\r\n");
    ASSERT_EQ(RowsOf<DiagnosticHeading>().size(), 1u);
    EXPECT_EQ(RowsOf<DiagnosticHeading>()[0]->GetHeading().id, RibHeading);
}

TEST_F(DiagnosticReport, ACaptionOfNoTabChangesNothingAndPostsNothing) {
    form->ShowForElements(FullList());
    // A real button whose caption matches no tab. The null passed next covers the other way in
    // which no tab can be found.
    auto stray = std::make_shared<ToggleButton>("TabButton", 0, 0, "Nowhere");
    form->OnTabChanged(stray);
    form->OnTabChanged(nullptr);
    // Emptied first, so that any rebuild the two calls had posted would show up as a new block
    // after RunAll.
    clipboard->Clear();
    RenderTaskQueue::RunAll();
    EXPECT_EQ(form->GetCurrentTab(), ChestTab);
    EXPECT_FALSE(clipboard->ReadBlock()) << "no rebuild wrote the clipboard";
}

// The X clipboard, through SDL, read by another program and by the program.
class DiagnosticReportOnTheXClipboard : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        platform::SetClipboardBackend(nullptr);
    }
    // xclip's reading; the main thread meanwhile pumps SDL's events, which
    // answer the selection request.
    static std::string ReadWithXclip() {
        std::string text;
        std::atomic<bool> done{false};
        // xclip waits until the clipboard's owner answers, and the owner is this process. Reading
        // on the main thread would block the very loop that has to answer, hence the second
        // thread.
        std::thread reader([&] {
            text = testsupport::ReadClipboardWithXclip();
            done = true;
        });
        while (!done) {
            SDL_PumpEvents();
            std::this_thread::yield();
        }
        // text is filled before done is set, and the join ends the thread before text is returned,
        // so the two threads do not touch it at once.
        reader.join();
        return text;
    }

    // As a member it is held from before SetUp until after TearDown, so the whole test has the
    // shared X clipboard to itself.
    testsupport::XClipboardLock clipboardLock;
};

TEST_F(DiagnosticReportOnTheXClipboard, AnotherProgramAndTheProgramReadTheReportAndTheAttribution) {
    form->ShowForElements(FullList());
    const std::string full = ChestReport + "\r\n" + DiagnosticForm::Attribution;
    EXPECT_EQ(ReadWithXclip(), full) << "CR LF line ends";
    std::string withoutCarriageReturns = full;
    // The program's own paste gives line feeds alone, while xclip sees the CR LF that was stored.
    std::erase(withoutCarriageReturns, '\r');
    EXPECT_EQ(Pasted(), withoutCarriageReturns);
}

}  // namespace
