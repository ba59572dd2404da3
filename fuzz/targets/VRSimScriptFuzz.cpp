// The headset stand-in's script: any text is either refused with a line
// inside the text, or read into a script whose values keep the limits the
// runtime relies on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vr/sim/StandInScript.h"

// Hands the input to the script parser as text and traps when the outcome breaks a promise. A
// refusal must name a line that exists and give a reason; an accepted script has its sizes,
// angles, rates, device events and model faults checked in turn. Script and error are made anew
// for each input, so no run depends on an earlier one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vr::sim::StandInScript script;
    vr::sim::ScriptError error;
    if (!vr::sim::ParseStandInScript(text, script, error)) {
        // Lines count from 1 and each newline opens another, so "a\n" has two and an error on its
        // empty last line is in range.
        std::size_t lines = 1;
        for (const char c : text) lines += c == '\n';
        if (error.line == 0 || error.line > lines || error.reason.empty()) __builtin_trap();
        return 0;
    }
    if (script.width == 0 || script.height == 0 || script.width > 8192 || script.height > 8192) __builtin_trap();
    // The negated range also catches a NaN angle, for which both comparisons are false.
    if (!(script.fovDegrees > 0 && script.fovDegrees < 180) || !std::isfinite(script.ipd)) __builtin_trap();
    if (script.pacingHz < 0 || !std::isfinite(script.pacingHz)) __builtin_trap();
    for (const vr::sim::DeviceScript& device : script.devices) {
        const bool hasEvents = !device.poses.empty() || !device.buttons.empty() || !device.links.empty();
        if (hasEvents && !device.Declared()) __builtin_trap();
        for (std::size_t i = 1; i < device.poses.size(); ++i)
            if (device.poses[i].time < device.poses[i - 1].time) __builtin_trap();
        // A NaN or infinity in any one term carries through the sum, so one test covers all six.
        for (const vr::sim::PoseKey& key : device.poses)
            if (!std::isfinite(key.x + key.y + key.z + key.yawDegrees + key.pitchDegrees + key.rollDegrees) ||
                key.time < 0)
                __builtin_trap();
    }
    for (const vr::sim::ModelFault& fault : script.modelFaults)
        if (fault.error == vr::VRRenderModelError_Loading || fault.loadingCalls > vr::sim::kMaxLoadingCalls)
            __builtin_trap();
    return 0;
}
