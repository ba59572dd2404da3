#pragma once
// Shared by the block label and hierarchy tests: device poses that point
// straight down -z from a point, controller events, and a recording of the
// structures selected from VR.
#include <cstdint>
#include <mutex>
#include <vector>

#include "info/shared/InfoSlots.h"
#include "vr/controls/VRSelection.h"
#include "vr/sim/OpenVR.h"

namespace pagetest {

inline constexpr std::uint64_t kPad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
inline constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

// A valid pose at (x, y, z) looking along -z: its ray meets the plane z = 0
// at (x, y).
inline vr::TrackedDevicePose_t PoseAt(float x, float y, float z = 1.0f) {
    vr::TrackedDevicePose_t pose{};
    pose.mDeviceToAbsoluteTracking = {{{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}}};
    pose.bPoseIsValid = true;
    pose.bDeviceIsConnected = true;
    return pose;
}

inline vr::VREvent_t EventFrom(std::uint32_t device) {
    vr::VREvent_t event{};
    event.trackedDeviceIndex = device;
    return event;
}

inline vr::VRControllerState001_t Buttons(std::uint64_t pressed, std::uint64_t touched, float padY = 0.0f) {
    vr::VRControllerState001_t state{};
    state.ulButtonPressed = pressed;
    state.ulButtonTouched = touched;
    state.rAxis[0].y = padY;
    return state;
}

// Installs document hooks that record selections; forgets the last VR
// selection so each test starts afresh.
class SelectionRecorder {
public:
    SelectionRecorder() {
        ResetVRSelection();
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) {
            std::lock_guard<std::mutex> guard(lock_);
            selected_.push_back(uid);
        };
        SetInfoHooks(hooks);
    }
    ~SelectionRecorder() {
        SetInfoHooks(InfoHooks{});
        ResetVRSelection();
    }
    std::vector<std::int32_t> Selected() {
        std::lock_guard<std::mutex> guard(lock_);
        return selected_;
    }

private:
    std::mutex lock_;
    std::vector<std::int32_t> selected_;
};

}  // namespace pagetest
