#pragma once
// The scene's 3D mouse handlers, which a texture viewer passes the mouse on
// to so that dragging or turning the wheel over a picture of the scene moves
// the scene's camera. They belong to the body area of the scene controller,
// which lives in an area above the GUI: the controller sets them once it has
// a body area and clears them when it goes. Without them nothing is passed
// on. Any thread sets them; the mouse input thread calls them.
#include <functional>

#include "gl/window/MouseEventArgs.h"

struct SceneMouseHandlers {
    std::function<void(MouseEventArgs&)> onMouseMove3D;
    std::function<void(MouseEventArgs&)> onRightDrag3D;
    std::function<void(MouseEventArgs&)> onMouseWheel3D;
};

void SetSceneMouseHandlers(SceneMouseHandlers handlers);
// A copy, so a caller never runs a handler under the lock that guards them.
SceneMouseHandlers GetSceneMouseHandlers();
