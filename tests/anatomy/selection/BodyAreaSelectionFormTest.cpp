// The body-area selection form on the tiny phantom's tables: the wizard's
// steps and what each clears, the body areas the packages allow, the site
// list and the staging boxes, and what "Finish" hands the document. The
// pages are drawn and saved for a person to look at.
#include <gtest/gtest.h>

#include <ostream>

#include "anatomy/selection/BodyAreaSelectionFixture.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/AutoLayout.h"
#include "gui/scrolling/ScrollingControl.h"
#include "support/LogCapture.h"

namespace {

using selectiontest::SelectionFixture;

// Walks the form through its steps by synthetic clicks, from sex to body area to tumour site and
// staging, and checks the page, the buttons, the labels and the boxes after each click. The
// fixture's hooks stand in for the document: the installed packages feed the area buttons, and
// what Finish or the information button hands on lands in vectors the tests compare. Clicks have
// to follow the wizard's order, since an area can be clicked only after a sex and a site only
// after an area. Finish takes effect through the render task queue, so its results are read after
// the queue is drained. Two parameterised suites cover the package combinations and the sides.
class BodyAreaSelection : public SelectionFixture {};

// --- The steps ---

TEST_F(BodyAreaSelection, StartsOnTheSexPageWithOnlyResetWorking) {
    EXPECT_EQ(form->GetText(), "Body Area Selection");
    EXPECT_EQ(form->GetStep(), 0);
    EXPECT_EQ(form->GetShownPage(), form->pages[0]);
    EXPECT_FALSE(form->maleButton->IsHidden());
    EXPECT_TRUE(form->brainButton->IsHidden());
    EXPECT_TRUE(form->sideBox->IsHidden());
    EXPECT_FALSE(form->clearButton->disabled);
    EXPECT_TRUE(form->backButton->disabled);
    EXPECT_TRUE(form->nextButton->disabled);
    EXPECT_TRUE(form->finishButton->disabled);
    EXPECT_TRUE(form->cancelButton->disabled);
    // Either condition is enough: the button may be hidden, or it may not be a child of the form
    // at all.
    EXPECT_TRUE(form->nextButton->IsHidden() || !form->HasChild(form->nextButton)) << "Next is never placed";
    EXPECT_EQ(Color(form->chooseSexLabel->textColor), BodyAreaSelectionForm::CurrentStepColor);
    EXPECT_EQ(Color(form->chooseBodyAreaLabel->textColor), BodyAreaSelectionForm::LaterStepColor);
}

TEST_F(BodyAreaSelection, MaleMovesToTheBodyAreaPageAndRecoloursTheSteps) {
    form->maleButton->PerformClick();
    EXPECT_EQ(form->GetStep(), 1);
    EXPECT_EQ(form->GetShownPage(), form->pages[1]);
    EXPECT_TRUE(form->maleButton->IsHidden());
    EXPECT_FALSE(form->headNeckButton->IsHidden());
    // The step's label gives up its prompt for the choice made, so "  ~ Choose Sex" becomes "  ~
    // Male" and stays so while the later steps are current.
    EXPECT_EQ(form->chooseSexLabel->GetText(), "  ~ Male");
    EXPECT_EQ(Color(form->chooseSexLabel->textColor), BodyAreaSelectionForm::FinishedStepColor);
    EXPECT_EQ(Color(form->chooseBodyAreaLabel->textColor), BodyAreaSelectionForm::CurrentStepColor);
    EXPECT_EQ(Color(form->chooseTumorLabel->textColor), BodyAreaSelectionForm::LaterStepColor);
    EXPECT_FALSE(form->backButton->disabled);
    EXPECT_FALSE(form->cancelButton->disabled);
    EXPECT_TRUE(form->finishButton->disabled) << "no body area yet";
}

// --- Body areas by package ---

struct AvailabilityCase {
    // Also becomes the suffix of the generated test's name, so it must be unique in the suite and
    // hold only characters gtest accepts there, with no spaces.
    const char* name;
    std::set<int> packages;
    bool male;
    // Brain, Head and Neck, Chest, Abdomen, Pelvis.
    std::array<bool, 5> enabled;
    // The number a click on each enabled button gives, in the same order.
    std::array<int, 5> numbers;
};

// gtest finds this by argument-dependent lookup and prints the case by its name instead of dumping
// the struct's bytes.
void PrintTo(const AvailabilityCase& c, std::ostream* os) { *os << c.name; }

class BodyAreaAvailability : public SelectionFixture, public testing::WithParamInterface<AvailabilityCase> {};

// Tries all five areas for one sex and one set of packages, going through the wizard afresh for
// each. The button state is checked before the click and the step after it, so a button that only
// looks disabled but still reacts fails too.
TEST_P(BodyAreaAvailability, EnablesTheAreasOfTheInstalledPackagesAndNumbersThem) {
    const AvailabilityCase& c = GetParam();
    // Replaced before the sex is clicked. The hook captures the fixture and reads this set at each
    // call, so the form need not be given new hooks.
    packages = c.packages;
    const std::array<std::shared_ptr<PictureToggleButton>, 5> buttons{
        form->brainButton, form->headNeckButton, form->chestButton, form->abdomenButton, form->pelvisButton};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        (c.male ? form->maleButton : form->femaleButton)->PerformClick();
        ASSERT_EQ(form->GetStep(), 1);
        EXPECT_EQ(!buttons[i]->disabled, c.enabled[i]) << buttons[i]->name;
        buttons[i]->PerformClick();
        // The number is compared for enabled areas only; the zeros in the tables for disabled ones
        // are fillers that are not read.
        if (c.enabled[i]) {
            EXPECT_EQ(form->GetStep(), 2) << buttons[i]->name;
            EXPECT_EQ(form->GetBodyAreaNumber(), c.numbers[i]) << buttons[i]->name;
        } else {
            EXPECT_EQ(form->GetStep(), 1) << "a disabled area cannot be chosen: " << buttons[i]->name;
        }
        // Returns to the sex page whether or not the area click was accepted, so the next round
        // can begin with the sex again.
        form->cancelButton->PerformClick();
    }
}

