// A controller's buttons turned into menu steps and pointing; the tool steps
// follow in ControllerTools.cpp.
#include <cmath>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/ControllerChecks.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/TrackingConversions.h"
#include "vr/scene/VRDocument.h"
#include "volume/elements/Element.h"

namespace {

constexpr std::uint64_t Bit(vr::EVRButtonId id) { return vr::ButtonMaskFromId(id); }

// A runtime may hand out NaN or infinite axes; they would pass std::clamp
// and poison the scene values.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// The device number is part of the key, so one hand's press does not debounce the other's.
String DebounceKey(std::uint32_t device, int place) {
    return String(std::to_string(device).c_str()) + "Controller3D::HandleControllerEvent(" +
           std::to_string(place).c_str() + ") : ";
}

}  // namespace

// Times the menu button from the fields set by HandleControllerEvent. A release within 2000 ms is
// a short press and steps the menu; beyond that it is a long press, reported to the caller for the
// tools.
bool Controller3D::StepMenuButton(std::int32_t now) {
    bool longPress = false;
    if (MenuPressed && !MenuHeld) {
        // A separate held flag: a press at clock value 0 is a press too.
        MenuHeld = true;
        MenuDownTime = now;
        LongPressFired = false;
        return false;
    }
    if (!MenuHeld) return false;
    const std::int32_t elapsed = now - MenuDownTime;
    // Still held and not yet long: nothing can be decided before the release or the limit.
    if (MenuPressed && elapsed <= 2000) return false;
    // Also reached on release, so a press whose first later event is a late release still counts
    // as long.
    if (elapsed > 2000) {
        longPress = true;
        LongPressFired = true;
        // Timing restarts, so holding on fires again: a press at 1000 ms can fire at 3001 and next
        // at 5002. A release at 3500 then has only 499 ms elapsed, and LongPressFired keeps it
        // from counting as a short press.
        MenuDownTime = now;
    } else if (!LongPressFired && ControllerEventDebounce(DebounceKey(device_, 1109), 333)) {
        // A short press goes one level up from a submenu, closes the menu at the top level (-1),
        // and opens it there if it was closed.
        if (MenuOpen && CurrentMenu != -1) {
            CurrentMenu = FindItemByActionID(device_, CurrentMenu).ParentID;
        } else if (MenuOpen) {
            MenuOpen = false;
        } else {
            CurrentMenu = -1;
            MenuOpen = true;
        }
    }
    if (!MenuPressed) {
        MenuHeld = false;
        MenuDownTime = 0;
        LongPressFired = false;
    }
    return longPress;
}

bool Controller3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                         const vr::VRControllerState001_t& state) {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // The handler is given events of other devices too; only this controller's own go further.
    if (!area || event.trackedDeviceIndex != device_) return false;
    const std::uint32_t role = std::uint32_t(GetControllerRole(device_));
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    const std::shared_ptr<Controller3D> other = document->GetOtherController(device_);

    TouchpadTouched = (state.ulButtonTouched & Bit(vr::k_EButton_SteamVR_Touchpad)) != 0;
    TouchpadPressed = (state.ulButtonPressed & Bit(vr::k_EButton_SteamVR_Touchpad)) != 0;
    TriggerTouched = (state.ulButtonTouched & Bit(vr::k_EButton_SteamVR_Trigger)) != 0;
    TriggerPressed = (state.ulButtonPressed & Bit(vr::k_EButton_SteamVR_Trigger)) != 0;
    MenuPressed = (state.ulButtonPressed & Bit(vr::k_EButton_ApplicationMenu)) != 0;
    GripPressed = (state.ulButtonPressed & Bit(vr::k_EButton_Grip)) != 0;
    // Releasing the pad lets the next press count in the menu, so the press that entered a submenu
    // cannot also choose an item inside it.
    if (!TouchpadPressed) TouchpadRearmed = true;
    const float x = FiniteOrZero(state.rAxis[0].x);
    const float y = FiniteOrZero(state.rAxis[0].y);

    const std::int32_t now = std::int32_t(MonotonicMilliseconds());
    // Runs before the menu test, so a menu opened by this event is stepped at once, and a long
    // press made while the menu stays open does not reach the tools.
    const bool longPress = StepMenuButton(now);

    if (MenuOpen) {
        StepOpenMenu(TouchpadTouched, x, y, now);
        return true;
    }
    if (document->IsTwoHandGesture()) {
        // The gesture takes both hands: a stroke in progress ends here, as
        // the pen step below does not run.
        if (!PenUp) EndStroke(area);
        return false;
    }

    const glm::mat4 poseMatrix = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const std::int32_t tool = Tool;
    const bool pointingTool =
        tool == ToolPointer || tool == ToolConfocal || tool == ToolNearPlane || tool == ToolGazeToggle;
    // While the other hand is pointing with the plain pointer, this one does not pick, so the two
    // do not compete for the highlight and hover position.
    const bool otherPointing = other && other->TouchpadTouched && other->Tool == ToolPointer;
    if (TouchpadTouched && pointingTool && !otherPointing) Point(poseMatrix, role);

    // Seconds since the last input pass, for the tool steps: 16 ms gives 0.016.
    const double dt = (now - Interaction3D::GetInstance()->LastPassTime.load()) / 1000.0;
    RunTools(ToolInput{poseMatrix, dt, x, y, longPress, other}, area);
    return false;
}

void Controller3D::Point(const glm::mat4& pose, std::uint32_t role) {
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return;
    const glm::vec4 origin = TrackingToTemplate(pose * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // A point 1000 m along the controller's -Z axis serves as the far end of the picking ray, and
    // as the end of the tube when nothing is hit.
    const glm::vec4 far = TrackingToTemplate(pose * glm::vec4(0.0f, 0.0f, -1000.0f, 1.0f));
    glm::dvec4 hit(0.0);
    Element* element = area->PickElement(glm::dvec3(origin), glm::dvec3(far), hit);
    glm::vec4 end = far;
    if (element) {
        if (TriggerPressed)
            area->SetClickPosition(hit);
        else
            BodyArea::SetHoverPosition(hit);
        // The hit is in world space while the tube is built from template points, so it is
        // converted before it shortens the ray.
        end = glm::vec4(area->WorldToTemplate(hit));
        if (TouchpadPressed) {
            ShowMessage("Requested Text");
            VRDocument::GetInstance()->SelectElement(element->GetUid());
        }
        // An element that is already highlighted is left alone, so resting on it does not clear
        // and set the highlight with each event.
        if (!element->highlighted) {
            if (CountHighlightedElements() > 0) Element::ClearHighlights(true);
            Element::Highlight(element, true, true);
        }
    } else {
        const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
        // A ray that hits no element clears the highlights, unless a 3D control is hovered: the
        // selection survives while the user works on a panel.
        if (!root || !root->GetHovered()) Element::ClearHighlights(true);
    }
    if (ShowPointers)
        RenderTaskQueue::PostOrReplace([origin, end, role] { ControllerPointerTask(origin, end, role); },
                                       "Controller Pointer");
}
