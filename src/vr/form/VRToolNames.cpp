/*
 * Turns tool numbers into names and back through one table whose order is the numbering: 4 gives
 * "Clip Plane", and "Clip Plane" gives 4.
 */
#include "vr/form/VRToolNames.h"

#include <array>

namespace {

// A list shorter than kVRToolCount would still compile and leave null pointers at its end.
constexpr std::array<const char*, kVRToolCount> kToolNames = {
    "Pointer", "Confocal", "Near Plane", "Clip Sphere", "Clip Plane", "QUV Sphere", "Draw Tool", "Gaze Toggle",
    "Scan Opacity"};

}  // namespace

String VRToolName(std::int32_t tool) {
    if (tool < 1 || tool >= kVRToolCount) return String(kToolNames[0]);
    return String(kToolNames[std::size_t(tool)]);
}

std::int32_t VRToolFromName(const String& name) {
    for (std::int32_t tool = 0; tool < kVRToolCount; ++tool)
        if (name == kToolNames[std::size_t(tool)]) return tool;
    return 0;
}
