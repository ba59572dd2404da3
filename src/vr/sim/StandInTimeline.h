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

// A press that began after `pressesSinceMs` shows as held at `timeMs` even
// when its release came by then too: a slow reader (a sanitizer build draws
// a frame in seconds) still sees every scripted press once, as it sees every
// click of a mouse. `pressesSinceMs` = `timeMs` gives the state at that moment.
DeviceSample SampleDevice(const DeviceScript& device, double timeMs, double pressesSinceMs);
inline DeviceSample SampleDevice(const DeviceScript& device, double timeMs) {
    return SampleDevice(device, timeMs, timeMs);
}

}  // namespace vr::sim
