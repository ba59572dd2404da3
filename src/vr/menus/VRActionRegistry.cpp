/*
 * Turns an action name chosen in a menu into a call. RunVRAction looks the name up in a fixed
 * table whose entries either do nothing, reset the view here, or forward a VRAction to the
 * installed handler. The table is read without a lock because nothing changes it once it is made;
 * the handler can be replaced at any moment, so it is touched only under handlerLock.
 */
#include "vr/menus/VRActionRegistry.h"

#include <mutex>

#include "gui/keys/HotkeyManager.h"
#include "vr/menus/VRMenuConfig.h"

namespace {

std::mutex handlerLock;
VRActionHandler handler;

// The handler is copied out, so an action may install another one.
template <VRAction action>
void Forward(int controller) {
    VRActionHandler current;
    {
        // The inner block ends the lock before the call: the mutex is not recursive, so an action
        // that installed a handler while it was held would block on itself. The price is that a
        // replaced handler may still be running after SetVRActionHandler returns, so what it
        // captures must outlive that call.
        std::lock_guard hold(handlerLock);
        current = handler;
    }
    if (current) current(action, controller);
}

// Gives names without an effect an entry, so RunVRAction returns true for them and false only for
// unregistered names.
void Nothing(int) {}

// The Home binding is the VR re-centre that start-up registers; the menu's
// item means the same, for whichever controller chose it, and reads the
// menu files again.
void ResetView(int) {
    // Neither step goes through the installed handler, so this action works without one.
    HotkeyManager::Instance()->FireHome();
    LoadVRMenus();
}

// The action is a template argument, so each Forward instance is an ordinary function that fits
// the plain pointer type. "Tool Draw" chosen on controller 3 runs Forward<VRAction::ToolDraw>(3),
// which calls the handler with ToolDraw and 3.
std::unordered_map<String, VRActionFunction> MakeRegistry() {
    return {
        {"", &Nothing},
        {"None", &Nothing},
        {"Reset View", &ResetView},
        {"Adjust Confocal", &Forward<VRAction::AdjustConfocal>},
        {"Adjust Near Plane", &Forward<VRAction::AdjustNearPlane>},
        {"Adjust Scan Opacity", &Forward<VRAction::AdjustScanOpacity>},
        {"Background Show Everything", &Forward<VRAction::BackgroundShowEverything>},
        {"Background Show Nothing", &Forward<VRAction::BackgroundShowNothing>},
        {"Background Show Only Dome", &Forward<VRAction::BackgroundShowOnlyDome>},
        {"Background Show Only Floor", &Forward<VRAction::BackgroundShowOnlyFloor>},
        {"Background Toggle Dome", &Nothing},
        {"Background Toggle Everything", &Nothing},
        {"Background Toggle Floor", &Nothing},
        {"Presenter Create", &Forward<VRAction::PresenterCreate>},
        {"Presenter Next", &Forward<VRAction::PresenterNext>},
        {"Presenter Previous", &Forward<VRAction::PresenterPrevious>},
        {"Recorder Pause", &Forward<VRAction::RecorderPause>},
        {"Recorder Start", &Forward<VRAction::RecorderStart>},
        {"Recorder Stop", &Forward<VRAction::RecorderStop>},
        {"Toggle Clip Plane Lock", &Forward<VRAction::ToggleClipPlaneLock>},
        {"Toggle Gaze", &Forward<VRAction::ToggleGaze>},
        {"Tool Clip Plane", &Forward<VRAction::ToolClipPlane>},
        {"Tool Clip Sphere", &Forward<VRAction::ToolClipSphere>},
        {"Tool Draw Clear", &Forward<VRAction::ToolDrawClear>},
        {"Tool Draw", &Forward<VRAction::ToolDraw>},
        {"Tool QUV Sphere", &Forward<VRAction::ToolQUVSphere>},
        {"Tool Pointer", &Forward<VRAction::ToolPointer>},
        {"Window Toggle Hierarchy", &Forward<VRAction::WindowToggleHierarchy>},
        {"Window Toggle Text", &Forward<VRAction::WindowToggleText>},
        {"Window Toggle View 2D", &Forward<VRAction::WindowToggleView2D>},
    };
}

}  // namespace

const std::unordered_map<String, VRActionFunction>& VRActionRegistry() {
    static const std::unordered_map<String, VRActionFunction> registry = MakeRegistry();
    return registry;
}

bool RunVRAction(const String& name, int controller) {
    const auto& registry = VRActionRegistry();
    const auto found = registry.find(name);
    if (found == registry.end()) return false;
    found->second(controller);
    return true;
}

void SetVRActionHandler(VRActionHandler replacement) {
    std::lock_guard hold(handlerLock);
    handler = std::move(replacement);
}

// Made before the program starts, as the menus that name its actions are.
[[maybe_unused]] static const bool registryMade = !VRActionRegistry().empty();
