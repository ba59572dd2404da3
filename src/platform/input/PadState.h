#pragma once
// One game pad's state in the XInput layout the bindings are written for:
// the button bits, two trigger bytes and four signed stick axes (y up).
#include <cstdint>

struct PadState {
    std::uint32_t packet = 0;
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

// Where the reader gets the pads from: the system's pads or, in tests, a
// script.
class PadSource {
public:
    static constexpr int MaximumPads = 4;

    virtual ~PadSource() = default;
    // The state of pad `pad` (0 to 3); false when no pad answers there.
    virtual bool Read(int pad, PadState& state) = 0;
};
