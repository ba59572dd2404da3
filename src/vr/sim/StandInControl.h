#pragma once
// The test side of the headset stand-in: load a script, move devices and
// press buttons directly, read what the program did to the runtime, and
// switch the stand-in off again. Any thread; every call takes the
// stand-in's lock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInScript.h"

namespace vr::sim {

struct Submission {
    std::uint64_t frame = 0;  // WaitGetPoses calls since VR_Init
    EVREye eye = Eye_Left;
    std::uint32_t texture = 0;
};

struct HapticPulse {
    TrackedDeviceIndex_t device = 0;
    std::uint32_t axis = 0;
    unsigned short microseconds = 0;
};

// Everything the program asked of the runtime since the last Reset.
struct StandInRecords {
    std::vector<Submission> submissions;
    std::vector<HapticPulse> hapticPulses;
    std::vector<ETrackingUniverseOrigin> trackingSpaces;  // each SetTrackingSpace
    int zeroPoseResets = 0;
    int reprojectionForcedOn = 0;  // ForceInterleavedReprojectionOn(true) calls
    int frameTimingRequests = 0;
    int postPresentHandoffs = 0;
    int initCalls = 0;
    int shutdownCalls = 0;
    std::uint64_t frames = 0;
    int liveRenderModels = 0;  // loaded and not yet freed
    int liveTextures = 0;
};

class StandInControl {
public:
    // Turns the stand-in on with this script text; a bad script logs
    // "VR stand-in script <name> line <n>: <reason>", leaves the stand-in
    // off and returns false.
    bool Load(std::string_view text, const std::string& name = "test");
    // Off, records cleared, the runtime shut down; the next runtime call
    // reads VELKORA_VR_SIM again.
    void Reset();

    // Direct settings that replace the script's for that device from now on.
    void SetPose(TrackedDeviceIndex_t device, const HmdMatrix34_t& pose);
    void SetButtons(TrackedDeviceIndex_t device, std::uint64_t pressed, std::uint64_t touched, float padX = 0,
                    float padY = 0);
    // The render-model name the device reports from now on.
    void SetModelName(TrackedDeviceIndex_t device, const std::string& name);
    void SetTrackingResult(TrackedDeviceIndex_t device, ETrackingResult result, bool poseValid);

    StandInRecords Records() const;
    // The loaded script as parsed.
    StandInScript Script() const;
    // Milliseconds since VR_Init on the program clock; 0 before.
    double Now() const;
};

StandInControl& Control();

}  // namespace vr::sim
