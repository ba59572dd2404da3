/*
 * Renders three single-row templates (plain bars, bars with marker, counter blocks), then builds
 * the picture by copying one of them into each output row.
 */
#include "TestPicture.h"

#include <algorithm>
#include <cstring>

namespace rgbxcard {

const Rgb BarColours[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                           {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

namespace {

void Put(std::uint8_t* pixel, Rgb colour) {
    pixel[0] = colour.b;
    pixel[1] = colour.g;
    pixel[2] = colour.r;
}

}  // namespace

void DrawTestPicture(std::vector<std::uint8_t>& pixels, int width, int height, std::uint32_t counter) {
    const std::size_t rowBytes = std::size_t(width) * 3;
    pixels.resize(rowBytes * std::size_t(height));
    // 1080 rows give 810 of bars; a one-row picture would round to 0, so the minimum keeps its
    // bars.
    const int barRows = std::max(1, height * 3 / 4);
    // One row of each band is drawn and copied down: at 1920 x 1080 and 60
    // frames a second the picture must cost little.
    std::vector<std::uint8_t> bars(rowBytes), marked(rowBytes), blocks(rowBytes);
    for (int x = 0; x < width; ++x) {
        const Rgb bar = BarColours[std::min(7, x * 8 / width)];
        Put(&bars[std::size_t(x) * 3], bar);
        Put(&marked[std::size_t(x) * 3], x < MarkerSide ? MarkerColour : bar);
        const int bit = std::min(CounterBits - 1, x * CounterBits / width);
        // Counter 5 whitens blocks 0 and 2; at width 1920 each block spans 120 pixels.
        const bool set = (counter >> bit) & 1u;
        Put(&blocks[std::size_t(x) * 3], set ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    }
    for (int y = 0; y < height; ++y) {
        // The counter band is tested first, so below 22 rows it cuts the marker short: height 16
        // leaves 12 marker rows.
        const std::vector<std::uint8_t>& row = y >= barRows ? blocks : (y < MarkerSide ? marked : bars);
        std::memcpy(pixels.data() + rowBytes * std::size_t(y), row.data(), rowBytes);
    }
}

}  // namespace rgbxcard