// Package 6 opens abdomen and pelvis for the female only, and 4 does so for the male. With {1, 6}
// a male therefore gets just head and neck, while a female also gets two areas that both give
// number 6. The brain is open with 5 or 7, and 5 wins when both are installed.
INSTANTIATE_TEST_SUITE_P(
    Packages, BodyAreaAvailability,
    testing::Values(AvailabilityCase{"HeadNeckAndFemaleTrunkForMale", {1, 6}, true, {false, true, false, false, false},
                                     {0, 1, 0, 0, 0}},
                    AvailabilityCase{"HeadNeckAndFemaleTrunkForFemale", {1, 6}, false,
                                     {false, true, false, true, true}, {0, 1, 0, 6, 6}},
                    AvailabilityCase{"BothBrainsGiveFive", {5, 7}, true, {true, false, false, false, false},
                                     {5, 0, 0, 0, 0}},
                    AvailabilityCase{"OnlyTheSecondBrainGivesSeven", {7}, false, {true, false, false, false, false},
                                     {7, 0, 0, 0, 0}},
                    AvailabilityCase{"MaleTrunkGivesFour", {2, 4}, true, {false, false, true, true, true},
                                     {0, 0, 2, 4, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The site list and the staging boxes ---

TEST_F(BodyAreaSelection, ABodyAreaListsItsDistinctSitesSortedWithTheFirstKeysUids) {
    AddMidlineLungCancer();
    Choose(*form->femaleButton, *form->chestButton);
    EXPECT_EQ(form->GetStep(), 2);
    EXPECT_EQ(form->GetShownPage(), form->pages[2]);
    // Thymoma is for neither sex; the two Lung Cancers are one entry.
    ASSERT_EQ(SiteNames(), (std::vector<std::string>{"Lung Cancer"}));
    // The merged entry takes its name and tag from the lower key: 3000001 with target 2000101, not
    // the added 3000010 with target 2000103.
    EXPECT_EQ(Sites()[0]->name, "TumorSite_3000001");
    EXPECT_EQ(Sites()[0]->GetTag(), "2000101");
    for (DropDownBox* box : {form->sideBox.get(), form->cellTypeBox.get(), form->tBox.get(), form->nBox.get()})
        EXPECT_TRUE(box->disabled) << box->name;
}

TEST_F(BodyAreaSelection, SitesOfOneAreaAreSortedByName) {
    TumorStageTable stages = CopyTumorStages();
    // The copies keep everything of record 3000003 but name and key, so all three land in the male
    // head and neck list. Their keys run adrenal, Zygoma, Bone, which differs from the expected
    // order, so a list left in key order would fail.
    for (auto [key, name] : {std::pair{3000020, "adrenal"}, {3000021, "Zygoma"}, {3000022, "Bone"}}) {
        TumorStage stage = stages.at(3000003);
        stage.name = name;
        stage.riskUid = key;
        stages.emplace(key, stage);
    }
    ReplaceTumorStages(std::move(stages));
    Choose(*form->maleButton, *form->headNeckButton);
    // Capital letters sort before small ones in byte order, so "adrenal" comes after "Zygoma"; a
    // sort that ignored case would put it first.
    EXPECT_EQ(SiteNames(), (std::vector<std::string>{"Bone", "Thyroid Cancer", "Zygoma", "adrenal"}))
        << "byte order";
}

TEST_F(BodyAreaSelection, ClickingASiteSelectsSingleValuesAndOffersTheSides) {
    Choose(*form->femaleButton, *form->chestButton);
    Site("Lung Cancer")->PerformClick();
    EXPECT_EQ(form->GetSelectedTumor(), "Lung Cancer");
    EXPECT_EQ(Color(Site("Lung Cancer")->textColor), Color(128, 128, 255, 255)) << "drawn as the selected site";
    // Items() can only find texts it is given as candidates, so the count is what rules out a
    // further entry, such as a blank one.
    EXPECT_EQ(form->sideBox->GetCount(), 2);
    EXPECT_EQ(Items(*form->sideBox, {"Left", "Right", "Midline"}), (std::set<std::string>{"Left", "Right"}));
    EXPECT_FALSE(form->sideBox->disabled);
    // With two possible sides nothing is chosen in advance and the box stays enabled, whereas a
    // box with a single value selects it and is disabled.
    EXPECT_EQ(form->sideBox->GetSelectedText(), "");
    EXPECT_EQ(form->cellTypeBox->GetSelectedText(), "Adenocarcinoma");
    EXPECT_EQ(form->tBox->GetSelectedText(), "2a");
    EXPECT_EQ(form->nBox->GetSelectedText(), "1");
    for (DropDownBox* box : {form->cellTypeBox.get(), form->tBox.get(), form->nBox.get()})
        EXPECT_TRUE(box->disabled) << box->name << " has a single value";
}

TEST_F(BodyAreaSelection, BoxesWithoutAPossibleValueShowThePlaceholder) {
    // The female orbital tumour's cell type is not in the table; the male
    // thyroid cancer has neither T nor N and is midline only.
    Choose(*form->femaleButton, *form->headNeckButton);
    Site("Orbital Tumour")->PerformClick();
    EXPECT_EQ(form->cellTypeBox->GetCount(), 1);
    EXPECT_EQ(form->cellTypeBox->GetSelectedText(), "-");
    EXPECT_EQ(form->cellTypeBox->GetSelectedValue(), "0");
    // A placeholder choice matches no record, so the later boxes have no
    // possible value either.
    EXPECT_EQ(form->tBox->GetSelectedText(), "-");

    // Goes back to the sex page, so that the second patient can be set up with Choose() in the
    // same form.
    form->cancelButton->PerformClick();
    Choose(*form->maleButton, *form->headNeckButton);
    Site("Thyroid Cancer")->PerformClick();
    EXPECT_EQ(form->sideBox->GetSelectedText(), "Midline");
    EXPECT_TRUE(form->sideBox->disabled);
    EXPECT_EQ(form->cellTypeBox->GetSelectedText(), "Squamous Cell Carcinoma");
    for (DropDownBox* box : {form->tBox.get(), form->nBox.get()}) {
        EXPECT_EQ(box->GetCount(), 1) << box->name;
        EXPECT_EQ(box->GetSelectedText(), "-") << box->name;
        EXPECT_EQ(box->GetSelectedValue(), "0") << box->name;
    }
}

TEST_F(BodyAreaSelection, BackFromTheSitesUnchecksTheAreaAndDisablesFinish) {
    Choose(*form->maleButton, *form->chestButton);
    Site("Lung Cancer")->PerformClick();
    ASSERT_FALSE(form->backButton->disabled);
    ASSERT_EQ(form->GetStep(), 2);
    form->backButton->PerformClick();
    EXPECT_EQ(form->GetStep(), 1);
    EXPECT_FALSE(form->chestButton->IsChecked());
    EXPECT_TRUE(form->finishButton->disabled);
    EXPECT_TRUE(form->nextButton->disabled);
    EXPECT_TRUE(form->maleButton->IsChecked()) << "the earlier step keeps its choice";
    EXPECT_EQ(form->chooseBodyAreaLabel->GetText(), "  ~ Choose Body Area");
    // Leaving the page drops the selected site as well, so a later Finish cannot use a site from
    // the area that was left.
    EXPECT_TRUE(form->GetSelectedTumor().empty());
}

TEST_F(BodyAreaSelection, RestartClearsEverything) {
    Choose(*form->maleButton, *form->chestButton);
    Site("Lung Cancer")->PerformClick();
    // Picks a side too, so that the restart has a choice of the user's to clear and not only
    // values the form selected by itself.
    form->sideBox->SelectText("Left", true);
    form->cancelButton->PerformClick();
    EXPECT_EQ(form->GetStep(), 0);
    EXPECT_EQ(form->GetShownPage(), form->pages[0]);
    EXPECT_FALSE(form->maleButton->IsChecked());
    EXPECT_FALSE(form->chestButton->IsChecked());
    EXPECT_TRUE(form->GetSelectedTumor().empty());
    EXPECT_TRUE(Sites().empty());
    for (DropDownBox* box : {form->sideBox.get(), form->cellTypeBox.get(), form->tBox.get(), form->nBox.get()})
        EXPECT_EQ(box->GetCount(), 0) << box->name;
    EXPECT_EQ(form->chooseSexLabel->GetText(), "  ~ Choose Sex");
}

// --- Finish ---

TEST_F(BodyAreaSelection, FinishWithoutASiteStartsTheBareBodyArea) {
    testsupport::LogCapture log;
    Choose(*form->femaleButton, *form->chestButton);
    Finish();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].bodyArea, 2);
    // Without a site there is no record uid, the target and the side are -1, and the last field is
    // 1; every start made with a site selected expects 0 there.
    EXPECT_EQ(started[0].choice, (TumorModeChoice{0, -1, -1, 1}));
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(log.HasMessage("Go Button (Only Body Area)"));
    EXPECT_TRUE(log.HasMessage("Go Button (Only Body Area) (BodyArea=2)"));
}

struct StagedCase {
    const char* name;
    const char* side;
    // In order: the record's key, its target uid, the side as 0 for left, 1 for right and 2 for
    // midline, and a last field that is 0 once a site is selected.
    TumorModeChoice expected;
};

void PrintTo(const StagedCase& c, std::ostream* os) { *os << c.name; }

class FinishStaged : public SelectionFixture, public testing::WithParamInterface<StagedCase> {};

TEST_P(FinishStaged, HandsTheMatchingRecordsUidsAndTheSide) {
    // Gives the one "Lung Cancer" entry two records, so the side decides which is handed over:
    // left and right lead to 3000001, midline to 3000010.
    AddMidlineLungCancer();
    testsupport::LogCapture log;
    Choose(*form->maleButton, *form->chestButton);
    Site("Lung Cancer")->PerformClick();
    // Passing true reports the change as a user's choice would; the fixture passes false where a
    // selection must stay silent.
    form->sideBox->SelectText(GetParam().side, true);
    EXPECT_EQ(form->cellTypeBox->GetSelectedText(), "Adenocarcinoma");
    Finish();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].bodyArea, 2);
    EXPECT_EQ(started[0].choice, GetParam().expected);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(log.HasMessage("Go Button (Tumor Selected)"));
    // The phantom's four stages plus the added midline record.
    EXPECT_TRUE(log.HasMessage("TumorListSize=5"));
}

