// The information form itself: its caption, buttons and their tooltips,
// the save and load types it registers, Clear, the "--no-infoform" switch,
// revealing a structure, and the scroller that follows the tree's rows.
#include <gtest/gtest.h>

#include <string>

#include "gui/scrolling/ScrollingControl.h"
#include "info/support/InfoFormFixture.h"
#include "support/LogCapture.h"

namespace {

using InfoFormTest = infoformtest::InfoFormFixture;

}  // namespace

TEST_F(InfoFormTest, TheCaptionIsInfoUntilATitleTextIsSet) {
    form->OnUpdate();
    EXPECT_EQ(std::string(form->GetText()), "Info");
    form->SetTitleText("Male Chest");
    form->OnUpdate();
    EXPECT_EQ(std::string(form->GetText()), "Info - Male Chest");
    // An empty title must remove the separator too, giving "Info" and not "Info - ".
    form->SetTitleText("");
    form->OnUpdate();
    EXPECT_EQ(std::string(form->GetText()), "Info");
}

TEST_F(InfoFormTest, HasItsThreeButtonsAndTheTreeInItsScroller) {
    struct Expected {
        std::shared_ptr<PictureButton> button;
        const char* name;
        const char* tooltip;
    };
    // Each row pairs a button with its name and tooltip. The pointers are copied here, so a button
    // that was not made shows up as null at the ASSERT below, before it is dereferenced.
    for (const Expected& e : {Expected{form->clearButton, "ButtonClear", "Clears all enabled items in the hierarchy."},
                              Expected{form->saveButton, "SaveButton", "Saves the current info panel for later."},
                              Expected{form->loadButton, "ButtonLoad", "Loads the current info panel from a file."}}) {
        ASSERT_TRUE(e.button);
        EXPECT_EQ(std::string(e.button->name), e.name);
        EXPECT_EQ(std::string(e.button->GetTooltip()), e.tooltip);
        EXPECT_TRUE(form->Contains(e.button)) << e.name;
    }
    EXPECT_EQ(std::string(form->infoList->name), "InfoList");
    EXPECT_EQ(std::string(form->tumorScroll->name), "TumorScroll");
    // The scroller holds the very list the form keeps in infoList, so rows built there are the
    // rows it scrolls.
    EXPECT_EQ(form->tumorScroll->GetContent(), form->infoList);
    EXPECT_TRUE(form->Contains(form->tumorScroll));
}

TEST_F(InfoFormTest, RegistersTheHierarchyTypeWithTheSaveAndLoadForms) {
    // A count of exactly one guards the index below and also catches a type registered twice.
    ASSERT_EQ(TheSaveForm->types.size(), 1u);
    EXPECT_EQ(std::string(TheSaveForm->types[0]->name), "Hierarchy");
    EXPECT_EQ(std::string(TheSaveForm->types[0]->description), "This saves the currently visible objects to a file.");
    EXPECT_EQ(std::string(TheSaveForm->types[0]->extension), ".info");
    ASSERT_EQ(TheLoadForm->types.size(), 1u);
    EXPECT_EQ(std::string(TheLoadForm->types[0]->name), "Hierarchy");
    EXPECT_EQ(std::string(TheLoadForm->types[0]->description), "This loads a list of visible objects from a file.");
    EXPECT_EQ(std::string(TheLoadForm->types[0]->extension), ".info");
    // The load form's Replace reaches the form: a missing file fails.
    EXPECT_FALSE(TheLoadForm->types[0]->replaceLoader(Path("missing.info")));
}

TEST_F(InfoFormTest, SaveAndLoadButtonsLogAndShowTheSharedForms) {
    // Both forms are hidden first, so that finding them shown afterwards can be put down to the
    // clicks.
    TheSaveForm->Hide();
    TheLoadForm->Hide();
    testsupport::LogCapture log;
    // The handler is called directly with its button as the argument, so no mouse position or
    // layout is involved.
    form->saveButton->click(form->saveButton);
    EXPECT_TRUE(log.HasMessage("Info Save Button Hit"));
    EXPECT_FALSE(TheSaveForm->hidden);
    form->loadButton->click(form->loadButton);
    EXPECT_TRUE(log.HasMessage("Info Load Button Hit"));
    EXPECT_FALSE(TheLoadForm->hidden);
}

