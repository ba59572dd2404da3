#pragma once
// A scripted device at one moment: its pose (positions linear between
// keyframes, rotations slerped, held before the first and after the last),
// its link state and its buttons. Pure: the runtime asks it with the time
// since VR_Init.
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInScript.h"

namespace vr::sim {

struct DeviceSample {
    TrackedDevicePose_t pose{};
    VRControllerState_t state{};
};

// The 3x4 device-to-tracking matrix of a key: R = Ry(yaw) Rx(pitch) Rz(roll),
// translation in the fourth column, row-major as the runtime hands it out.
HmdMatrix34_t KeyMatrix(const PoseKey& key);

HmdMatrix34_t PoseAt(const DeviceScript& device, double timeMs);

DeviceSample SampleDevice(const DeviceScript& device, double timeMs);

}  // namespace vr::sim
