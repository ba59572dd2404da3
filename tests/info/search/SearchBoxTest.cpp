// The search box in the GUI fixture, over the fixture index, with the
// hypertext form and recording document hooks: its keys, the full search
// and its page, the mouse on the box and its list, and the list drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/Keyboard.h"
#include "gui/progress/ProgressBarForm.h"
#include "info/search/SearchBox.h"
#include "info/search/SearchIndexFixture.h"
#include "info/support/HypertextFixture.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

namespace {

using namespace searchtest;

class SearchBoxTest : public hypertexttest::HypertextFixture {
protected:
    static constexpr int BoxTop = 10;
    static constexpr int BoxLeft = 10;
    static constexpr int BoxWidth = 300;

    void SetUp() override {
        HypertextFixture::SetUp();
        SearchNameTable::SetOverride(std::shared_ptr<const SearchNameTable>(&FixtureTable(), [](auto*) {}));
        box = std::make_shared<SearchBox>("SearchBox", BoxTop, BoxLeft, BoxWidth);
        root->AddChild(box);
        Keyboard::Init();
    }
    void TearDown() override {
        Keyboard::Init();
        ASSERT_TRUE(testsupport::WaitUntil([] { return !SearchBox::IsSearchRunning(); }));
        SearchBox::SetSearchStartedHook({});
        SearchNameTable::SetOverride(nullptr);
        for (std::int32_t uid : {Heart, HeartValve, HeartWall, Myocardium, CardiacNotch, HeartApex})
            Element::SetVisible(Element::Find(uid), {false, false, false});
        HypertextFixture::TearDown();
    }

    // Types the text as the user would and lets a frame update the box.
    void Type(const String& text) {
        box->SetText(text);
        box->OnUpdate();
    }

    // A point in the middle of the list's row (the box is row -1).
    MouseEventArgs AtRow(int row, std::int32_t type = MouseEventType::Move) {
        MouseEventArgs e(BoxLeft + 20, BoxTop + (row + 1) * LineHeight() + LineHeight() / 2.0, 0);
        e.type = type;
        return e;
    }

