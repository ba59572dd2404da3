/*
 * Builds the displacement form when its table row is made and passes scene pointer events on to
 * its OnPickLocation.
 */
#include "app/document/DisplacementFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/deform/DisplacementForm.h"
#include "tools/pointer/ScenePointerTools.h"

namespace {

std::shared_ptr<Control> MakeDisplacementForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<DisplacementForm>(name, top, left, width, height);
    // The lambda captures the form weakly, so it does not itself keep the form alive; once the
    // form is gone, lock gives null and the event is ignored.
    SetScenePointerHandler(ScenePointerSlot::Displacement, form,
                           [weak = std::weak_ptr<DisplacementForm>(form)](MouseEventArgs& e, const glm::dvec4& p) {
                               if (const std::shared_ptr<DisplacementForm> tool = weak.lock())
                                   tool->OnPickLocation(e, p);
                           });
    return form;
}

}  // namespace

void InstallDisplacementForm() { RegisterFormRowUnlessPresent("DisplacementForm", {MakeDisplacementForm, {}, {}}); }
