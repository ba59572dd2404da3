// The wizard's steps: which page shows, which buttons work, what each step
// clears, and the body areas the installed packages allow.
#include <utility>

#include "anatomy/selection/BodyAreaSelectionForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/AutoLayout.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

void SetDisabled(Control& control, bool disable) {
    if (disable)
        control.Disable();
    else
        control.Enable();
}

}  // namespace

void BodyAreaSelectionForm::ShowStep() {
    // The remainder of a negative number is negative in C++, hence the added 3: step -1 gives (-1
    // + 3) % 3 = 2, and step 3 gives 0. The wrapped value is stored back because ClearCurrentStep
    // ignores a step outside 0 to 2.
    const int shown = ((step_ % 3) + 3) % 3;
    step_ = shown;
    // Every button starts enabled, so the cases below need to name just the ones their page turns
    // off, and nothing carries over from the page shown before.
    for (Control* button : {clearButton.get(), backButton.get(), nextButton.get(), cancelButton.get(),
                            finishButton.get()})
        button->Enable();

    const std::array<std::shared_ptr<Label>, 3> stepLabels{chooseSexLabel, chooseBodyAreaLabel, chooseTumorLabel};
    for (int i = 0; i < 3; ++i)
        stepLabels[std::size_t(i)]->textColor = i < shown    ? FinishedStepColor
                                                : i == shown ? CurrentStepColor
                                                             : LaterStepColor;
    ShowPage(shown);
    switch (shown) {
    case StepSex:
        backButton->Disable();
        cancelButton->Disable();
        SetDisabled(*nextButton, !IsMale() && !IsFemale());
        finishButton->Disable();
        if (nextButton->disabled) ClearCurrentStep();
        break;
    case StepBodyArea:
        SetDisabled(*nextButton, !IsAnyBodyAreaChecked());
        SetDisabled(*finishButton, !IsAnyBodyAreaChecked());
        if (nextButton->disabled) ClearCurrentStep();
        break;
    default:
        // The boxes stay off until a site is clicked, when Cascade opens them again. "Finish" is
        // left enabled, since a tumour is optional.
        for (const std::shared_ptr<DropDownBox>& box : StagingBoxes()) box->Disable();
        nextButton->Disable();
        break;
    }

    // The texts are set after the switch because ClearCurrentStep may have unchecked the toggles
    // they are read from.
    chooseSexLabel->SetText(IsMale() ? "  ~ Male" : IsFemale() ? "  ~ Female" : "  ~ Choose Sex");
    const std::pair<PictureToggleButton*, const char*> areaTexts[] = {{brainButton.get(), "  ~ Brain"},
                                                                      {headNeckButton.get(), "  ~ Head/Neck"},
                                                                      {chestButton.get(), "  ~ Chest"},
                                                                      {abdomenButton.get(), "  ~ Abdomen"},
                                                                      {pelvisButton.get(), "  ~ Pelvis"}};
    String areaText = "  ~ Choose Body Area";
    for (const auto& [button, text] : areaTexts)
        if (button->IsChecked()) {
            areaText = text;
            break;
        }
    chooseBodyAreaLabel->SetText(areaText);

    // Hiding the other pages hid the column and the row they share.
    stepColumn_->Show(false);
    navigationRow_->Show(false);
    Relayout();
}

// Leaves the site list empty; the callers follow up with RefreshTumorList, which needs the
// selected tumour already emptied because it filters by it.
void BodyAreaSelectionForm::ClearTumorChoice() {
    SetSelectedTumor(String());
    tumorList->ClearChildren();
    for (const std::shared_ptr<DropDownBox>& box : StagingBoxes()) box->Clear();
}