    std::shared_ptr<SearchBox> box;
};

TEST_F(SearchBoxTest, MadeWithItsTextOffsetNoSelectionAndItsLogLine) {
    const testsupport::LogCapture log;
    const auto made = std::make_shared<SearchBox>("Other", 1, 2, 3);
    EXPECT_TRUE(log.HasMessage("SEARCH BOX !!!"));
    EXPECT_EQ(made->topMargin, SearchBox::TextTopOffset);
    EXPECT_EQ(made->GetSelectedIndex(), -1);
    EXPECT_EQ(made->GetChosenUid(), 0);
    EXPECT_EQ(made->GetHeight(), LineHeight());
}

TEST_F(SearchBoxTest, RowsFollowTheGuiHeight) {
    EXPECT_EQ(SearchBox::VisibleRows(), GL::ScaledCellHeight / LineHeight() - 5);
    const int saved = GL::ScaledCellHeight;
    GL::ScaledCellHeight = LineHeight() * 8 + 3;
    EXPECT_EQ(SearchBox::VisibleRows(), 3);
    Type("heart");
    // Seven prefix rows for three visible rows: no partial ones, one merge.
    EXPECT_EQ(box->GetResults().size(), 6u);
    EXPECT_EQ(box->GetListHeight(), 3 * LineHeight() + 8 + LineHeight());
    GL::ScaledCellHeight = LineHeight() * 4;
    EXPECT_EQ(SearchBox::VisibleRows(), 0);
    GL::ScaledCellHeight = saved;
}

TEST_F(SearchBoxTest, TypingOpensTheListAndEmptyingTheTextResetsIt) {
    Type("heart");
    EXPECT_EQ(Uids(box->GetResults()), (std::vector<std::int32_t>{CardiacNotch, Heart, HeartApex, HeartValve, HeartWall,
                                                                  Myocardium, CardiacNotch, LeftHeartBorder,
                                                                  Pericardium}));
    EXPECT_GT(box->GetListWidth(), 0);
    // An open list keeps the keyboard focus on the box.
    Control::SetFocused(nullptr);
    box->OnUpdate();
    EXPECT_EQ(Control::GetFocused(), box);
    Type("");
    EXPECT_TRUE(box->GetResults().empty());
    EXPECT_EQ(box->GetLastText(), "");
}

// Key presses of Enter and Escape (their virtual keys + 256) are no keys
// of the box; their characters are.
TEST_F(SearchBoxTest, KeyPressesOfEnterAndEscapeDoNothing) {
    Type("heart");
    const std::size_t rows = box->GetResults().size();
    for (int key : {256 + platform::VK_RETURN, 256 + platform::VK_ESCAPE}) {
        const testsupport::LogCapture log;
        EXPECT_FALSE(box->OnKey(key)) << key;
        EXPECT_EQ(box->GetResults().size(), rows) << key;
        for (const std::string& message : log.Messages())
            EXPECT_EQ(message.find("Key Pressed"), std::string::npos) << message;
    }
    EXPECT_TRUE(Selected().empty());
}

TEST_F(SearchBoxTest, EachKeyIsLogged) {
    const testsupport::LogCapture log;
    EXPECT_TRUE(box->OnKey('l'));
    EXPECT_TRUE(box->OnKey(256 + platform::VK_LEFT));
    EXPECT_TRUE(log.HasMessage("Key Pressed (108, 'l')"));
    EXPECT_TRUE(log.HasMessage("Key Pressed (293, '%')"));
    EXPECT_EQ(box->GetText(), "l");
}

// Enter on a single row chooses it and submits; the tool bar's handler of
// the submitted signal submits again, so the document selects it twice.
TEST_F(SearchBoxTest, EnterOnOneRowChoosesAndSubmitsThenTheSignalSubmitsAgain) {
    std::vector<std::string> signalled;
    const boost::signals2::scoped_connection connection =
        box->Submitted().connect([&](std::shared_ptr<SearchBox> sender, String text) {
            signalled.push_back(text);
            sender->Submit();
        });
    Type("sac of");
    ASSERT_EQ(Uids(box->GetResults()), (std::vector<std::int32_t>{Pericardium}));
    const testsupport::LogCapture log;
    EXPECT_TRUE(box->OnKey(13));
    EXPECT_TRUE(log.HasMessage("Key Pressed (13, '\r')"));
    EXPECT_TRUE(log.HasMessage("Enter Key Hit - Navigating to URL"));
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{Pericardium, Pericardium}));
    EXPECT_EQ(signalled, (std::vector<std::string>{"sac of"}));
    EXPECT_EQ(box->GetChosenUid(), Pericardium);
    EXPECT_TRUE(box->GetResults().empty());
    // The next frame does not reopen the list for the same text.
    box->OnUpdate();
    EXPECT_TRUE(box->GetResults().empty());
}

TEST_F(SearchBoxTest, EscapeClearsTheListAndTheChoice) {
    Type("sac of");
    ASSERT_TRUE(box->OnKey(13));
    Type("heart");
    ASSERT_FALSE(box->GetResults().empty());
    const testsupport::LogCapture log;
    EXPECT_TRUE(box->OnKey(27));
    EXPECT_TRUE(log.HasMessage("Key Pressed (27, '\x1b')"));
    EXPECT_TRUE(log.HasMessage("Key Pressed (VK_ESC)"));
    EXPECT_TRUE(box->GetResults().empty());
    EXPECT_EQ(box->GetChosenUid(), 0);
}

// While a structure is chosen every submission opens it, whatever the text.
TEST_F(SearchBoxTest, AChosenStructureIsOpenedWhateverTheText) {
    Type("sac of");
    ASSERT_TRUE(box->OnKey(13));
    Type("zz");
    box->Submit();
    EXPECT_EQ(Selected().back(), Pericardium);
    box->Reset();
    EXPECT_EQ(box->GetChosenUid(), 0);
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(Control::GetFocused(), box);
}

