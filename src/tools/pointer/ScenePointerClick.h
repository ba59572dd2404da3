#pragma once
// The rule by which a click tool (the drill's origin and destination, the
// proximity location) takes a pointer event of the scene: an unconsumed
// left click completed by its release (type 2), on a shown form whose pick
// toggle is checked. The tool that takes it marks it consumed, so of
// several armed tools only the first in connection order acts.
//
// Threads: the mouse input thread, inside the scene's pointer signals.
#include <functional>

#include <glm/vec4.hpp>

#include "gl/window/MouseEventArgs.h"

class CheckBox;
class Control;

struct SceneClickTool {
    // The tool's form and its pick toggle; a form that is hidden, or a
    // toggle that is off, takes nothing.
    Control& form;
    CheckBox& pickToggle;
    // Proximity also asks for the left button down or just changed, which
    // a type-2 event always has.
    bool needsLeftButton = false;
    // The form's setter, given a copy of the picked world point.
    std::function<void(const glm::dvec4&)> take;
};

// Steps 1 to 7 of the rule; true when the tool took the event (and it is
// now consumed).
bool TakeSceneClick(const SceneClickTool& tool, MouseEventArgs& e, const glm::dvec4& point);
