#pragma once
// The VR input thread: polls all 64 tracked devices and hands their states
// and poses to the handlers registered with Interaction3D, moves the 3D
// interface's hover along each controller's ray (or the headset's gaze when
// nothing is touched), and makes sure every tracked device has its 3D
// control. One pass is RunVRInputPass; the thread repeats it while the
// wrapper runs, sleeping 1 ms between passes so it never keeps a core busy.
#include <cstdint>
#include <functional>
#include <thread>

#include <glm/vec4.hpp>

class Interaction3D;
class SteamVRWrapper;

// What a pass reaches besides the registry: the 3D interface's root and
// the VR document. The thread binds them to the process's instances; tests
// bind recorders.
struct VRInputTargets {
    std::function<bool(std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction)> updateHover;
    std::function<void(std::uint32_t device)> ensureDeviceControl;
    // A device other than the headset that is disconnected, lost or has an
    // unusable pose: its control is hidden until the device is tracked
    // again (ensureDeviceControl shows it).
    std::function<void(std::uint32_t device)> hideDeviceControl;
};

// One input pass. False (and nothing done, LastPassTime unchanged) when the
// runtime's system interface is missing. Each pass also notes whether the
// headset is tracked; a headset that disconnects, loses tracking or hands
// out a pose that is not a number is logged once as "Headset lost
// tracking" until it is tracked again.
bool RunVRInputPass(Interaction3D& registry, const VRInputTargets& targets);

// Whether the latest input pass found the headset untracked. Any thread.
bool IsHeadsetTrackingLost();
// What the log, the VR control form and the desktop say then.
inline constexpr const char* kHeadsetLostTracking = "Headset lost tracking";

// Runs passes while the wrapper's Running is set; the wrapper joins it.
std::thread StartVRInputThread(SteamVRWrapper& wrapper);