TEST_F(SearchBoxTest, TwoCharactersSubmitNothingAndKeepTheList) {
    Type("he");
    ASSERT_FALSE(box->GetResults().empty());
    const String title = form->GetText();
    std::atomic<int> started{0};
    SearchBox::SetSearchStartedHook([&] { ++started; });
    box->Submit();
    EXPECT_FALSE(box->GetResults().empty());
    EXPECT_FALSE(SearchBox::IsSearchRunning());
    RenderTaskQueue::RunAll();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(form->GetText(), title);
    EXPECT_TRUE(Selected().empty());
}

// Waits for the search thread to end and runs the page's task.
void FinishSearch() {
    ASSERT_TRUE(testsupport::WaitUntil([] { return !SearchBox::IsSearchRunning(); }));
    ASSERT_TRUE(testsupport::WaitUntil([] { return RenderTaskQueue::WaitingCount() > 0; }));
    RenderTaskQueue::RunAll();
}

TEST_F(SearchBoxTest, AFullSearchShowsItsPageUnderTheHeading) {
    Type("Left lung");
    box->Submit();
    EXPECT_TRUE(box->GetResults().empty());
    FinishSearch();
    EXPECT_EQ(form->GetText(), "Your search for Left lung returned the follow results: \n\n");
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(Selected().empty());
    // The page's links, laid out by the page's own task; a link's label
    // keeps the line's leading tab.
    RenderTaskQueue::RunAll();
    const std::vector<std::string> rows = hypertexttest::Describe(Rows());
    for (std::int32_t uid : {LeftLung, LungLeftLobe, UpperLobe, RightLung, LeftKidney}) {
        const std::string link = "link " + std::to_string(uid) + ":\t" + std::string(Element::Find(uid)->GetName());
        EXPECT_TRUE(std::find(rows.begin(), rows.end(), link) != rows.end()) << link;
    }
}

TEST_F(SearchBoxTest, OneAbsoluteMatchSelectsItAndShowsNoPage) {
    Type("left kidney");
    const String title = form->GetText();
    box->Submit();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !Selected().empty(); }));
    ASSERT_TRUE(testsupport::WaitUntil([] { return !SearchBox::IsSearchRunning(); }));
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{LeftKidney}));
    EXPECT_EQ(form->GetText(), title);
}

// A search held by the hook: the progress form is up; a second search is
// dropped at once; when the first ends the form is gone.
TEST_F(SearchBoxTest, ASearchWhileOneRunsIsDroppedAndTheProgressFormShows) {
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    SearchBox::SetSearchStartedHook([&] {
        ++started;
        entered.set_value();
        released.wait();
    });
    Type("left lung");
    box->Submit();
    entered.get_future().wait();
    EXPECT_TRUE(SearchBox::IsSearchRunning());
    std::shared_ptr<ProgressBarForm> progress;
    for (const Control::ControlPtr& child : root->CopyChildren())
        if (child->name == "SearchProgressForm") progress = std::dynamic_pointer_cast<ProgressBarForm>(child);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->bar->GetText(), "Searching Database...");
    EXPECT_FALSE(progress->IsHidden());

    // Returns at once, without a progress form or a page.
    box->RunSearch("right lung");
    EXPECT_EQ(started, 1);

    release.set_value();
    FinishSearch();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(form->GetText(), "Your search for left lung returned the follow results: \n\n");
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    for (const Control::ControlPtr& child : root->CopyChildren()) EXPECT_NE(child->name, "SearchProgressForm");
}

// The search reads the text as it was submitted, not as it is when the
// thread gets to it.
TEST_F(SearchBoxTest, TheSearchTakesTheTextAsItWasSubmitted) {
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    SearchBox::SetSearchStartedHook([&] {
        entered.set_value();
        released.wait();
    });
    Type("left lung");
    box->Submit();
    entered.get_future().wait();
    box->SetText("right lung");
    release.set_value();
    FinishSearch();
    EXPECT_EQ(form->GetText(), "Your search for left lung returned the follow results: \n\n");
}