INSTANTIATE_TEST_SUITE_P(Sides, FinishStaged,
                         testing::Values(StagedCase{"Left", "Left", {3000001, 2000101, 0, 0}},
                                         StagedCase{"Right", "Right", {3000001, 2000101, 1, 0}},
                                         StagedCase{"Midline", "Midline", {3000010, 2000103, 2, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyAreaSelection, FinishWithAnUnmatchedStagingStillStartsWithTheDefaults) {
    // The thyroid cancer has no T or N: the boxes' placeholder matches no record.
    Choose(*form->maleButton, *form->headNeckButton);
    Site("Thyroid Cancer")->PerformClick();
    Finish();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].bodyArea, 1);
    // No record's uids are handed over: the first two fields are 0 and 1. The side is still 2,
    // which agrees with the thyroid cancer being midline only.
    EXPECT_EQ(started[0].choice, (TumorModeChoice{0, 1, 2, 0}));
    EXPECT_TRUE(form->IsHidden());
}

TEST_F(BodyAreaSelection, WithoutHooksFinishLogsAndHides) {
    // Empty hooks also leave the form without an availability check. The chest must still be
    // selectable then, because Site() returns null when the list lacks the name and the click
    // below would dereference it.
    form->SetHooks({});
    testsupport::LogCapture log;
    Choose(*form->maleButton, *form->chestButton);
    Site("Lung Cancer")->PerformClick();
    Finish();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(log.HasMessage("Go Button (Tumor Selected)"));
}

// --- Tumour information ---

TEST_F(BodyAreaSelection, TumorInformationWithoutASiteTellsTheUser) {
    // The message box is a global shared by the whole process, so the previous one is kept and put
    // back at the end for the tests that follow.
    const std::shared_ptr<MessageBoxForm> saved = TheMessageBoxForm;
    TheMessageBoxForm = std::make_shared<MessageBoxForm>("MessageBox", 0, 0, 400, 200);
    root->AddChild(TheMessageBoxForm);
    Choose(*form->maleButton, *form->chestButton);
    form->tumorDescriptionButton->PerformClick();
    EXPECT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Tumor Selection Error");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(), "Please select a tumor before requesting lookup information for it.");
    EXPECT_TRUE(selected.empty());

    Site("Lung Cancer")->PerformClick();
    form->tumorDescriptionButton->PerformClick();
    // Exactly one uid, the site's target: clicking the site does not call the hook by itself, and
    // the earlier click without a site added nothing.
    EXPECT_EQ(selected, (std::vector<std::int32_t>{2000101}));
    root->RemoveChild(TheMessageBoxForm);
    TheMessageBoxForm = saved;
}

// --- Lifetime ---

TEST_F(BodyAreaSelection, ADestroyedFormReceivesNothing) {
    form->maleButton->PerformClick();
    // This reference keeps the button alive after its form is gone, so the click below really
    // reaches a button whose former owner no longer exists.
    const std::shared_ptr<PictureToggleButton> chest = form->chestButton;
    const std::weak_ptr<BodyAreaSelectionForm> weak = form;
    root->RemoveChild(form);
    form.reset();
    // Expiry shows that no other owner is left once the parent and the fixture have let go; a
    // button handler holding the form strongly would keep it alive and fail here.
    ASSERT_TRUE(weak.expired());
    chest->PerformClick();
    EXPECT_TRUE(chest->IsChecked()) << "the toggle itself still works";
}

// --- The pages as drawn ---

TEST_F(BodyAreaSelection, ThePagesAreDrawn) {
    form->SetPosition(10, 10);
    const auto draw = [this](const char* file) {
        // Clears what the previous page left in the window, since leftover pixels would be counted
        // along with the new ones.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        form->Relayout();
        root->DrawGui();
        SaveWindowPng(file);
    };
    // The step label of the current step is red: count its red pixels.
    const auto redPixelsAt = [this](const std::shared_ptr<Label>& label) {
        int red = 0;
        // Label positions are relative to the form, so the form's own offset, 10 and 10 here, is
        // added to get window coordinates.
        const int x0 = form->GetLeft() + label->GetLeft(), y0 = form->GetTop() + label->GetTop();
        for (int y = y0; y < y0 + label->GetHeight(); ++y)
            for (int x = x0; x < x0 + label->GetWidth(); ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The comparison adds 1 or 0 per pixel. The limits leave room for blended glyph
                // edges while keeping white and grey text out.
                red += p.r > 150 && p.g < 80 && p.b < 80;
            }
        return red;
    };
    draw("body-area-selection-sex.png");
    EXPECT_GT(redPixelsAt(form->chooseSexLabel), 20);
    EXPECT_EQ(redPixelsAt(form->chooseBodyAreaLabel), 0);

    // Only head and neck and chest are enabled with these packages, so the saved page shows
    // enabled and disabled areas side by side.
    packages = {1, 2};
    form->maleButton->PerformClick();
    draw("body-area-selection-body-area.png");
    EXPECT_GT(redPixelsAt(form->chooseBodyAreaLabel), 20);
    EXPECT_EQ(redPixelsAt(form->chooseSexLabel), 0);

    form->chestButton->PerformClick();
    Site("Lung Cancer")->PerformClick();
    draw("body-area-selection-tumor.png");
    EXPECT_GT(redPixelsAt(form->chooseTumorLabel), 20);
    // The selected site is drawn in the link blue.
    const auto site = Site("Lung Cancer");
    int blue = 0;
    // The site lies three containers deep, so the offsets of form, scroll area, list and site are
    // summed to reach window coordinates.
    const int x0 = form->GetLeft() + form->tumorScroll->GetLeft() + form->tumorList->GetLeft() + site->GetLeft();
    const int y0 = form->GetTop() + form->tumorScroll->GetTop() + form->tumorList->GetTop() + site->GetTop();
    for (int y = y0; y < y0 + site->GetHeight(); ++y)
        for (int x = x0; x < x0 + 200; ++x) {
            const testsupport::Rgba p = WindowPixel(x, y);
            // Centred on the selected colour (128, 128, 255): red and green must lie between 90
            // and 170 and blue above 200, so white text, with red and green at 255, is not
            // counted.
            blue += p.b > 200 && p.r > 90 && p.r < 170 && p.g > 90 && p.g < 170;
        }
    EXPECT_GT(blue, 10);
}

}  // namespace
