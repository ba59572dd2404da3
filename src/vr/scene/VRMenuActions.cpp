/*
 * Carries out the actions chosen in the VR menu. RunVRSceneAction first looks up the control of
 * the choosing controller, then handles tool choices, and passes the rest through one switch to
 * the background, the draw settings, the body area, the document's windows or the form hooks. The
 * control serves tool choices and short messages, so the other effects also happen without one.
 * InstallVRSceneActions has to run before the registry can reach this code.
 */
#include "vr/scene/VRMenuActions.h"

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/LiveDrawSettings.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/menus/VRFormActions.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"

namespace {

// Sets both flags together, so each background action states the full result and does not depend
// on the one before.
void SetBackground(bool dome, bool floor) {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    if (!root) return;
    root->ShowDome = dome;
    root->ShowFloor = floor;
}

// The windows are null until VRDocument::Initialize has made them; a toggle before that does
// nothing.
void ToggleHidden(const std::shared_ptr<Control3D>& window) {
    if (window) window->SetHidden(!window->IsHidden());
}

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

// The tool an action selects; -1 for the other actions.
std::int32_t ToolOf(VRAction action) {
    // The caller takes a negative result as "not a tool", so no tool constant may be negative.
    switch (action) {
        case VRAction::AdjustConfocal: return ToolConfocal;
        case VRAction::AdjustNearPlane: return ToolNearPlane;
        case VRAction::AdjustScanOpacity: return ToolScanOpacity;
        case VRAction::ToolClipPlane: return ToolClipPlane;
        case VRAction::ToolClipSphere: return ToolClipSphere;
        case VRAction::ToolDraw: return ToolDrawTool;
        case VRAction::ToolQUVSphere: return ToolQUVSphere;
        case VRAction::ToolPointer: return ToolPointer;
        default: return -1;
    }
}

}  // namespace

void RunVRSceneAction(VRAction action, int controller) {
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    const std::shared_ptr<Controller3D> control =
        controller >= 0 ? document->GetDeviceControl(std::uint32_t(controller)) : nullptr;
    // A tool action ends here even when the controller has no control; it never reaches the
    // switch.
    if (const std::int32_t tool = ToolOf(action); tool >= 0) {
        if (control) control->SetTool(tool);
        return;
    }
    // A local copy, so the hook being called stays whole if the registered set is replaced
    // meanwhile.
    const VRFormActions forms = GetVRFormActions();
    switch (action) {
        case VRAction::BackgroundShowEverything: SetBackground(true, true); break;
        case VRAction::BackgroundShowNothing: SetBackground(false, false); break;
        case VRAction::BackgroundShowOnlyDome: SetBackground(true, false); break;
        case VRAction::BackgroundShowOnlyFloor: SetBackground(false, true); break;
        case VRAction::ToggleClipPlaneLock: {
            bool wasLocked = false;
            // The old value is read and flipped within one Update and carried out for the message:
            // a lock that was on reports "Clip Plane Unlocked".
            CurrentSettings.Update([&wasLocked](CurrentDrawSettings& s) {
                wasLocked = s.ClipPlaneLock;
                s.ClipPlaneLock = !wasLocked;
            });
            if (control) control->ShowMessage(wasLocked ? "Clip Plane Unlocked" : "Clip Plane Locked");
            break;
        }
        case VRAction::ToggleGaze: {
            // One atomic flip: the form's toggle may write the switch meanwhile.
            bool wasOn = GazeTracking.load();
            // A failed exchange reloads wasOn with the current value, so the next try flips what
            // is there now. The weak form may also fail for no reason, which the loop absorbs.
            // Afterwards wasOn holds the value that was replaced, and the message names its
            // opposite.
            while (!GazeTracking.compare_exchange_weak(wasOn, !wasOn)) {
            }
            if (control) control->ShowMessage(wasOn ? "Unicorn Horn Disabled" : "Unicorn Horn Enabled");
            break;
        }
        case VRAction::ToolDrawClear:
            // Without a body area there is no drawing to clear and the action does nothing.
            if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->ClearDrawing();
            break;
        case VRAction::WindowToggleHierarchy: ToggleHidden(document->HierarchyWindow); break;
        case VRAction::WindowToggleText: ToggleHidden(document->TextWindow); break;
        case VRAction::WindowToggleView2D: ToggleHidden(document->MainWindow); break;
        case VRAction::PresenterCreate: Call(forms.presenterCreate); break;
        case VRAction::PresenterNext: Call(forms.presenterNext); break;
        case VRAction::PresenterPrevious: Call(forms.presenterPrevious); break;
        case VRAction::RecorderStart: Call(forms.recorderStart); break;
        case VRAction::RecorderPause: Call(forms.recorderPause); break;
        case VRAction::RecorderStop: Call(forms.recorderStop); break;
        default: break;
    }
}

// The handler is a plain function that holds no document; it fetches the instance on each run.
void InstallVRSceneActions() { SetVRActionHandler(&RunVRSceneAction); }
