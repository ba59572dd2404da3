/*
 * Registers a maker that creates the drill form and connects its origin and destination picks to
 * two separate scene-pointer slots, so each pick reaches its own method.
 */
#include "app/document/DrillFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/drill/DrillForm.h"
#include "tools/pointer/ScenePointerTools.h"

namespace {

std::shared_ptr<Control> MakeDrillForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<DrillForm>(name, top, left, width, height);
    // The connections track the form, so the raw pointer never outlives it.
    DrillForm* const drill = form.get();
    // The handler captures the raw pointer because a captured shared pointer would make the
    // connection itself keep the form alive.
    SetScenePointerHandler(ScenePointerSlot::DrillOrigin, form,
                           [drill](MouseEventArgs& e, const glm::dvec4& p) { drill->OnPickOrigin(e, p); });
    SetScenePointerHandler(ScenePointerSlot::DrillDestination, form,
                           [drill](MouseEventArgs& e, const glm::dvec4& p) { drill->OnPickDestination(e, p); });
    return form;
}

}  // namespace

void InstallDrillForm() { RegisterFormRowUnlessPresent("DrillForm", {MakeDrillForm, {}, {}}); }
