#pragma once
// The stand-in runtime's one state, shared by the files that implement the
// runtime's interfaces. Everything in it is guarded by `lock`.
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "vr/sim/OpenVR.h"
#include "vr/sim/StandInControl.h"
#include "vr/sim/StandInScript.h"
#include "vr/sim/StandInTimeline.h"

namespace vr::sim {

struct DeviceOverride {
    std::optional<HmdMatrix34_t> pose;
    std::optional<VRControllerState_t> state;
    std::optional<std::pair<ETrackingResult, bool>> tracking;
};

struct StandInState {
    std::recursive_mutex lock;
    bool environmentRead = false;  // VELKORA_VR_SIM looked at
    bool on = false;
    StandInScript script;
    bool initialised = false;
    double startMilliseconds = 0;
    double lastFrameMilliseconds = 0;
    std::array<DeviceOverride, k_unMaxTrackedDeviceCount> overrides;
    // When each device's buttons were last read (none yet: empty).
    std::array<std::optional<double>, k_unMaxTrackedDeviceCount> lastButtonRead;
    StandInRecords records;
    std::map<std::string, int> loadingCalls;  // per model name
    std::size_t nextDump = 0;
    bool dumpArmed = false;
    std::uint64_t dumpFrame = 0;

    // Reads VELKORA_VR_SIM once.
    void EnsureLoaded();
    double Now() const;
    // When the compositor wants its next frame, on the Now() clock: 0 (at
    // once) before the first frame and without pacing.
    double NextFrameDue() const;
    // Initialised and not past a scripted quit.
    bool Live() const;
    DeviceSample Sample(TrackedDeviceIndex_t device) const;
    // At `now`, with `pressesSinceMs` as SampleDevice takes it (absent: `now`).
    DeviceSample SampleAt(TrackedDeviceIndex_t device, double now, std::optional<double> pressesSinceMs) const;
    // The sample a reader of the buttons gets: every press since its last
    // read shows, however short.
    DeviceSample ReadButtons(TrackedDeviceIndex_t device);
};

StandInState& State();

// The controller box and its checkered texture (StandInRenderModels.cpp).
bool IsStandInModelName(const StandInScript& script, const std::string& name);
RenderModel_t* NewBoxModel();
RenderModel_TextureMap_t* NewCheckerTexture();
inline constexpr TextureID_t kCheckerTextureId = 1;
// The texture of a model scripted with "texture-error": never loads.
inline constexpr TextureID_t kMissingTextureId = 2;

// Writes one eye texture as a binary PAM, top row first, through a
// temporary name (StandInEyeDump.cpp). Main thread, context current.
bool WriteEyePicture(std::uint32_t texture, const std::string& path);

}  // namespace vr::sim
