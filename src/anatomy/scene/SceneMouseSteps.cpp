/*
 * Passes mouse events on to the scene controller and answers short questions about their modifier
 * keys.
 */
#include "anatomy/scene/SceneMouseSteps.h"

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"

namespace scenemouse {

void EmitPointerSignals(MouseEventArgs& e, const glm::dvec4& position) {
    // The local shared pointer keeps this controller alive until both signals have run, and both
    // go to the same one.
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) return;
    synk->PointerEvent(e, position);
    synk->PointerEventLate(e, position);
}

bool ShiftHeld(const MouseEventArgs& e) { return e.shiftKey; }
bool ControlHeld(const MouseEventArgs& e) { return e.controlKey; }

bool ModifierHeld(const MouseEventArgs& e) { return e.shiftKey || e.controlKey || e.altKey; }

void ArrowCursor() { platform::SetMouseCursor(platform::kArrowCursor); }

}  // namespace scenemouse
