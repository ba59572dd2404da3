// The pages of the text control: the waiting page and the refusal, the rows
// a text gives (one per line, each followed by the tiny spacer, an empty
// structure link without one), and ShowText's empty page until the layout
// task has run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/support/HypertextFixture.h"

namespace {

using hypertexttest::Describe;

// Text goes in by two ways. SetPage and ShowText leave the layout to a queued task, so rows appear
// only after RunAll, while BuildFromText makes them at once.
class TextControlPages : public hypertexttest::HypertextFixture {};

// The trailing space belongs to the page's text and is kept in the row, so it must stay in this
// string.
const std::string Wait = "text:Please wait while we retrieve the information you requested. ";

}  // namespace

// SetPage sets the uid and the title and announces the page at once, and only the rows wait for
// the task. Six lines with a spacer after each give the twelve entries expected at the end.
TEST_F(TextControlPages, TheWaitingPageGivesSixRowsEachWithItsSpacerAndTheStructuresNameAsTitle) {
    const std::int32_t uid = NamedStructure("Waiting Heart");
    form->textControl->SetPage(uid);
    EXPECT_EQ(form->textControl->GetCurrentUid(), uid);
    EXPECT_EQ(std::string(form->GetText()), "Waiting Heart") << "the title";
    ASSERT_EQ(Announced().size(), 1u);
    EXPECT_EQ(Announced()[0], std::string(WaitingPageText(uid)));
    EXPECT_TRUE(Rows().empty()) << "laid out by the task";
    RenderTaskQueue::RunAll();
    const std::string link = "link " + std::to_string(uid) + ":\tWaiting Heart";
    EXPECT_EQ(Describe(Rows()), (std::vector<std::string>{"text:Name", "spacer", link, "spacer", "HR", "spacer",
                                                          "text:", "spacer", Wait, "spacer", "text:", "spacer"}));
}

TEST_F(TextControlPages, WithoutADocumentTheRefusalIsThePageAndNothingIsAnnounced) {
    // With no document to ask, SetPage stores the refusal text in place of the waiting page. The
    // test then builds that text itself to look at its rows.
    SetInfoHooks({});
    const std::int32_t uid = NamedStructure("Refused Lung");
    form->textControl->SetPage(uid);
    EXPECT_TRUE(Announced().empty());
    EXPECT_EQ(std::string(form->textControl->GetPageText()), std::string(RefusalPageText(uid)));
    form->textControl->BuildFromText(form->textControl->GetPageText(), PageTextOrigin::Program);
    const std::vector<std::string> rows = Describe(Rows());
    ASSERT_EQ(rows.size(), 12u);
    // Each line takes two entries, a row and its spacer, so index 8 is the fifth line, the place
    // where the waiting page has its message.
    EXPECT_EQ(rows[8],
              "text:We apologize, but this information is only available if you have the required permissions. ");
}

TEST_F(TextControlPages, TheWaitingPageWithTwoMessageLinesCountsEightRows) {
    const std::int32_t uid = NamedStructure("Seven");
    // The text has eight line feeds and so eight lines, the blank ones included, which makes
    // sixteen entries. The last line feed adds no ninth line, and the "<BR>" after the link gives
    // no row.
    form->textControl->BuildFromText("Name\n\t<{" + String(uid) + "}><BR>\n<HR>\n\nFirst message\n\nSecond message\n\n",
                                     PageTextOrigin::Program);
    const std::string link = "link " + std::to_string(uid) + ":\tSeven";
    EXPECT_EQ(Describe(Rows()),
              (std::vector<std::string>{"text:Name", "spacer", link, "spacer", "HR", "spacer", "text:", "spacer",
                                        "text:First message", "spacer", "text:", "spacer", "text:Second message",
                                        "spacer", "text:", "spacer"}));
}

// A structure link's label gets a leading tab unless it already has one, so ", Heart" and ",
// \tTabbed" both end up with exactly one. The spacer is left out when the label is empty: for a
// uid without a structure, for "<{123,}>" and for a bare "<{".
TEST_F(TextControlPages, EachLineBecomesItsRowAndAnEmptyStructureLinkHasNoSpacer) {
    const std::int32_t heart = NamedStructure("Heart");
    const std::int32_t unknown = 2000000123;
    // The case needs a uid that no structure has, because a name found for it would give the link
    // a label and a spacer.
    ASSERT_EQ(Element::Find(unknown), nullptr);
    struct Case {
        std::string text;
        std::vector<std::string> rows;
    };
    const std::string h = std::to_string(heart);
    for (const Case& c : std::vector<Case>{
             {"", {}},
             {"<{" + h + ", Heart}>", {"link " + h + ":\tHeart", "spacer"}},
             {"<{" + h + ",Heart}>", {"link " + h + ":\teart", "spacer"}},
             {"<{" + h + "}>", {"link " + h + ":\tHeart", "spacer"}},
             {"<{" + h + ", \tTabbed}>", {"link " + h + ":\tTabbed", "spacer"}},
             {"See <{" + h + ", Heart}> here", {"link " + h + ":\tHeart", "spacer"}},
             {"<{" + std::to_string(unknown) + "}>\nnext", {"link " + std::to_string(unknown) + ":", "text:next", "spacer"}},
             {"<{123,}>\n<{", {"link 123:", "link 0:"}},
             {"<[{address, Example}]>", {"web address:\tExample", "spacer"}},
             {"<[{http://a.example}]>", {"web http://a.example:\thttp://a.example", "spacer"}},
             {"a <HR> b\nplain\r\n", {"HR", "spacer", "text:plain\r", "spacer"}},
             {"<({})>", {"PictureControl", "spacer"}},
         }) {
        SCOPED_TRACE(c.text);
        // All cases use the same control, so each build must also remove the rows of the case
        // before.
        form->textControl->BuildFromText(c.text, PageTextOrigin::Program);
        EXPECT_EQ(Describe(Rows()), c.rows);
    }
}

TEST_F(TextControlPages, ShowTextShowsAHiddenFormWithAnEmptyPageUntilTheTaskRunsAndKeepsTheHistory) {
    form->NavigateToURL(NamedStructure("Before"));
    RenderTaskQueue::RunAll();
    ASSERT_FALSE(Rows().empty());
    // Copied before the text page is shown, to prove below that such a page adds no entry and
    // drops none.
    const std::vector<std::int32_t> history = form->GetHistory();
    form->Hide();
    form->ShowText("one\ntwo", "");
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(Rows().empty()) << "emptied at once";
    // -1 stands for a page that belongs to no structure.
    EXPECT_EQ(form->textControl->GetCurrentUid(), -1);
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Describe(Rows()), (std::vector<std::string>{"text:one", "spacer", "text:two", "spacer"}));
    EXPECT_EQ(form->GetHistory(), history);
}

// The call only queues the work, so it can be made away from the form. One RunAll is enough for
// the form to be shown, titled and laid out.
TEST_F(TextControlPages, PostShowTextShowsTheTextOnTheGlobalFormWithItsTitle) {
    form->Hide();
    PostShowText("found\n", "Search");
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(std::string(form->GetText()), "Search");
    EXPECT_EQ(Describe(Rows()), (std::vector<std::string>{"text:found", "spacer"}));
}
