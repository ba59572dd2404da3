#include "anatomy/scene/SceneMouseSteps.h"

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "gl/window/Keyboard.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"

namespace scenemouse {

void EmitPointerSignals(MouseEventArgs& e, const glm::dvec4& position) {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) return;
    synk->PointerEvent(e, position);
    synk->PointerEventLate(e, position);
}

bool ShiftHeld() { return Keyboard::IsKeyHeld(platform::VK_SHIFT); }
bool ControlHeld() { return Keyboard::IsKeyHeld(platform::VK_CONTROL); }

bool ModifierHeld() { return ShiftHeld() || ControlHeld() || Keyboard::IsKeyHeld(platform::VK_MENU); }

void ArrowCursor() { platform::SetMouseCursor(platform::kArrowCursor); }

}  // namespace scenemouse