// --- The mouse ---

TEST_F(SearchBoxTest, HoverSelectsARowAndHighlightsItsStructure) {
    Type("heart");
    MouseEventArgs e = AtRow(1);
    box->OnMouseMove(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(box->GetSelectedIndex(), 1);
    EXPECT_TRUE(box->IsExpanded());
    EXPECT_EQ(Uids(Element::GetHighlightList()), (std::vector<std::int32_t>{Heart}));
    MouseEventArgs next = AtRow(2);
    box->OnMouseMove(next);
    EXPECT_EQ(Uids(Element::GetHighlightList()), (std::vector<std::int32_t>{HeartApex}));
}

TEST_F(SearchBoxTest, ShiftClickShowsOrHidesARowOnBothSidesAndKeepsTheList) {
    Type("heart");
    Element* heart = Element::Find(Heart);
    ASSERT_FALSE(heart->shownLeft || heart->shownRight);
    MouseEventArgs first = AtRow(1, MouseEventType::LeftRelease);
    first.shiftKey = true;
    box->OnLeftClick(first);
    EXPECT_TRUE(first.consumed);
    EXPECT_TRUE(heart->shownLeft && heart->shownRight);
    EXPECT_EQ(box->GetResults().size(), 9u);
    // Shown on one side counts as shown: both sides hide.
    Element::SetVisible(heart, {false, true, false});
    MouseEventArgs second = AtRow(1, MouseEventType::LeftRelease);
    second.shiftKey = true;
    box->OnLeftClick(second);
    EXPECT_FALSE(heart->shownLeft || heart->shownRight);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(box->GetChosenUid(), 0);
}

TEST_F(SearchBoxTest, ARowClickChoosesAndSubmits) {
    Type("heart");
    MouseEventArgs e = AtRow(2, MouseEventType::LeftRelease);
    box->OnLeftClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(box->GetChosenUid(), HeartApex);
    EXPECT_EQ(box->GetText(), "Heart apex");
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{HeartApex}));
    EXPECT_EQ(Uids(Element::GetHighlightList()), (std::vector<std::int32_t>{HeartApex}));
    EXPECT_TRUE(box->GetResults().empty());
    box->OnUpdate();
    EXPECT_TRUE(box->GetResults().empty());
}

TEST_F(SearchBoxTest, AClickOutsideActsAsEscapeAndStaysUnconsumed) {
    Type("heart");
    MouseEventArgs outside(BoxLeft + BoxWidth + 200, BoxTop + 300, 0);
    outside.type = MouseEventType::LeftRelease;
    // The open list takes every event.
    EXPECT_TRUE(box->HitTest(outside));
    EXPECT_FALSE(box->HitTestList(outside));
    const testsupport::LogCapture log;
    box->OnLeftClick(outside);
    EXPECT_FALSE(outside.consumed);
    EXPECT_TRUE(log.HasMessage("Key Pressed (VK_ESC)"));
    EXPECT_TRUE(box->GetResults().empty());
    EXPECT_FALSE(box->HitTest(outside));
}

TEST_F(SearchBoxTest, ARightClickEmptiesTheListAndDropsTheFocus) {
    Type("heart");
    box->Focus();
    MouseEventArgs e = AtRow(0, MouseEventType::RightRelease);
    box->OnRightClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_TRUE(box->GetResults().empty());
    EXPECT_NE(Control::GetFocused(), box);
}

TEST_F(SearchBoxTest, ThePanelBoundsAreInclusive) {
    Type("heart");
    const int panelTop = BoxTop + box->GetHeight();
    const int right = BoxLeft + box->GetListWidth();
    const int bottom = panelTop + box->GetListHeight();
    EXPECT_TRUE(box->HitTestList(MouseEventArgs(right, bottom, 0)));
    EXPECT_FALSE(box->HitTestList(MouseEventArgs(right + 1, bottom, 0)));
    EXPECT_FALSE(box->HitTestList(MouseEventArgs(right, bottom + 1, 0)));
}

}  // namespace
