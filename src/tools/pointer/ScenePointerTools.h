#pragma once
// Which tool hears a pointer event of the scene, and in what order. The
// scene controller publishes every pointer event on the scene through two
// signals (PointerEvent, then PointerEventLate, with the same event); each
// tool form that takes locations from the scene registers one handler here
// when it is made, and the document connects them all once the forms
// exist. The handlers run in the order of the slots below, whatever order
// the forms were made in: a handler that takes an event consumes it, so
// the order decides which tool wins when several are armed.
//
// Each connection is tracked through its form's weak pointer and lapses
// when the form is destroyed; a tool whose form was never made is never
// connected.
//
// Threads: registration and connection on the main thread (the document's
// answer to the agreement); the handlers run on the mouse input thread,
// inside the emission. Connecting while the mouse thread emits is covered
// by the signals' own locking.
#include <functional>
#include <memory>

#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"

class Control;
class DataSynk;

enum class ScenePointerSlot {
    // On PointerEvent, in this order.
    Proximity,
    Displacement,
    DrillOrigin,
    DrillDestination,
    TextureMask,
    // On PointerEventLate, in this order.
    Smudge,
    TextureMaskLate,
};

using ScenePointerHandler = std::function<void(MouseEventArgs&, const glm::dvec4&)>;

// The handler of a slot, bound to its form; replaces an earlier one. An
// empty form or handler clears the slot.
void SetScenePointerHandler(ScenePointerSlot slot, const std::shared_ptr<Control>& form,
                            ScenePointerHandler handler);
// Forgets every handler (connections already made stay).
void ClearScenePointerHandlers();

// Connects the registered handlers of live forms to the controller's two
// signals in slot order. Once per controller: a second call for the same
// controller connects nothing.
void ConnectScenePointerTools(DataSynk& synk);
