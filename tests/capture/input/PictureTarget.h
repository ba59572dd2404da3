#pragma once
// A framebuffer of its own for drawing the card's picture in a test: the
// window's pixel projection (origin top left, y down) over it, and pixels
// read back by their place from the top.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

namespace cardtest {

using Rgba = std::array<int, 4>;

class PictureTarget {
public:
    PictureTarget(int width, int height);
    ~PictureTarget();
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    // Binds it, sets the projection and clears to opaque black.
    void Begin();
    // Reads everything back (after drawing).
    void Read();
    // The pixel at x, y counted from the top left of the last Read.
    Rgba At(int x, int y) const;
    // The smallest rectangle (left, top, right, bottom; right and bottom
    // exclusive) that holds every pixel that is not black; all -1 when none.
    std::array<int, 4> Drawn() const;

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_, height_;
    GLuint texture_ = 0, framebuffer_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Whether two colours differ by at most `tolerance` in each of red, green
// and blue.
bool Near(const Rgba& colour, int r, int g, int b, int tolerance = 3);

}  // namespace cardtest
