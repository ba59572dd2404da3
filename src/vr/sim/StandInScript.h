#pragma once
// The headset stand-in's script: what devices exist, where they move and
// what is pressed over time, and which faults the runtime shows. One command
// a line, "#" starts a comment, times are milliseconds of the program clock
// counted from VR_Init:
//
//   size W H | pacing 90|immediate | ipd METRES | fov DEGREES
//   device I hmd|controller|tracker|base [left|right] [model NAME] [no-trigger]
//   pose T I x y z yaw pitch roll            metres and degrees, R = Ry Rx Rz
//   press|release|touch|untouch T I menu|grip|pad|trigger
//   pad T I x y
//   connect|disconnect|lost|found T I
//   fault init N | fault no-compositor | fault no-render-models
//   fault model NAME error N | fault model NAME loading N
//   fault model NAME texture-error | fault nan-pose T I   (until found)
//   quit T | dump T
//
// The parser is pure (no runtime, no GL, no files): the fuzz target and the
// tests call it on text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vr/sim/OpenVR.h"

namespace vr::sim {

inline constexpr std::size_t kMaxScriptLines = 100000;
// Render-model faults make the caller retry every millisecond on the main
// thread: a scripted wait longer than this would look like a hang.
inline constexpr int kMaxLoadingCalls = 10000;

struct PoseKey {
    double time = 0;
    double x = 0, y = 0, z = 0;
    double yawDegrees = 0, pitchDegrees = 0, rollDegrees = 0;
};

enum class ButtonAction { Press, Release, Touch, Untouch, Pad };

struct ButtonEvent {
    double time = 0;
    ButtonAction action = ButtonAction::Press;
    EVRButtonId button = k_EButton_ApplicationMenu;
    float padX = 0, padY = 0;
};

enum class LinkAction { Connect, Disconnect, Lost, Found, NanPose };

struct LinkEvent {
    double time = 0;
    LinkAction action = LinkAction::Connect;
};

struct DeviceScript {
    ETrackedDeviceClass deviceClass = TrackedDeviceClass_Invalid;
    ETrackedControllerRole role = TrackedControllerRole_Invalid;
    std::string modelName;
    bool hasTrigger = true;
    // Each list in time order; events of equal time keep their line order.
    std::vector<PoseKey> poses;
    std::vector<ButtonEvent> buttons;
    std::vector<LinkEvent> links;

    bool Declared() const { return deviceClass != TrackedDeviceClass_Invalid; }
};

struct ModelFault {
    std::string name;
    int error = 0;         // returned for every load of the name, when not 0
    int loadingCalls = 0;  // loads answering "still loading" before success
    bool textureError = false;  // the model's texture never loads
};

struct StandInScript {
    std::uint32_t width = 640;  // llvmpipe renders slowly: small eyes by default
    std::uint32_t height = 720;
    double pacingHz = 90;  // 0: WaitGetPoses returns at once
    double ipd = 0.064;
    double fovDegrees = 110;
    std::array<DeviceScript, k_unMaxTrackedDeviceCount> devices;
    int initError = 0;
    bool noCompositor = false;
    bool noRenderModels = false;
    std::vector<ModelFault> modelFaults;
    bool hasQuit = false;
    double quitTime = 0;
    std::vector<double> dumpTimes;  // ascending
};

struct ScriptError {
    std::size_t line = 0;
    std::string reason;
};

// Fills `script` and returns true, or returns false with the first bad
// line's number (from 1) and what is wrong with it.
bool ParseStandInScript(std::string_view text, StandInScript& script, ScriptError& error);

// The script of VELKORA_VR_SIM=default: the headset at the origin, two hand
// controllers 0.4 m ahead and 0.3 m low, nothing pressed.
std::string_view DefaultStandInScript();

}  // namespace vr::sim
