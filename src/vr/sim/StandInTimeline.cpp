/*
 * Works out a scripted device's pose, link state and buttons for one moment by replaying its event
 * lists from the start. Nothing is remembered between calls, so the same script and times give the
 * same sample, and time may also go backwards. SampleDevice folds the link and button events up to
 * the moment, then asks PoseAt for the matrix if the device is connected. The early exits rely on
 * each list being in time order.
 */
#include "vr/sim/StandInTimeline.h"

#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace vr::sim {

namespace {

// The rightmost factor acts first: roll, then pitch, then yaw. Swapping factors changes every pose
// that turns about more than one axis.
glm::dquat KeyRotation(const PoseKey& key) {
    const glm::dvec3 up(0, 1, 0), right(1, 0, 0), back(0, 0, 1);
    return glm::angleAxis(glm::radians(key.yawDegrees), up) * glm::angleAxis(glm::radians(key.pitchDegrees), right) *
           glm::angleAxis(glm::radians(key.rollDegrees), back);
}

HmdMatrix34_t ToRuntime(const glm::dquat& rotation, const glm::dvec3& position) {
    const glm::dmat3 r = glm::mat3_cast(rotation);
    HmdMatrix34_t m{};
    for (int row = 0; row < 3; ++row) {
        // glm indexes a matrix by column first, the runtime's by row first, hence the swapped
        // indices; without the swap the rotation would be inverted.
        for (int column = 0; column < 3; ++column) m.m[row][column] = float(r[column][row]);
        m.m[row][3] = float(position[row]);
    }
    return m;
}

HmdMatrix34_t Identity() {
    HmdMatrix34_t m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    return m;
}

}  // namespace

HmdMatrix34_t KeyMatrix(const PoseKey& key) { return ToRuntime(KeyRotation(key), {key.x, key.y, key.z}); }

HmdMatrix34_t PoseAt(const DeviceScript& device, double timeMs) {
    const std::vector<PoseKey>& keys = device.poses;
    if (keys.empty()) return Identity();
    if (timeMs <= keys.front().time) return KeyMatrix(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const PoseKey& a = keys[i - 1];
        const PoseKey& b = keys[i];
        // Past this line a.time <= timeMs < b.time, so the division below can't be by zero, and
        // two keys of equal time make a jump. Keys at 1000 and 2000 asked at 1250 give f = 0.25.
        if (timeMs >= b.time) continue;
        const double f = (timeMs - a.time) / (b.time - a.time);
        const glm::dvec3 position = glm::mix(glm::dvec3(a.x, a.y, a.z), glm::dvec3(b.x, b.y, b.z), f);
        return ToRuntime(glm::slerp(KeyRotation(a), KeyRotation(b), f), position);
    }
    return KeyMatrix(keys.back());
}

DeviceSample SampleDevice(const DeviceScript& device, double timeMs, double pressesSinceMs) {
    DeviceSample sample;
    sample.pose.eTrackingResult = TrackingResult_Uninitialized;
    if (!device.Declared()) return sample;

    // A device whose first link command is "connect" waits for it.
    bool connected = true;
    for (const LinkEvent& event : device.links) {
        if (event.action == LinkAction::Connect || event.action == LinkAction::Disconnect) {
            // The starting state is the opposite of the first change: a first "disconnect" at 500
            // means connected until then. Lost, found and NaN events don't decide it.
            connected = event.action == LinkAction::Disconnect;
            break;
        }
    }
    bool lost = false;
    bool notANumber = false;
    for (const LinkEvent& event : device.links) {
        if (event.time > timeMs) break;
        switch (event.action) {
            case LinkAction::Connect: connected = true; break;
            case LinkAction::Disconnect: connected = false; break;
            case LinkAction::Lost: lost = true; break;
            // Tracking found again brings a usable pose back too.
            case LinkAction::Found: lost = false; notANumber = false; break;
            case LinkAction::NanPose: notANumber = true; break;
        }
    }

    // Kept apart from the state so that a later release can't clear it. With a press at 100, a
    // release at 120 and pressesSinceMs 90, a sample at 200 still shows the button held; with
    // pressesSinceMs 100 it doesn't.
    std::uint64_t pressedSince = 0;
    for (const ButtonEvent& event : device.buttons) {
        if (event.time > timeMs) break;
        const std::uint64_t bit = ButtonMaskFromId(event.button);
        VRControllerState_t& state = sample.state;
        switch (event.action) {
            case ButtonAction::Press:
                state.ulButtonPressed |= bit;
                if (event.time > pressesSinceMs) pressedSince |= bit;
                break;
            case ButtonAction::Release: state.ulButtonPressed &= ~bit; break;
            case ButtonAction::Touch: state.ulButtonTouched |= bit; break;
            case ButtonAction::Untouch: state.ulButtonTouched &= ~bit; break;
            case ButtonAction::Pad: state.rAxis[0] = {event.padX, event.padY}; break;
        }
        ++state.unPacketNum;
    }
    sample.state.ulButtonPressed |= pressedSince;
    // Read after the merge above, so a short trigger press pulls the axis too.
    const bool triggerPressed = sample.state.ulButtonPressed & ButtonMaskFromId(k_EButton_SteamVR_Trigger);
    if (device.hasTrigger) sample.state.rAxis[1].x = triggerPressed ? 1.0f : 0.0f;

    sample.pose.bDeviceIsConnected = connected;
    // The buttons stay filled in, but the pose is left invalid with a zero matrix.
    if (!connected) return sample;
    sample.pose.mDeviceToAbsoluteTracking = PoseAt(device, timeMs);
    if (lost) {
        sample.pose.eTrackingResult = TrackingResult_Calibrating_OutOfRange;
        return sample;
    }
    sample.pose.eTrackingResult = TrackingResult_Running_OK;
    sample.pose.bPoseIsValid = true;
    // Only the x translation is spoilt, while the pose still claims to be valid.
    if (notANumber) sample.pose.mDeviceToAbsoluteTracking.m[0][3] = std::numeric_limits<float>::quiet_NaN();
    return sample;
}

}  // namespace vr::sim
