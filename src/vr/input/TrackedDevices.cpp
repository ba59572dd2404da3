/*
 * Each question fetches the system interface afresh and keeps nothing between calls, so an answer
 * follows the runtime as it starts, stops or reassigns roles. Without an interface the class and
 * role questions answer with their invalid value and the two functions with outputs return false;
 * the name functions are plain lookups that need no runtime.
 */
#include "vr/input/TrackedDevices.h"

#include "vr/input/VRSwitches.h"

vr::ETrackedDeviceClass GetDeviceClass(std::uint32_t device) {
    vr::IVRSystem* system = vr::VRSystem();
    return system ? system->GetTrackedDeviceClass(device) : vr::TrackedDeviceClass_Invalid;
}

vr::ETrackedControllerRole GetControllerRole(std::uint32_t device) {
    vr::IVRSystem* system = vr::VRSystem();
    if (!system || system->GetTrackedDeviceClass(device) != vr::TrackedDeviceClass_Controller)
        return vr::TrackedControllerRole_Invalid;
    return system->GetControllerRoleForTrackedDeviceIndex(device);
}

bool GetHandDevices(std::uint32_t& left, std::uint32_t& right) {
    vr::IVRSystem* system = vr::VRSystem();
    if (!system) return false;
    // Both outputs are written before either is checked, so after a false result one of them may
    // still hold a usable index. Without a runtime neither is touched.
    left = system->GetTrackedDeviceIndexForControllerRole(vr::TrackedControllerRole_LeftHand);
    right = system->GetTrackedDeviceIndexForControllerRole(vr::TrackedControllerRole_RightHand);
    // -1 is the runtime's "no device"; anything else out of range is
    // treated the same, so callers may index their 64-entry tables.
    return IsValidDeviceIndex(left) && IsValidDeviceIndex(right);
}

bool GetDeviceStateWithPose(std::uint32_t device, vr::VRControllerState001_t& state, vr::TrackedDevicePose_t& pose) {
    state = {};
    pose = {};
    vr::IVRSystem* system = vr::VRSystem();
    if (!system) return false;
    // The size tells the runtime which layout of the state structure this program was built with.
    return system->GetControllerStateWithPose(vr::TrackingUniverseSeated, device, &state, sizeof(state), &pose);
}

String DeviceClassName(int deviceClass) {
    switch (deviceClass) {
        case vr::TrackedDeviceClass_HMD: return "HMD";
        case vr::TrackedDeviceClass_Controller: return "Controller";
        case vr::TrackedDeviceClass_GenericTracker: return "Tracker";
        case vr::TrackedDeviceClass_TrackingReference: return "Base Stations";
        default: return "Unknown/Invalid";
    }
}

String ControllerRoleName(int role) {
    switch (role) {
        case vr::TrackedControllerRole_LeftHand: return "Left Hand";
        case vr::TrackedControllerRole_RightHand: return "Right Hand";
        default: return "Extra";
    }
}
