#pragma once
// The pointing devices the display server offers: the pointer's button
// mapping and the most touches a touch screen follows at once.
#include <cstdint>
#include <vector>

namespace platform {

struct PointerFacts {
    // The logical button of each physical button, first button first; empty
    // when there is no pointer (or no display).
    std::vector<std::uint8_t> buttonMapping;
    // The largest number of simultaneous touches of any direct-touch device;
    // 0 without touch input.
    int maxTouches = 0;
};

// Asks the X server named by the environment's DISPLAY; with none reachable,
// no pointer and no touches.
PointerFacts ReadPointerFacts();

}  // namespace platform
