// The main controls panel's tool toggles: six toggles that open the scene
// tool forms, at most one form open at a time, each toggle showing every
// frame whether its form is open.
#include <memory>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/controls/OpacityForm.h"
#include "volumeforms/shared/ToolFormSlots.h"

namespace {

// The order in which the tool forms are hidden.
ControlSlot* const HiddenInOrder[] = {&TheAreaOfInterestForm, &TheDrawToolsForm, &TheDrillForm,
                                      &TheProximityForm,      &TheDisplacementForm, &TheSmudgeForm};

// Hides every tool form that exists, but the one kept.
void HideToolForms(const Control* kept) {
    for (ControlSlot* slot : HiddenInOrder)
        if (const Control::ControlPtr form = slot->Get(); form && form.get() != kept) form->Hide();
}

}  // namespace

const std::array<OpacityForm::ToolToggle, 6> OpacityForm::ToolToggles{{
    {&OpacityForm::buttonDraw, &TheDrawToolsForm},
    {&OpacityForm::buttonAOI, &TheAreaOfInterestForm},
    {&OpacityForm::buttonDrill, &TheDrillForm},
    {&OpacityForm::buttonProximity, &TheProximityForm},
    {&OpacityForm::buttonDeform, &TheDisplacementForm},
    {&OpacityForm::buttonSmudge, &TheSmudgeForm},
}};

void OpacityForm::MakeToolToggles() {
    toolFormToggles = std::make_shared<CheckBoxGroup>();
    for (const ToolToggle& tool : ToolToggles) toolFormToggles->Add(this->*tool.toggle);

    // Connected before the group's own connection would matter: a click
    // fires `changed` (these) before `checked` (the group) either way.
    connections_.emplace_back(
        buttonDraw->changed.connect([this](std::shared_ptr<CheckBox>, bool on) { OnDrawToggled(on); }));
    connections_.emplace_back(
        buttonAOI->changed.connect([this](std::shared_ptr<CheckBox>, bool on) { OnAreaOfInterestToggled(on); }));
    for (const ToolToggle& tool : ToolToggles) {
        if (tool.form == &TheDrawToolsForm || tool.form == &TheAreaOfInterestForm) continue;
        ControlSlot* const form = tool.form;
        connections_.emplace_back((this->*tool.toggle)->changed.connect(
            [this, form](std::shared_ptr<CheckBox>, bool on) { OnScrollingToolToggled(*form, on); }));
    }
}

void OpacityForm::EnsureOnlyOne(const std::shared_ptr<Control>& form) {
    const bool wasHidden = !form || form->IsHidden();
    HideToolForms(nullptr);
    if (!wasHidden || !form) return;
    // Two tools clicked within one frame post two shows; each hides the
    // others again before it shows its own, so the last click wins.
    RenderTaskQueue::Post(
        [form] {
            HideToolForms(form.get());
            form->Show(true);
        },
        "OpacityForm::EnsureOnlyOne");
}

void OpacityForm::OnDrawToggled(bool on) {
    EnsureOnlyOne(TheDrawToolsForm.Get());
    CurrentSettings.Update([on](CurrentDrawSettings& s) { s.EnabledDrawMode = on; });
}

void OpacityForm::OnAreaOfInterestToggled(bool on) {
    EnsureOnlyOne(TheAreaOfInterestForm.Get());
    // The QUV tool scrolls through slices whether it opens or closes;
    // only turning it on announces the change.
    buttonUseMouseWheel->Check(on);
    CurrentSettings.Update([on](CurrentDrawSettings& s) { s.EnabledAOI = on; });
}

void OpacityForm::OnScrollingToolToggled(ControlSlot& form, bool on) {
    EnsureOnlyOne(form.Get());
    SetCheckBoxSilently(buttonUseMouseWheel, on);
}

void OpacityForm::SyncToolToggles() {
    for (const ToolToggle& tool : ToolToggles)
        if (const ControlPtr form = tool.form->Get()) SetCheckBoxSilently(this->*tool.toggle, !form->IsHidden());
}
