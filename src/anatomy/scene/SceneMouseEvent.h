#pragma once
// The last mouse event the scene controller received, one copy for the
// process. The controller writes it on the mouse input thread; the body
// area reads its buttons when a click position is set (a click made while a
// button is held never recentres the view), from whichever thread sets it.
#include "gl/window/MouseEventArgs.h"

void SetLastSceneMouseEvent(const MouseEventArgs& event);
// A default event (no button held) until the first one is set.
MouseEventArgs GetLastSceneMouseEvent();
