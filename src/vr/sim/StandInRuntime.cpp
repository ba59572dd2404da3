/*
 * Plays a headset runtime from a script: the process functions decide whether it is on and start
 * its clock, and the interface methods answer from the scripted devices at the current time.
 * State() holds the one record they share, and its lock is taken by each entry point, while the
 * StandInState methods expect the caller to hold it. Device answers pass through SampleAt, which
 * lays the test side's overrides over the script. WaitGetPoses opens a frame, Submit files the
 * eyes under it and may write pictures, and StandInControl loads, steers, reads and resets it all.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "vr/sim/StandInState.h"

namespace vr::sim {

namespace {

// A script file is text of at most 100,000 lines; anything far larger is
// refused before it is read whole.
constexpr std::streamoff kMaxScriptBytes = 64 * 1024 * 1024;

bool LoadScriptText(StandInState& state, std::string_view text, const std::string& name) {
    StandInScript script;
    ScriptError error;
    if (!ParseStandInScript(text, script, error)) {
        Log("VR stand-in script " + name + " line " + std::to_string(error.line) + ": " + error.reason);
        state.on = false;
        return false;
    }
    state.script = std::move(script);
    state.on = true;
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 when the position cannot be told, for example on something that cannot be
    // seeked; that is caught here along with the size limit. A file of exactly 67,108,864 bytes
    // still passes.
    if (size < 0 || size > kMaxScriptBytes) return false;
    file.seekg(0);
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    // Only a read error counts as failure. An empty file sets the fail bit on the string stream,
    // not on the file, so it comes back as empty text and the parser decides.
    return !file.bad();
}

}  // namespace

bool HasHeadset(const StandInScript& script) {
    for (const DeviceScript& device : script.devices)
        if (device.deviceClass == TrackedDeviceClass_HMD) return true;
    return false;
}

// The runtime's interface objects: the accessors hand out pointers to them.
IVRSystem systemInterface;
IVRCompositor compositorInterface;
IVRRenderModels renderModelsInterface;

// Built on first use, which C++ makes safe against two threads arriving together. The lock lives
// inside, so fetch the state first and then lock it.
StandInState& State() {
    static StandInState state;
    return state;
}

void StandInState::EnsureLoaded() {
    if (environmentRead) return;
    // Set before anything can fail, so a missing or bad script is logged once and not at each
    // runtime call. Load sets the same flag to keep the environment from replacing its script, and
    // Reset clears it.
    environmentRead = true;
    const char* setting = std::getenv("VELKORA_VR_SIM");
    if (!setting || !*setting) return;
    const std::string path = setting;
    if (path == "default") {
        LoadScriptText(*this, DefaultStandInScript(), path);
        return;
    }
    std::string text;
    if (!ReadScriptFile(path, text)) {
        Log("VR stand-in script " + path + " line 0: cannot be read");
        return;
    }
    LoadScriptText(*this, text, path);
}

// Script times count from VR_Init, not from program start. After a shutdown this falls back to 0,
// and a new VR_Init starts the script again from its beginning.
double StandInState::Now() const { return initialised ? MonotonicMilliseconds() - startMilliseconds : 0; }

double StandInState::NextFrameDue() const {
    // Zero stands for "no wait": without pacing, and for the first frame after VR_Init, which has
    // no earlier frame to keep its distance from.
    if (script.pacingHz <= 0 || records.frames == 0) return 0;
    // At 90 Hz a period is 11.1 ms, so after a frame at 100 ms the next is due at 111.1 ms.
    return lastFrameMilliseconds + 1000.0 / script.pacingHz;
}

// A scripted quit makes this false from quitTime on, but initialised stays true: the program is
// still expected to call VR_Shutdown, and that call is then counted and logged.
bool StandInState::Live() const { return initialised && !(script.hasQuit && Now() >= script.quitTime); }

// The look that changes nothing: it uses up no button presses, so it may be called as often as
// needed and from any reader.
DeviceSample StandInState::Sample(TrackedDeviceIndex_t device) const { return SampleAt(device, Now(), std::nullopt); }

DeviceSample StandInState::SampleAt(TrackedDeviceIndex_t device, double now,
                                    std::optional<double> pressesSinceMs) const {
    if (device >= k_unMaxTrackedDeviceCount) return {};
    // Without a start time the span for presses begins and ends at now, so it is empty.
    // ReadButtons gives its previous read instead to cover the time in between.
    DeviceSample sample = SampleDevice(script.devices[device], now, pressesSinceMs.value_or(now));
    const DeviceOverride& override = overrides[device];
    // Each override replaces its own part only. A set pose changes the matrix and keeps the
    // script's validity flags, while a set button state replaces the packet number and all axes
    // along with the masks.
    if (override.pose) sample.pose.mDeviceToAbsoluteTracking = *override.pose;
    if (override.state) sample.state = *override.state;
    if (override.tracking) {
        sample.pose.eTrackingResult = override.tracking->first;
        sample.pose.bPoseIsValid = override.tracking->second;
        // A tracking override also makes the device connected, even with an invalid pose, so a
        // test can show a device that is present but not tracked.
        sample.pose.bDeviceIsConnected = true;
    }
    return sample;
}

// Samples the span since this device was last read and then moves the mark. With reads at 10 and
// 30 ms the second covers 10 to 30, so a short press between two polls can still be reported.
// Because reading uses up that span, other readers take Sample.
DeviceSample StandInState::ReadButtons(TrackedDeviceIndex_t device) {
    if (device >= k_unMaxTrackedDeviceCount) return {};
    // One moment for both: a press at a later one would show twice.
    const double now = Now();
    const DeviceSample sample = SampleAt(device, now, lastButtonRead[device]);
    lastButtonRead[device] = now;
    return sample;
}

}  // namespace vr::sim

namespace vr {

using sim::State;
using sim::StandInState;
using sim::DeviceScript;
using sim::DeviceSample;
using sim::HasHeadset;
using sim::systemInterface;
using sim::compositorInterface;
using sim::renderModelsInterface;

// ---- process functions ----

bool VR_IsRuntimeInstalled() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    state.EnsureLoaded();
    return state.on;
}

bool VR_IsHmdPresent() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    state.EnsureLoaded();
    return state.on && HasHeadset(state.script);
}

bool VR_IsInterfaceVersionValid(const char* version) {
    const std::string asked = version ? version : "";
    // The null case was turned into empty text first, as building a std::string from a null
    // pointer is undefined.
    return asked == IVRSystem_Version || asked == IVRCompositor_Version || asked == IVRRenderModels_Version;
}

IVRSystem* VR_Init(EVRInitError* error, EVRApplicationType, const char*) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    state.EnsureLoaded();
    ++state.records.initCalls;
    EVRInitError result = VRInitError_None;
    if (!state.on) result = VRInitError_Init_InstallationNotFound;
    else if (!HasHeadset(state.script)) result = VRInitError_Init_HmdNotFound;
    else if (state.script.initError != 0) result = EVRInitError(state.script.initError);
    if (result == VRInitError_None && !VR_IsInterfaceVersionValid(IVRSystem_Version)) {
        VR_Shutdown();
        result = VRInitError_Init_InterfaceNotFound;
    }
    // Written on success too, so the caller need not clear it beforehand. A failed call returns
    // before the clock or the frame count is touched.
    if (error) *error = result;
    if (result != VRInitError_None) return nullptr;
    state.initialised = true;
    // Clock, frame count and picture schedule start over with each successful call, while the
    // other records keep adding up until Reset. Clearing the frame count also lets the first
    // WaitGetPoses through without a wait.
    state.startMilliseconds = MonotonicMilliseconds();
    state.lastFrameMilliseconds = 0;
    state.records.frames = 0;
    state.nextDump = 0;
    state.dumpArmed = false;
    return &systemInterface;
}

void VR_Shutdown() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // A second call does nothing, so shutdownCalls counts real shutdowns only. The script and the
    // on switch stay, and VR_Init can start the same script again.
    if (!state.initialised) return;
    state.initialised = false;
    ++state.records.shutdownCalls;
    Log("VR stand-in: runtime shut down");
}

const char* VR_GetVRInitErrorAsEnglishDescription(EVRInitError error) {
    switch (error) {
        case VRInitError_None: return "No Error (0)";
        case VRInitError_Init_InstallationNotFound: return "Installation Not Found (100)";
        case VRInitError_Init_InterfaceNotFound: return "Interface Not Found (105)";
        case VRInitError_Init_HmdNotFound: return "Hmd Not Found (108)";
        default: return "Unknown error";
    }
}

IVRSystem* VRSystem() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Checked at each call, so a scripted quit shows as null from its moment on, without any
    // event. A pointer fetched earlier still leads to a global object that lives as long as the
    // program.
    return state.Live() ? &systemInterface : nullptr;
}

IVRCompositor* VRCompositor() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    return state.Live() && !state.script.noCompositor ? &compositorInterface : nullptr;
}

IVRRenderModels* VRRenderModels() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    return state.Live() && !state.script.noRenderModels ? &renderModelsInterface : nullptr;
}

// ---- system interface ----

void IVRSystem::GetRecommendedRenderTargetSize(std::uint32_t* width, std::uint32_t* height) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (width) *width = state.script.width;
    if (height) *height = state.script.height;
}

// The scripted angle is the full vertical one: dividing by 360 instead of 180 halves it on the way
// to radians. At 90 degrees f is 1 / tan(45 degrees) = 1, and the width only enters through the
// aspect. Both eyes get the same matrix.
HmdMatrix44_t IVRSystem::GetProjectionMatrix(EVREye, float nearZ, float farZ) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // A symmetric right-handed perspective, depth mapped to -1..1.
    const double f = 1.0 / std::tan(state.script.fovDegrees * 3.141592653589793 / 360.0);
    const double aspect = double(state.script.width) / double(state.script.height);
    HmdMatrix44_t m{};
    m.m[0][0] = float(f / aspect);
    m.m[1][1] = float(f);
    // With near 0.1 and far 100 this is about -1.002 and the next value about -0.2002. A point at
    // z = -0.1 gets depth 0.1002 - 0.2002 = -0.1 and w = 0.1, which divides to -1, the near end.
    m.m[2][2] = float((double(farZ) + nearZ) / (double(nearZ) - farZ));
    m.m[2][3] = float(2.0 * farZ * nearZ / (double(nearZ) - farZ));
    m.m[3][2] = -1.0f;
    return m;
}

HmdMatrix34_t IVRSystem::GetEyeToHeadTransform(EVREye eye) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    HmdMatrix34_t m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    // Each eye sits half the distance from the head's centre, left on negative x: an ipd of 0.064
    // gives -0.032 and 0.032. There is no rotation, so both eyes look straight ahead.
    m.m[0][3] = float((eye == Eye_Left ? -0.5 : 0.5) * state.script.ipd);
    return m;
}

void IVRSystem::ResetSeatedZeroPose() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    ++state.records.zeroPoseResets;
}

ETrackedDeviceClass IVRSystem::GetTrackedDeviceClass(TrackedDeviceIndex_t device) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device >= k_unMaxTrackedDeviceCount) return TrackedDeviceClass_Invalid;
    return state.script.devices[device].deviceClass;
}

ETrackedControllerRole IVRSystem::GetControllerRoleForTrackedDeviceIndex(TrackedDeviceIndex_t device) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device >= k_unMaxTrackedDeviceCount) return TrackedControllerRole_Invalid;
    return state.script.devices[device].role;
}

TrackedDeviceIndex_t IVRSystem::GetTrackedDeviceIndexForControllerRole(ETrackedControllerRole role) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Answered before the search, which would otherwise hand out the first connected device that
    // has no hand role.
    if (role == TrackedControllerRole_Invalid) return k_unTrackedDeviceIndexInvalid;
    for (TrackedDeviceIndex_t device = 0; device < k_unMaxTrackedDeviceCount; ++device) {
        // The lowest connected index wins. A device with the role that is off at this moment is
        // passed over, so another one with the same role can take its place. Sample is used so
        // that this lookup leaves the button presses for the reader of the state.
        if (state.script.devices[device].role == role && state.Sample(device).pose.bDeviceIsConnected) return device;
    }
    return k_unTrackedDeviceIndexInvalid;
}

bool IVRSystem::GetControllerStateWithPose(ETrackingUniverseOrigin, TrackedDeviceIndex_t device,
                                           VRControllerState_t* state, std::uint32_t stateSize,
                                           TrackedDevicePose_t* pose) {
    StandInState& standIn = State();
    std::lock_guard hold(standIn.lock);
    if (device >= k_unMaxTrackedDeviceCount || stateSize != sizeof(VRControllerState_t)) return false;
    // Runs even if the caller passes no state pointer, so asking for the pose alone also moves the
    // device's button mark.
    const DeviceSample sample = standIn.ReadButtons(device);
    if (state) *state = sample.state;
    if (pose) *pose = sample.pose;
    // An index in range that the script does not declare still gets its sample written; only the
    // return value tells that no such device exists.
    return standIn.script.devices[device].Declared();
}

std::uint32_t IVRSystem::GetStringTrackedDeviceProperty(TrackedDeviceIndex_t device, ETrackedDeviceProperty property,
                                                        char* buffer, std::uint32_t bufferSize,
                                                        ETrackedPropertyError* error) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    auto answer = [&](ETrackedPropertyError e) {
        if (error) *error = e;
        return 0u;
    };
    if (device >= k_unMaxTrackedDeviceCount || !state.script.devices[device].Declared())
        return answer(TrackedProp_InvalidDevice);
    if (property != Prop_RenderModelName_String) return answer(TrackedProp_UnknownProperty);
    const std::string& name = state.script.devices[device].modelName;
    if (name.empty()) return answer(TrackedProp_ValueNotProvidedByDevice);
    const auto needed = std::uint32_t(name.size() + 1);
    if (!buffer || bufferSize < needed) {
        if (error) *error = TrackedProp_BufferTooSmall;
        return needed;
    }
    name.copy(buffer, name.size());
    // std::string::copy writes no terminator, so it is added here; the size test above has kept
    // room for it.
    buffer[name.size()] = '\0';
    if (error) *error = TrackedProp_Success;
    return needed;
}

std::int32_t IVRSystem::GetInt32TrackedDeviceProperty(TrackedDeviceIndex_t device, ETrackedDeviceProperty property,
                                                      ETrackedPropertyError* error) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Turns the property number into an axis index: 3003 becomes 1. Numbers below 3002 turn
    // negative and those above 3006 reach 5 or more, and both are refused below as unknown
    // properties.
    const int axis = int(property) - int(Prop_Axis0Type_Int32);
    if (device >= k_unMaxTrackedDeviceCount || !state.script.devices[device].Declared()) {
        if (error) *error = TrackedProp_InvalidDevice;
        return 0;
    }
    if (axis < 0 || axis >= int(k_unControllerStateAxisCount)) {
        if (error) *error = TrackedProp_UnknownProperty;
        return 0;
    }
    if (error) *error = TrackedProp_Success;
    const DeviceScript& scripted = state.script.devices[device];
    // A declared device that is no controller has no axes, which is a valid answer: None together
    // with the success code set above.
    if (scripted.deviceClass != TrackedDeviceClass_Controller) return k_eControllerAxis_None;
    if (axis == 0) return k_eControllerAxis_TrackPad;
    if (axis == 1 && scripted.hasTrigger) return k_eControllerAxis_Trigger;
    return k_eControllerAxis_None;
}

void IVRSystem::TriggerHapticPulse(TrackedDeviceIndex_t device, std::uint32_t axis,
                                   unsigned short durationMicroseconds) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    state.records.hapticPulses.push_back({device, axis, durationMicroseconds});
}

// ---- compositor ----

void IVRCompositor::SetTrackingSpace(ETrackingUniverseOrigin origin) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    state.records.trackingSpaces.push_back(origin);
}

void IVRCompositor::ForceInterleavedReprojectionOn(bool override) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Only requests to switch it on are counted; a call with false leaves no trace in the records.
    if (override) ++state.records.reprojectionForcedOn;
}

bool IVRCompositor::GetFrameTiming(Compositor_FrameTiming* timing, std::uint32_t) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Counted before the checks, so refused requests show in the records as well.
    ++state.records.frameTimingRequests;
    if (!timing || timing->m_nSize != sizeof(Compositor_FrameTiming)) return false;
    timing->m_nFrameIndex = std::uint32_t(state.records.frames);
    timing->m_nNumFramePresents = 1;
    timing->m_flSystemTimeInSeconds = float(state.Now() / 1000.0);
    return true;
}

float IVRCompositor::GetFrameTimeRemaining() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // A frame already overdue gives 0, not a negative time. Due at 111.1 ms and asked at 105 ms,
    // the answer is 0.0061, since the caller expects seconds.
    return float(std::max(0.0, state.NextFrameDue() - state.Now()) / 1000.0);
}

EVRCompositorError IVRCompositor::WaitGetPoses(TrackedDevicePose_t* renderPoses, std::uint32_t renderPoseCount,
                                               TrackedDevicePose_t* gamePoses, std::uint32_t gamePoseCount) {
    StandInState& state = State();
    double deadline = 0;
    {
        std::lock_guard hold(state.lock);
        // Fixed once, before the wait begins; the loop below then compares only the clock with it.
        deadline = state.NextFrameDue();
    }
    // The lock is not held while waiting: the input thread polls meanwhile.
    // A frame that comes late starts the next period from now.
    auto now = [&state] {
        std::lock_guard hold(state.lock);
        return state.Now();
    };
    for (double time = now(); time < deadline; time = now()) {
        const double left = deadline - time;
        // Sleeps in steps of at most a millisecond and reads the clock again, as a sleep may last
        // longer than asked. The added microsecond keeps a tiny remainder from rounding down to a
        // sleep of zero: 0.4 ms left gives 401 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(std::min(left, 1.0) * 1000) + 1));
    }
    std::lock_guard hold(state.lock);
    state.lastFrameMilliseconds = state.Now();
    // Raised before the caller draws, so the Submit calls that follow carry this frame's number;
    // the first frame after VR_Init is 1.
    ++state.records.frames;
    // Both limits count: a shorter array is filled only as far as it reaches, and a longer one is
    // left alone beyond index 63. Sample keeps the button presses for the input thread.
    for (std::uint32_t device = 0; device < renderPoseCount && device < k_unMaxTrackedDeviceCount; ++device)
        if (renderPoses) renderPoses[device] = state.Sample(device).pose;
    for (std::uint32_t device = 0; device < gamePoseCount && device < k_unMaxTrackedDeviceCount; ++device)
        if (gamePoses) gamePoses[device] = state.Sample(device).pose;
    return VRCompositorError_None;
}

// On a frame that is to be written this reads the texture back through OpenGL, so it must run on
// the thread whose context owns it. The lock is held meanwhile, and other callers wait for the
// file. Bounds and flags have no effect here.
EVRCompositorError IVRCompositor::Submit(EVREye eye, const Texture_t* texture, const VRTextureBounds_t*,
                                         EVRSubmitFlags) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (!texture || texture->eType != TextureType_OpenGL) return VRCompositorError_InvalidTexture;
    const auto name = std::uint32_t(reinterpret_cast<std::uintptr_t>(texture->handle));
    const std::uint64_t frame = state.records.frames;
    // Recorded ahead of the picture logic, so each accepted submission is listed whether or not a
    // picture is due.
    state.records.submissions.push_back({frame, eye, name});

    // A due dump waits for a frame's left eye, so both files are one frame.
    if (!state.dumpArmed && state.nextDump < state.script.dumpTimes.size() &&
        state.Now() >= state.script.dumpTimes[state.nextDump] && eye == Eye_Left) {
        state.dumpArmed = true;
        state.dumpFrame = frame;
        ++state.nextDump;
        // Times that have already passed share this one picture. With times 100, 105 and 110 and a
        // left eye at 107, the first two are used up together and 110 stays for a later frame;
        // this relies on the times being in ascending order.
        while (state.nextDump < state.script.dumpTimes.size() && state.Now() >= state.script.dumpTimes[state.nextDump])
            ++state.nextDump;
    }
    // The frame number is compared as well as the flag, so an eye from another frame never lands
    // in this pair of files.
    if (!state.dumpArmed || frame != state.dumpFrame) return VRCompositorError_None;
    // Read anew for each eye; unset or empty means the current directory. Frame 12 gives
    // eye-12-L.pam and eye-12-R.pam.
    const char* folder = std::getenv("VELKORA_VR_SIM_DUMP");
    const std::string base = std::string(folder && *folder ? folder : ".") + "/eye-" + std::to_string(frame);
    if (!sim::WriteEyePicture(name, base + (eye == Eye_Left ? "-L.pam" : "-R.pam")))
        Log("VR stand-in: eye picture of frame " + std::to_string(frame) + " could not be written");
    // The right eye closes the pair and frees the schedule for the next time, which is why the
    // left eye has to be submitted first.
    if (eye == Eye_Right) {
        state.dumpArmed = false;
        Log("VR stand-in: eyes of frame " + std::to_string(frame) + " written");
    }
    return VRCompositorError_None;
}

void IVRCompositor::PostPresentHandoff() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    ++state.records.postPresentHandoffs;
}

}  // namespace vr

namespace vr::sim {

// ---- the test side ----

bool StandInControl::Load(std::string_view text, const std::string& name) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Keeps a later EnsureLoaded from reading the environment over this script. The overrides go
    // as well, even if the text turns out bad, so settings from an earlier test do not reach the
    // new devices.
    state.environmentRead = true;
    state.overrides = {};
    return LoadScriptText(state, text, name);
}

void StandInControl::Reset() {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Lets the next call that runs EnsureLoaded read the environment variable again, as at program
    // start.
    state.environmentRead = false;
    state.on = false;
    state.script = {};
    // Set directly and not through VR_Shutdown, so no shutdown is logged or counted; the records
    // are emptied here anyway.
    state.initialised = false;
    state.overrides = {};
    state.records = {};
    state.loadingCalls.clear();
    state.nextDump = 0;
    state.dumpArmed = false;
}

void StandInControl::SetPose(TrackedDeviceIndex_t device, const HmdMatrix34_t& pose) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device < k_unMaxTrackedDeviceCount) state.overrides[device].pose = pose;
}

void StandInControl::SetModelName(TrackedDeviceIndex_t device, const std::string& name) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device >= k_unMaxTrackedDeviceCount || !state.script.devices[device].Declared()) return;
    // Written into the script itself and not into an override, so Script() returns the new name
    // and the render models accept it. Loading another script drops it.
    state.script.devices[device].modelName = name;
}

void StandInControl::SetButtons(TrackedDeviceIndex_t device, std::uint64_t pressed, std::uint64_t touched,
                                float padX, float padY) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device >= k_unMaxTrackedDeviceCount) return;
    VRControllerState_t buttons{};
    const std::optional<VRControllerState_t>& previous = state.overrides[device].state;
    // Goes up by one with each call, starting at 1, so a reader that compares packet numbers
    // notices a new setting even if its masks are the same as before.
    buttons.unPacketNum = previous ? previous->unPacketNum + 1 : 1;
    buttons.ulButtonPressed = pressed;
    buttons.ulButtonTouched = touched;
    // Only the pad axis is set. The others stay 0, so a trigger pressed here shows in the masks
    // but not in its axis.
    buttons.rAxis[0] = {padX, padY};
    state.overrides[device].state = buttons;
}

void StandInControl::SetTrackingResult(TrackedDeviceIndex_t device, ETrackingResult result, bool poseValid) {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    if (device < k_unMaxTrackedDeviceCount) state.overrides[device].tracking = std::make_pair(result, poseValid);
}

StandInRecords StandInControl::Records() const {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    // Copied while the lock is held, so a test gets one consistent moment and can read it while
    // the program goes on.
    return state.records;
}

StandInScript StandInControl::Script() const {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    return state.script;
}

double StandInControl::Now() const {
    StandInState& state = State();
    std::lock_guard hold(state.lock);
    return state.Now();
}

StandInControl& Control() {
    static StandInControl control;
    return control;
}

}  // namespace vr::sim
