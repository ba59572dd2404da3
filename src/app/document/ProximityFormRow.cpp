/*
 * Builds the proximity form for its table row and routes scene picks to it. The pointer handler is
 * set inside the maker, so this code fills the Proximity slot only once the form itself exists.
 */
#include "app/document/ProximityFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/pointer/ScenePointerTools.h"
#include "tools/proximity/ProximityForm.h"

namespace {

std::shared_ptr<Control> MakeProximityForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<ProximityForm>(name, top, left, width, height);
    // The connection tracks the form, so the raw pointer never outlives it.
    ProximityForm* const proximity = form.get();
    SetScenePointerHandler(ScenePointerSlot::Proximity, form, [proximity](MouseEventArgs& e, const glm::dvec4& p) {
        proximity->OnPickLocation(e, p);
    });
    return form;
}

}  // namespace

void InstallProximityForm() { RegisterFormRowUnlessPresent("ProximityForm", {MakeProximityForm, {}, {}}); }