TEST_F(InfoFormTest, ClearHidesTheTreesStructuresOnly) {
    Element::SetVisible(leafA->element, {.left = true, .right = true, .emit = true});
    // outside is shown but has no node in the tree, so Clear, which works on the tree's
    // structures, must leave it.
    Element::SetVisible(outside, {.left = true, .emit = true});
    SetNodeExpanded(branch, true);
    form->clearButton->click(form->clearButton);
    EXPECT_EQ(ShownOfAll(), Uids({outside}));
    EXPECT_TRUE(IsNodeExpanded(branch)) << "the expansion stays";
}

TEST_F(InfoFormTest, UnderNoInfoFormTheTreeNeverLoadsWhileTheFormIsMade) {
    // No hierarchy list in the working directory: an enabled load says so.
    form->LoadHierarchy(1);
    EXPECT_TRUE(box->IsShown());
    // Hidden again so that the later check speaks for the disabled form's load alone.
    box->Hide();
    // The switch has to be set before the form is constructed, and it stays set through
    // LoadHierarchy. It is a setting shared by all forms, so it is put back right after the load.
    SetInfoFormDisabled(true);
    const auto disabled = std::make_shared<InfoForm>("InfoForm", 125, 100, 500, 600);
    disabled->LoadHierarchy(1);
    SetInfoFormDisabled(false);
    EXPECT_FALSE(box->IsShown());
    EXPECT_TRUE(disabled->infoList->GetBodyAreaList().empty());
    // The switch stops the tree from loading but not the form from being built: the buttons exist
    // and belong to it.
    EXPECT_TRUE(disabled->clearButton && disabled->saveButton && disabled->loadButton);
    EXPECT_TRUE(disabled->Contains(disabled->clearButton));
}

TEST_F(InfoFormTest, RevealingAStructureExpandsItsAncestorsAndShowsItsRow) {
    // Reference structures have positive uids.
    Node(910, leafB, Element::FindOrCreate(3100001), "Deep");
    // Starting with all nodes collapsed proves that the open ancestors checked below were opened
    // by RevealItem.
    hidden->CollapseAll();
    form->RevealItem(3100001);
    // The rows are read after the queued work has run, since building them is left to the render
    // task queue.
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(IsNodeExpanded(group));
    EXPECT_TRUE(IsNodeExpanded(branch));
    EXPECT_TRUE(IsNodeExpanded(leafB));
    // Leaf A is a sibling on the way and no ancestor of Deep, so it must stay closed.
    EXPECT_FALSE(IsNodeExpanded(leafA));
    std::vector<std::string> names;
    for (const auto& row : form->infoList->GetRows()) names.push_back(row->GetText());
    // The rows run depth first: Group, Branch, its leaves, Deep beneath Leaf B, then Other. Deep
    // has a row because all three nodes above it are open.
    EXPECT_EQ(names, (std::vector<std::string>{"Group", "Branch", "Leaf A", "Leaf B", "Deep", "Other"}));
}

TEST_F(InfoFormTest, TheScrollerFollowsTheRowsOfEachBuild) {
    // Forty more rows than fit in a short form.
    const auto small = std::make_shared<InfoForm>("InfoForm", 125, 100, 500, 200);
    // The short form replaces the fixture's as the shared one, and joins the root, before any rows
    // are built for it.
    TheInfoForm.Set(small);
    root->AddChild(small);
    // Ids 1000 to 1039 keep the new nodes apart from those the fixture uses. All forty hang under
    // other, so one flag adds or removes them together.
    for (int i = 0; i < 40; ++i) Node(1000 + i, other, Structure("Many"), "Many");
    SetNodeExpanded(other, true);
    small->infoList->SetCurrentRoot(hidden);
    small->infoList->Rebuild();
    RenderTaskQueue::RunAll();
    // Forty children and the rows above them must give more than forty line heights, well past a
    // form 200 high.
    EXPECT_GT(small->infoList->GetHeight(), 40 * LineHeight());
    EXPECT_EQ(small->tumorScroll->scrollMode, ScrollingControl::ModeVerticalBar);
    // Collapsed again, the rows fit and the bar goes.
    SetNodeExpanded(other, false);
    small->infoList->Rebuild();
    RenderTaskQueue::RunAll();
    // Two modes are excluded because either would show a vertical bar; a horizontal bar is still
    // accepted.
    EXPECT_NE(small->tumorScroll->scrollMode, ScrollingControl::ModeVerticalBar);
    EXPECT_NE(small->tumorScroll->scrollMode, ScrollingControl::ModeBothBars);
}
