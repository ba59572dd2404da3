#pragma once
// The actions a VR menu item can run, by the name the menus give
// (VRMenuItem::ActionName). The registry is made before the program starts
// and never changes; names it does not hold, the empty name, "None" and the
// three "Background Toggle" names do nothing.
//
// "Reset View" runs the Home hot key's binding through the hot-key manager,
// which re-centres the VR view, then reloads the menu files. What every other action does belongs to the
// VR scene (the calling controller's tool, the dome and floor, the VR
// windows, the presenter and recorder forms): the registry's functions hand
// their action and the calling controller to the handler the VR mode
// installs. Without a handler such an action does nothing.
#include <functional>
#include <unordered_map>

#include "foundation/text/String.h"

enum class VRAction {
    AdjustConfocal,
    AdjustNearPlane,
    AdjustScanOpacity,
    BackgroundShowEverything,
    BackgroundShowNothing,
    BackgroundShowOnlyDome,
    BackgroundShowOnlyFloor,
    PresenterCreate,
    PresenterNext,
    PresenterPrevious,
    RecorderPause,
    RecorderStart,
    RecorderStop,
    ToggleClipPlaneLock,
    ToggleGaze,
    ToolClipPlane,
    ToolClipSphere,
    ToolDrawClear,
    ToolDraw,
    ToolQUVSphere,
    ToolPointer,
    WindowToggleHierarchy,
    WindowToggleText,
    WindowToggleView2D,
};

// An action run for the controller (tracked-device index) whose menu chose it.
using VRActionFunction = void (*)(int controller);
using VRActionHandler = std::function<void(VRAction action, int controller)>;

// The 30 names and their functions.
const std::unordered_map<String, VRActionFunction>& VRActionRegistry();

// Runs the action registered under `name` for `controller`; an unknown name
// does nothing. Returns whether the name is registered.
bool RunVRAction(const String& name, int controller);

// Installed by the VR mode; any thread. An empty handler removes it.
void SetVRActionHandler(VRActionHandler handler);
