#pragma once
// Point colours are kept as doubles in 0..1; files store them as bytes.
#include <cstdint>

// The component times 255, truncated to a byte. Values outside 0..1 (a
// damaged legacy file) stick to the ends instead of overflowing.
inline std::uint8_t ColorComponentByte(double component) {
    const double scaled = component * 255.0;
    if (!(scaled > 0.0)) return 0;
    if (scaled >= 255.0) return 255;
    return std::uint8_t(scaled);
}
