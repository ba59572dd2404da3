#pragma once
// The monitors attached to the machine, as the window placement needs them:
// each monitor's rectangle on the virtual screen and its work area (the part
// not taken by task bars and panels).
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Edges in virtual-screen pixels; right and bottom are exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct DisplayInfo {
    ScreenRect monitor;
    ScreenRect workArea;
    bool primary = false;
    std::string deviceName;
};

// Number of attached monitors; 0 when the display cannot be reached.
int DisplayCount();

// Every attached monitor in the system's order. The primary monitor (the one
// the system lists first) carries the primary flag.
std::vector<DisplayInfo> EnumerateDisplays();

// Tests only: answer both calls above with `displays` (nullopt asks the
// system again), so placement can be checked on any monitor layout.
void SetDisplaysForTesting(std::optional<std::vector<DisplayInfo>> displays);

}  // namespace platform
