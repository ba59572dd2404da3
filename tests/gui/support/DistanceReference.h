#pragma once
// The distance texels of a glyph cell computed the slow, obvious way: every
// position against every offset within 8 pixels. The reference the fast
// cell builder must equal exactly.
#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/fonts/DistanceField.h"

namespace fonttest {

inline float ReferenceTexel(const GlyphBitmap& bitmap, int m, int l) {
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.rows; };
    auto byteAt = [&](int x, int y) { return bitmap.bytes[std::ptrdiff_t(y) * bitmap.pitch + x]; };
    const std::uint8_t c = inside(m, l) ? byteAt(m, l) : 0;
    float nearest = -1;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            if (!inside(m + dx, l + dy) || byteAt(m + dx, l + dy) == c) continue;
            const float d = std::sqrt(float(dx * dx + dy * dy));
            if (nearest < 0 || d < nearest) nearest = d;
        }
    if (nearest < 0) return c >= 128 ? 1.0f : 0.0f;
    const float e = nearest / std::sqrt(128.0f);
    return c >= 128 ? 0.5f + e / 2 : 0.5f - e / 2;
}

inline std::vector<float> ReferenceCell(const GlyphBitmap& bitmap, int left) {
    const int cellWidth = left + bitmap.width + 16;
    std::vector<float> texels(std::size_t(cellWidth) * std::size_t(bitmap.rows + 16), 0.0f);
    for (int l = -8; l < bitmap.rows + 8; ++l)
        for (int m = -8; m < bitmap.width + 8; ++m)
            texels[std::size_t(l + 8) * std::size_t(cellWidth) + std::size_t(left + m + 8)] =
                ReferenceTexel(bitmap, m, l);
    return texels;
}

}  // namespace fonttest
