// The VR document's controls of tracked devices and its overlap list.
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/VRHands.h"
#include "vr/input/TrackedDevices.h"
#include "vr/input/VRSwitches.h"
#include "vr/scene/Controller3D.h"
#include "vr/scene/VRDocument.h"

namespace {

// Left hands are green and right hands red; a device without a hand role, such as the headset or a
// base station, takes the grey default.
glm::vec4 RoleColour(vr::ETrackedControllerRole role) {
    switch (role) {
        case vr::TrackedControllerRole_LeftHand: return glm::vec4(0.4f, 1.0f, 0.4f, 1.0f);
        case vr::TrackedControllerRole_RightHand: return glm::vec4(1.0f, 0.4f, 0.4f, 1.0f);
        default: return glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    }
}

// The panels' trees keep a highlight while the other hand's thumb rests on
// its touchpad, as that hand's control last saw it.
bool OtherHandTouching(const VRDocument& document, std::uint32_t device) {
    // The pointer is held for the whole test, so the control can't go away between the lookup and
    // the atomic read.
    const std::shared_ptr<Controller3D> other = document.GetOtherController(device);
    return other && other->TouchpadTouched.load();
}

}  // namespace

// Finds or makes the control in the device's slot. The lookup and the store take deviceLock_
// separately, so making just one control per device relies on a single calling thread. The colour
// is set again on every call, because a controller's role can change while it is in use.
void VRDocument::EnsureDeviceControl(std::uint32_t device) {
    if (!IsValidDeviceIndex(device)) return;
    std::shared_ptr<Controller3D> control = GetDeviceControl(device);
    if (!control) {
        const vr::ETrackedDeviceClass deviceClass = GetDeviceClass(device);
        // The enum runs from invalid (0) through headset, controller and tracker to base station
        // (4); classes outside 1 to 4 get no control.
        if (deviceClass < vr::TrackedDeviceClass_HMD || deviceClass > vr::TrackedDeviceClass_TrackingReference) return;
        control = Controller3D::Create(device);
        {
            // The lock covers just the store, so it is not held while the root takes the child.
            std::lock_guard hold(deviceLock_);
            deviceControls_[device] = control;
        }
        if (const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance()) root->AddChild(control);
        // The document lives as long as the process: the panels may ask it.
        SetOtherHandTouchingQuery([this](std::uint32_t hand) { return OtherHandTouching(*this, hand); });
    }
    control->SetColor(RoleColour(GetControllerRole(device)));
    // Tracked again after HideDeviceControl.
    if (!control->IsVisible()) control->SetVisible(true);
}

void VRDocument::HideDeviceControl(std::uint32_t device) {
    const std::shared_ptr<Controller3D> control = GetDeviceControl(device);
    if (control && control->IsVisible()) control->SetVisible(false);
}

// Returns a shared pointer copied under the lock, so a caller's control outlives a
// ForgetDeviceControls that empties the slot meanwhile.
std::shared_ptr<Controller3D> VRDocument::GetDeviceControl(std::uint32_t device) const {
    if (!IsValidDeviceIndex(device)) return nullptr;
    std::lock_guard hold(deviceLock_);
    return deviceControls_[device];
}

// GetDeviceControl locks for each slot; deviceLock_ is not recursive, so this loop must not hold
// it. With controllers at 1, 2 and 3, asking for 3 gives 1, and asking for 1 gives 2.
std::shared_ptr<Controller3D> VRDocument::GetOtherController(std::uint32_t device) const {
    for (std::uint32_t index = 0; index < deviceControls_.size(); ++index) {
        if (index == device) continue;
        std::shared_ptr<Controller3D> control = GetDeviceControl(index);
        if (control && GetDeviceClass(index) == vr::TrackedDeviceClass_Controller) return control;
    }
    return nullptr;
}

// One controller with an untouched trigger settles the answer as false at once; with none or one
// the count stays below two.
bool VRDocument::IsTwoHandGesture() const {
    int hands = 0;
    for (std::uint32_t index = 0; index < deviceControls_.size(); ++index) {
        const std::shared_ptr<Controller3D> control = GetDeviceControl(index);
        if (!control || GetDeviceClass(index) != vr::TrackedDeviceClass_Controller) continue;
        if (!control->TriggerTouched) return false;
        ++hands;
    }
    return hands >= 2;
}

// Swaps the slots with an empty array under the lock, then detaches the controls from the root
// after releasing it. The local array keeps them alive until the end.
void VRDocument::ForgetDeviceControls() {
    std::array<std::shared_ptr<Controller3D>, 64> dropped;
    {
        std::lock_guard hold(deviceLock_);
        dropped.swap(deviceControls_);
    }
    if (const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance())
        for (const std::shared_ptr<Controller3D>& control : dropped)
            if (control) root->RemoveChild(control);
}


std::uint64_t VRDocument::OverlapListCount() const {
    std::lock_guard hold(overlapLock_);
    return overlapLists_;
}

std::vector<OverlapInfo> VRDocument::LastOverlaps() const {
    std::lock_guard hold(overlapLock_);
    return lastOverlaps_;
}
