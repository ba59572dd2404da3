#pragma once
// Which way an arrow drawn in the window points, read from its lit (green)
// pixels: an arrow narrows to its point, so of the two ends of the lit area
// along each axis the point is the end whose cross-section is by far the
// narrower. Shared by the tests of every control that shows an arrow.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "support/PngWriter.h"

namespace widgettest {

enum class Pointing { Left, Right, Up, Down, Unclear };

inline const char* Name(Pointing p) {
    switch (p) {
        case Pointing::Left: return "left";
        case Pointing::Right: return "right";
        case Pointing::Up: return "up";
        case Pointing::Down: return "down";
        default: return "unclear";
    }
}

// The arrow pictures' green, bright and far from grey.
inline bool ArrowLit(const testsupport::Rgba& p) { return p.g > 100 && p.g > p.r + 40 && p.g > p.b + 40; }

// The direction of the arrow inside the window rectangle (top-left x0, y0,
// rows counted from the top as the GUI counts them), read through `pixel`.
inline Pointing ArrowPointing(int x0, int y0, int width, int height,
                              const std::function<testsupport::Rgba(int, int)>& pixel) {
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            if (ArrowLit(pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0 || right - left < 4 || bottom - top < 4) return Pointing::Unclear;
    const auto litInColumn = [&](int x) {
        int n = 0;
        for (int y = top; y <= bottom; ++y) n += ArrowLit(pixel(x, y));
        return n;
    };
    const auto litInRow = [&](int y) {
        int n = 0;
        for (int x = left; x <= right; ++x) n += ArrowLit(pixel(x, y));
        return n;
    };
    // A fifth in from each end, clear of the edges' anti-aliasing.
    const int dx = std::max(1, (right - left) / 5), dy = std::max(1, (bottom - top) / 5);
    const int l = litInColumn(left + dx), r = litInColumn(right - dx);
    const int t = litInRow(top + dy), b = litInRow(bottom - dy);
    if (std::abs(l - r) >= std::abs(t - b)) {
        if (2 * l <= r) return Pointing::Left;
        if (2 * r <= l) return Pointing::Right;
    } else {
        if (2 * t <= b) return Pointing::Up;
        if (2 * b <= t) return Pointing::Down;
    }
    return Pointing::Unclear;
}

}  // namespace widgettest
