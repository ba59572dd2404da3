// The hypertext form: its buttons, the history of visited structures, the
// way a navigation brings the form back on screen, and the buttons asking
// the document to select.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl/view/Viewport.h"
#include "info/support/HypertextFixture.h"

namespace {

// Each test calls the form's own methods and then reads back its history, its page rows and
// Selected(), the uids the document was asked to select. Page layout runs as a queued render task,
// so a test that looks at rows has to drain the queue first.
class HTMLFormPages : public hypertexttest::HypertextFixture {};

// A step of a history case: a navigation to a uid (>= 0), or a button.
constexpr std::int32_t BackStep = -1;
// Both markers are negative so that one list can mix them with uids. The loop tests for them
// before it takes a step as a uid.
constexpr std::int32_t ForwardStep = -2;

}  // namespace

TEST_F(HTMLFormPages, TheButtonsCarryTheirPicturesTooltipsAndTheFormResizesAtEveryEdge) {
    struct Case {
        std::shared_ptr<PictureButton> button;
        const char* name;
        const char* tooltip;
    };
    for (const Case& c :
         std::vector<Case>{{form->backButton, "Back", "Back to the previous page."},
                           {form->forwardButton, "Forward",
                            "Forward to the next page (if you have previously gone back)."},
                           {form->refreshButton, "Refresh", "Refresh the current page."}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(c.button->name), c.name);
        EXPECT_EQ(std::string(c.button->GetTooltip()), c.tooltip);
        EXPECT_EQ(c.button->GetWidth(), LineHeight() * 4);
        EXPECT_NE(c.button->normal->GetId(), 0u) << "the built-in picture is there";
    }
    EXPECT_TRUE(form->resizableLeft && form->resizableRight && form->resizableTop && form->resizableBottom);
    EXPECT_TRUE(form->IsHidden()) << "made hidden";
}

// The first case traced: 1, 2, 3 give a history of three with index 2. Back selects 2 and moves to
// index 1, and the following step 2 equals the current uid, so it adds nothing. Back and 1 do the
// same at index 0. Then 4 drops 2 and 3, which leaves {1, 4} with index 1.
TEST_F(HTMLFormPages, TheHistoryKeepsTheVisitedUidsAndDropsThePagesAheadOfANewOne) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> steps;
        std::vector<std::int32_t> history;
        std::int32_t index;
        // The uids the buttons asked for, in order. Plain navigations add nothing here, so 1, 2, 3
        // and 4 of the first case are absent and only the two Back steps show.
        std::vector<std::int32_t> selected;
    };
    for (const Case& c : std::vector<Case>{
             {"A B C, Back, Back, D", {1, 2, 3, BackStep, 2, BackStep, 1, 4}, {1, 4}, 1, {2, 1}},
             {"then Forward does nothing", {1, 2, 3, BackStep, 2, BackStep, 1, 4, ForwardStep}, {1, 4}, 1, {2, 1}},
             {"Back at the first page", {1, BackStep}, {1}, 0, {}},
             {"Forward at the last page", {1, 2, ForwardStep}, {1, 2}, 1, {}},
             {"Back then Forward", {1, 2, BackStep, 1, ForwardStep, 2}, {1, 2}, 1, {1, 2}},
             {"the same uid again", {5, 5}, {5}, 0, {}},
         }) {
        SCOPED_TRACE(c.name);
        // Every case gets a new form, because the history lives in the form and would otherwise
        // carry over from the case before.
        TheHTMLForm.Set(nullptr);
        form = std::make_shared<HTMLForm>("HTMLForm", 110, 10, 640, 470);
        TheHTMLForm.Set(form);
        SetInfoHooks({});
        SetInfoHooks(RecordingHooks());
        // The recorded selections are not assumed to start empty for each case, so the length is
        // noted here and only what follows it is compared.
        const std::size_t selectedBefore = Selected().size();
        for (const std::int32_t step : c.steps) {
            if (step == BackStep)
                form->Back();
            else if (step == ForwardStep)
                form->Forward();
            else
                form->NavigateToURL(step);  // as the document's selection does after a button
        }
        EXPECT_EQ(form->GetHistory(), c.history);
        EXPECT_EQ(form->GetHistoryIndex(), c.index);
        const std::vector<std::int32_t> all = Selected();
        EXPECT_EQ(std::vector<std::int32_t>(all.begin() + std::ptrdiff_t(selectedBefore), all.end()), c.selected);
        // Runs the tasks this case queued before the next case replaces the form.
        RenderTaskQueue::RunAll();
    }
}

