#pragma once
// The names of the tools a controller carries (ControllerTool, 0 Pointer to
// 8 Scan Opacity), as the control form's wand lists and the menus show them.
#include <cstdint>

#include "foundation/text/String.h"

// "Pointer" ... "Scan Opacity"; any value outside 1 to 8 is "Pointer".
String VRToolName(std::int32_t tool);
// The tool whose name equals the text exactly (case included); 0 when none
// does, so an empty text reads as Pointer.
std::int32_t VRToolFromName(const String& name);

inline constexpr std::int32_t kVRToolCount = 9;
