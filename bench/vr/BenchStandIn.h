#pragma once
// The headset stand-in the benchmarks run against: a headset and two hand
// controllers, answering at once. True when the runtime came up.
#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"

inline bool StartBenchStandIn() {
    vr::sim::Control().Reset();
    if (!vr::sim::Control().Load("device 0 hmd\ndevice 1 controller left\ndevice 2 controller right\n"
                                 "pacing immediate\n"))
        return false;
    vr::EVRInitError error = vr::VRInitError_None;
    return vr::VR_Init(&error, vr::VRApplication_Scene) != nullptr;
}
