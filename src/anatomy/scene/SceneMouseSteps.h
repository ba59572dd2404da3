#pragma once
// Steps the body area's 2D and 3D mouse handlers share. Mouse input thread.
#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"

namespace scenemouse {

// DataSynk's PointerEvent, then PointerEventLate, with the event and the
// world position; nothing while no controller exists.
void EmitPointerSignals(MouseEventArgs& e, const glm::dvec4& position);
// Shift, Control or Alt was held when the event happened (the event's own
// modifiers: the keyboard may have changed by the time it is handled).
bool ModifierHeld(const MouseEventArgs& e);
bool ShiftHeld(const MouseEventArgs& e);
bool ControlHeld(const MouseEventArgs& e);
// The arrow cursor, requested for the main thread.
void ArrowCursor();
// The left button's press: the input thread hands it on as a move with the
// button down and changed, before any drag event of that button.
inline bool IsLeftPress(const MouseEventArgs& e) { return e.leftButton && e.leftChanged; }

}  // namespace scenemouse
