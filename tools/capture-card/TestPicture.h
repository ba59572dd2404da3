#pragma once
// The stand-in card's picture, 24-bit blue first, rows top first, tightly
// packed: eight vertical colour bars over the upper three quarters, a marker
// of a known colour in the top-left 16 x 16 pixels, and the frame counter's
// low 16 bits as black and white blocks (lowest bit leftmost) across the
// lower quarter. A test that reads it back sees whether the picture is the
// right way up and round and whether red and blue were swapped.
#include <cstdint>
#include <vector>

namespace rgbxcard {

struct Rgb {
    std::uint8_t r, g, b;
};

// White, yellow, cyan, green, magenta, red, blue, black.
extern const Rgb BarColours[8];
// The marker: orange, told apart from its mirror in every channel order.
constexpr Rgb MarkerColour{255, 128, 0};
constexpr int MarkerSide = 16;
constexpr int CounterBits = 16;

// Fills `pixels` (resized to width x height x 3).
void DrawTestPicture(std::vector<std::uint8_t>& pixels, int width, int height, std::uint32_t counter);

}  // namespace rgbxcard