TEST_F(HTMLFormPages, TheSameUidPutsTheWaitingPageUpAgain) {
    const std::int32_t uid = NamedStructure("Again");
    form->NavigateToURL(uid);
    RenderTaskQueue::RunAll();
    // ShowText replaces the page but leaves the history alone, so the uid is still the current
    // entry when it is navigated to again. That navigation must add no second entry, yet must
    // still put the waiting page up.
    form->ShowText("other", "");
    RenderTaskQueue::RunAll();
    form->NavigateToURL(uid);
    EXPECT_EQ(form->GetHistory(), std::vector<std::int32_t>{uid});
    EXPECT_EQ(std::string(form->textControl->GetPageText()), std::string(WaitingPageText(uid)));
    RenderTaskQueue::RunAll();
    EXPECT_EQ(hypertexttest::Describe(Rows())[0], "text:Name");
}

// The top and the left are judged apart, and only the one out of range goes back to 100. The top
// may reach H - 11 but not H - 10. The left is judged by the form's centre: W - w / 2 puts it on
// the right edge and is kept, one pixel more is not.
TEST_F(HTMLFormPages, ANavigationBringsAFormThatLeftTheGuiBackOnScreen) {
    struct Case {
        const char* name;
        int top, left;
        int wantTop, wantLeft;
    };
    const int H = GL::ScaledCellHeight, W = GL::ScaledCellWidth;
    const int w = form->GetWidth();
    for (const Case& c : std::vector<Case>{{"top above the GUI", -5, 10, 100, 10},
                                           {"top 10 short of the bottom", H - 10, 10, 100, 10},
                                           {"top 11 short of the bottom", H - 11, 10, H - 11, 10},
                                           {"centre right of the GUI", 50, W - w / 2 + 1, 50, 100},
                                           {"centre on the right edge", 50, W - w / 2, 50, W - w / 2},
                                           {"centre left of the GUI", 50, -w / 2 - 1, 50, 100}}) {
        SCOPED_TRACE(c.name);
        form->top = c.top;
        form->left = c.left;
        // The uid is the same in every case, so from the second case on this is a repeated
        // navigation. It must still correct the position and show the form.
        form->NavigateToURL(9);
        EXPECT_EQ(form->GetTop(), c.wantTop);
        EXPECT_EQ(form->GetLeft(), c.wantLeft);
        EXPECT_FALSE(form->IsHidden());
    }
}

TEST_F(HTMLFormPages, RefreshSelectsTheCurrentStructureAndNothingOnATextPage) {
    form->NavigateToURL(31);
    form->Refresh();
    // A text page has no structure, so the second Refresh finds no uid to select and 31 is
    // recorded once only.
    form->ShowText("text", "");
    form->Refresh();
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{31});
}

TEST_F(HTMLFormPages, WithoutADocumentTheButtonsDoNothing) {
    form->NavigateToURL(1);
    form->NavigateToURL(2);
    // Empty hooks leave no selection function to call. Back must then keep its index at 1 as well,
    // or the history would point at a page that was never asked for.
    SetInfoHooks({});
    form->Back();
    form->Refresh();
    EXPECT_EQ(form->GetHistoryIndex(), 1);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(HTMLFormPages, AButtonClickReachesItsHandler) {
    form->NavigateToURL(1);
    form->NavigateToURL(2);
    // Goes through the button instead of calling Back directly, so it fails if the button is not
    // connected to its handler.
    form->backButton->PerformClick();
    EXPECT_EQ(Selected(), std::vector<std::int32_t>{1});
}
