#include "vr/runtime/VRInputThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>

#include <glm/geometric.hpp>

#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/VRDocument.h"

namespace {

constexpr std::uint32_t kDeviceCount = vr::k_unMaxTrackedDeviceCount;

bool IsFinitePose(const vr::TrackedDevicePose_t& pose) {
    for (const auto& row : pose.mDeviceToAbsoluteTracking.m)
        for (const float value : row)
            if (!std::isfinite(value)) return false;
    return true;
}

// Tracked well enough to act on: running normally with a usable matrix.
bool IsTracked(const vr::TrackedDevicePose_t& pose) {
    return pose.eTrackingResult == vr::TrackingResult_Running_OK && IsFinitePose(pose);
}

struct Ray {
    glm::vec4 origin;
    glm::vec4 direction;
};

// The device's pointing ray: from its origin along its -z axis.
Ray PointingRay(const vr::TrackedDevicePose_t& pose) {
    const glm::mat4 m(PoseToMatrix(pose.mDeviceToAbsoluteTracking));
    const glm::vec4 origin = m * glm::vec4(0, 0, 0, 1);
    const glm::vec4 ahead = m * glm::vec4(0, 0, -100, 1);
    return {origin, glm::vec4(glm::normalize(glm::vec3(ahead - origin)), 0)};
}

// Written by the input pass, read by the desktop's form.
std::atomic<bool> g_headsetLost{false};

void NoteHeadsetTracking(const vr::TrackedDevicePose_t& pose) {
    const bool lost = !pose.bDeviceIsConnected || !IsTracked(pose);
    if (g_headsetLost.exchange(lost) != lost && lost) Log(kHeadsetLostTracking);
}

}  // namespace

bool IsHeadsetTrackingLost() { return g_headsetLost.load(); }

bool RunVRInputPass(Interaction3D& registry, const VRInputTargets& targets) {
    // One look-up of the interface per pass: every further question goes
    // straight to it.
    vr::IVRSystem* system = vr::VRSystem();
    if (!system) return false;
    std::array<vr::TrackedDevicePose_t, kDeviceCount> poses{};
    std::array<vr::VRControllerState001_t, kDeviceCount> states{};
    for (std::uint32_t device = 0; device < kDeviceCount; ++device)
        system->GetControllerStateWithPose(vr::TrackingUniverseSeated, device, &states[device],
                                           sizeof(states[device]), &poses[device]);

    NoteHeadsetTracking(poses[0]);
    // What a press, a touch or a thumb's move sets (menus, tools, buttons)
    // is drawn in the eyes: they are drawn again after any input changed.
    // Per thread: tests run passes of their own beside the input thread.
    thread_local std::array<vr::VRControllerState001_t, kDeviceCount> previousStates{};
    if (std::memcmp(previousStates.data(), states.data(), sizeof(states)) != 0) {
        Control3D::NoteTreeChange();
        previousStates = states;
    }
    const bool controllers = ControllersEnabled;
    const bool consumed = controllers && registry.CallStateHandlers(poses.data(), states.data());
    if (!consumed) {
        // Whether each device is tracked, and its class, are asked once per
        // pass: the tracker and controller loops below both need them, and
        // every question to the runtime takes its lock.
        std::array<bool, kDeviceCount> tracked{};
        std::array<vr::ETrackedDeviceClass, kDeviceCount> classes{};
        const bool trackers = TrackerTracking;
        if (trackers || controllers) {
            for (std::uint32_t device = 1; device < kDeviceCount; ++device) {
                tracked[device] = IsTracked(poses[device]);
                if (tracked[device]) classes[device] = system->GetTrackedDeviceClass(device);
                // No handler hears of an untracked device below: its control
                // would stay drawn where the device was last seen.
                else if (targets.hideDeviceControl) targets.hideDeviceControl(device);
            }
        }
        vr::VREvent_t event{};
        event.eventType = 0;
        if (trackers) {
            for (std::uint32_t device = 1; device < kDeviceCount; ++device) {
                if (!tracked[device]) continue;
                if (targets.ensureDeviceControl) targets.ensureDeviceControl(device);
                if (classes[device] == vr::TrackedDeviceClass_GenericTracker)
                    registry.CallPoseHandlers(device, poses[device]);
            }
        }
        if (controllers) {
            constexpr std::uint64_t pad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
            for (std::uint32_t device = 1; device < kDeviceCount; ++device) {
                if (!tracked[device]) continue;
                if (targets.ensureDeviceControl) targets.ensureDeviceControl(device);
                if (classes[device] != vr::TrackedDeviceClass_Controller) continue;
                if ((states[device].ulButtonTouched & pad) && targets.updateHover) {
                    const Ray ray = PointingRay(poses[device]);
                    targets.updateHover(device, ray.origin, ray.direction);
                }
                event.trackedDeviceIndex = device;
                registry.CallControllerHandlers(event, poses[device], states[device]);
            }
        }
        bool anyButton = false;
        for (std::uint32_t device = 1; device < kDeviceCount; ++device)
            anyButton = anyButton || (states[device].ulButtonPressed | states[device].ulButtonTouched) != 0;
        if (!anyButton && GazeTracking && IsFinitePose(poses[0])) {
            const Ray gaze = PointingRay(poses[0]);
            if (targets.updateHover) targets.updateHover(0, gaze.origin, gaze.direction);
            event.trackedDeviceIndex = 0;
            registry.CallRawHandlers(event, poses[0]);
        }
    }
    registry.LastPassTime = std::int32_t(MonotonicMilliseconds());
    return true;
}

namespace {

void PollVRControllers(SteamVRWrapper* wrapper) {
    while (wrapper->Running) {
        try {
            const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
            const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
            const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
            if (registry && root && document) {
                const VRInputTargets targets{
                    [&root](std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction) {
                        return root->UpdateHover(device, origin, direction);
                    },
                    [&document](std::uint32_t device) { document->EnsureDeviceControl(device); },
                    [&document](std::uint32_t device) { document->HideDeviceControl(device); }};
                RunVRInputPass(*registry, targets);
            }
        } catch (const std::exception& fault) {
            Log(String("Crashed: VR input pass: ") + fault.what());
        }
        // Handlers step by the time between passes; a pass per millisecond
        // is plenty and leaves the cores to the renderer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Log("VR input thread ended");
}

}  // namespace

std::thread StartVRInputThread(SteamVRWrapper& wrapper) { return std::thread(PollVRControllers, &wrapper); }