void BodyAreaSelectionForm::ClearCurrentStep() {
    const int current = step_;
    if (current < StepSex || current > StepTumor) return;
    // The blocks run on into the later steps: step 0 clears sex, area and tumour, step 1 clears
    // area and tumour, and step 2 clears the tumour alone.
    if (current == StepSex) {
        maleButton->Uncheck();
        femaleButton->Uncheck();
        nextButton->Disable();
        chooseSexLabel->SetText("  ~ Choose Sex");
    }
    if (current <= StepBodyArea) {
        for (const auto& button : BodyAreaButtons()) button->Uncheck();
        // The number goes with the choice: kept, it would list the old
        // area's sites on the hidden page and "Finish" would load it.
        bodyAreaNumber_ = -1;
        if (current == StepBodyArea) {
            nextButton->Disable();
            finishButton->Disable();
        }
        chooseBodyAreaLabel->SetText("  ~ Choose Body Area");
    }
    ClearTumorChoice();
    RefreshTumorList();
    if (current == StepTumor) nextButton->Disable();
}

void BodyAreaSelectionForm::Reset() {
    step_ = StepSex;
    ClearCurrentStep();
    ShowStep();
    ClearCurrentStep();
    ShowStep();
}

// The page returned to loses its own choice as well: going back from the tumour page shows the
// body areas with none checked. ShowStep comes first because it wraps the step and enables the
// buttons that ClearCurrentStep then disables.
void BodyAreaSelectionForm::OnBack() {
    step_ = step_ - 1;
    ShowStep();
    ClearCurrentStep();
}

void BodyAreaSelectionForm::OnNext() {
    const int next = step_ + 1;
    // The new step is stored before anything is cleared, since ClearCurrentStep reads it; with
    // StepSex still there it would uncheck the sex just chosen.
    step_ = next;
    if (next == StepBodyArea) {
        if (!IsAnyBodyAreaChecked()) ClearCurrentStep();
        UpdateBodyAreaAvailability();
    } else if (next == StepTumor) {
        ClearTumorChoice();
        RefreshTumorList();
    }
    ShowStep();
}

void BodyAreaSelectionForm::OnSexChanged() {
    // ShowStep has to run before the click: it sets the disabled flag of "ButtonNext" from the
    // toggles, and that flag decides whether the click advances.
    ShowStep();
    nextButton->PerformClick();
}

void BodyAreaSelectionForm::OnBodyAreaChecked(const std::shared_ptr<CheckBox>& button) {
    const BodyAreaSelectionHooks hooks = GetHooks();
    const auto available = [&hooks](int n) { return hooks.isBodyAreaAvailable && hooks.isBodyAreaAvailable(n); };
    // The brain has two possible numbers: 7 is used when 5 is missing and 7 is installed,
    // otherwise 5, also when neither is there. Abdomen and pelvis share one number, 4 for a male
    // and 6 for a female.
    if (button == brainButton)
        bodyAreaNumber_ = !available(5) && available(7) ? 7 : 5;
    else if (button == headNeckButton)
        bodyAreaNumber_ = 1;
    else if (button == chestButton)
        bodyAreaNumber_ = 2;
    else if (button == abdomenButton || button == pelvisButton)
        bodyAreaNumber_ = IsMale() ? 4 : 6;
    // If no area is checked, ShowStep clears the step, which puts the number back to -1 and leaves
    // "ButtonNext" disabled, so the click below stays on this page.
    ShowStep();
    ClearTumorChoice();
    RefreshTumorList();
    nextButton->PerformClick();
}

void BodyAreaSelectionForm::UpdateBodyAreaAvailability() {
    const BodyAreaSelectionHooks hooks = GetHooks();
    if (!hooks.isBodyAreaAvailable) return;
    const auto available = hooks.isBodyAreaAvailable;
    // All five are disabled first, so an area enabled for the other sex does not stay open. The
    // tests below must agree with the numbers OnBodyAreaChecked assigns: a male with 6 but not 4
    // installed gets neither abdomen nor pelvis.
    for (const auto& button : BodyAreaButtons()) button->Disable();
    if (available(1)) headNeckButton->Enable();
    if (available(2)) chestButton->Enable();
    if ((available(4) && IsMale()) || (available(6) && IsFemale())) {
        abdomenButton->Enable();
        pelvisButton->Enable();
    }
    if (available(5) || available(7)) brainButton->Enable();
}
