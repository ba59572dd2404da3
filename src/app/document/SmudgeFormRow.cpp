/*
 * Builds the smudge form and passes scene mouse events to it through the Smudge pointer slot.
 */
#include "app/document/SmudgeFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/pointer/ScenePointerTools.h"
#include "tools/smudge/SmudgeForm.h"

namespace {

std::shared_ptr<Control> MakeSmudgeForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<SmudgeForm>(name, top, left, width, height);
    // The handler captures only a weak pointer, so it does not keep the form alive; an event that
    // comes after the form is gone is dropped.
    SetScenePointerHandler(ScenePointerSlot::Smudge, form,
                           [weak = std::weak_ptr<SmudgeForm>(form)](MouseEventArgs& e, const glm::dvec4& p) {
                               if (const std::shared_ptr<SmudgeForm> tool = weak.lock()) tool->OnSceneMouseEvent(e, p);
                           });
    return form;
}

}  // namespace

void InstallSmudgeForm() { RegisterFormRowUnlessPresent("SmudgeForm", {MakeSmudgeForm, {}, {}}); }
