#pragma once
// Questions about tracked devices, asked of the runtime's system interface.
// Without a runtime every answer is "none". Any thread.
#include <cstdint>

#include "foundation/text/String.h"
#include "vr/sim/OpenVR.h"

// The runtime's device class (0 invalid, 1 headset, 2 controller, 3 tracker,
// 4 tracking reference).
vr::ETrackedDeviceClass GetDeviceClass(std::uint32_t device);
// The controller role (1 left hand, 2 right hand) of a controller, else 0.
vr::ETrackedControllerRole GetControllerRole(std::uint32_t device);
// The devices of the left-hand and the right-hand role; false when either
// role has no device. A role answer that is neither -1 nor a device index
// counts as no device.
bool GetHandDevices(std::uint32_t& left, std::uint32_t& right);
// One device's buttons and pose in the seated tracking space; false (and
// zeroed outputs) without a runtime.
bool GetDeviceStateWithPose(std::uint32_t device, vr::VRControllerState001_t& state, vr::TrackedDevicePose_t& pose);

// "HMD", "Controller", "Tracker", "Base Stations", else "Unknown/Invalid".
String DeviceClassName(int deviceClass);
// "Left Hand", "Right Hand", else "Extra".
String ControllerRoleName(int role);
