#include "gui/fonts/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReach = kGlyphMargin;
constexpr int kNone = 1 << 20;  // no differing byte within reach

// Distances to the nearest column of each bitmap row whose byte is not
// `value`, for every column a cell position can have (-8 .. width + 7):
// kNone when there is none within reach. Empty rows (all `value`) are marked
// so that they cost nothing.
class RowDistances {
public:
    RowDistances(const GlyphBitmap& bitmap, std::uint8_t value)
        : span_(bitmap.width + 2 * kReach), distances_(std::size_t(bitmap.rows) * std::size_t(span_), kNone),
          anyDifferent_(std::size_t(bitmap.rows), 0) {
        for (int row = 0; row < bitmap.rows; ++row) {
            const std::uint8_t* bytes = bitmap.bytes + std::ptrdiff_t(row) * bitmap.pitch;
            int* out = &distances_[std::size_t(row) * std::size_t(span_)];
            // Two sweeps: nearest differing column on the left, then on the right.
            int last = -kNone;
            for (int x = -kReach; x < bitmap.width + kReach; ++x) {
                if (x >= 0 && x < bitmap.width && bytes[x] != value) last = x;
                out[x + kReach] = x - last;
            }
            if (last == -kNone) continue;
            anyDifferent_[std::size_t(row)] = 1;
            int next = kNone;
            for (int x = bitmap.width + kReach - 1; x >= -kReach; --x) {
                if (x >= 0 && x < bitmap.width && bytes[x] != value) next = x;
                int& distance = out[x + kReach];
                distance = std::min(distance, next - x);
                if (distance > kReach) distance = kNone;
            }
        }
    }

    // Smallest dx^2 + dy^2 over the rows l - 8 .. l + 8, 0 when none. Rows
    // are visited nearest first, so the walk ends once dy^2 alone is no
    // better than the best found.
    int NearestSquared(int m, int l, int rows) const {
        int best = kNone;
        for (int dy = 0; dy <= kReach && dy * dy < best; ++dy) {
            Visit(l - dy, dy, m, rows, best);
            if (dy != 0) Visit(l + dy, dy, m, rows, best);
        }
        return best == kNone ? 0 : best;
    }

private:
    void Visit(int row, int dy, int m, int rows, int& best) const {
        if (row < 0 || row >= rows || !anyDifferent_[std::size_t(row)]) return;
        const int dx = distances_[std::size_t(row) * std::size_t(span_) + std::size_t(m + kReach)];
        if (dx != kNone) best = std::min(best, dx * dx + dy * dy);
    }

    int span_;
    std::vector<int> distances_;
    std::vector<std::uint8_t> anyDifferent_;
};

struct Offset {
    int dx, dy, squared;
};

// Every offset within reach, nearest first: a scan can stop at its first hit.
const std::vector<Offset>& OffsetsByDistance() {
    static const std::vector<Offset> offsets = [] {
        std::vector<Offset> all;
        for (int dy = -kReach; dy <= kReach; ++dy)
            for (int dx = -kReach; dx <= kReach; ++dx)
                if (dx != 0 || dy != 0) all.push_back({dx, dy, dx * dx + dy * dy});
        std::stable_sort(all.begin(), all.end(), [](const Offset& a, const Offset& b) { return a.squared < b.squared; });
        return all;
    }();
    return offsets;
}

// For the rare bytes between 0 and 255 (the anti-aliased rim), whose nearest
// different neighbour is almost always next to them.
int NearestSquaredByScan(const GlyphBitmap& bitmap, int m, int l, std::uint8_t c) {
    for (const Offset& offset : OffsetsByDistance()) {
        const int x = m + offset.dx, y = l + offset.dy;
        if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.rows) continue;
        if (bitmap.bytes[std::ptrdiff_t(y) * bitmap.pitch + x] != c) return offset.squared;
    }
    return 0;
}

}  // namespace

float DistanceTexel(std::uint8_t c, int squared) {
    if (squared == 0) return c >= 128 ? 1.0f : 0.0f;
    const float e = std::sqrt(float(squared)) / std::sqrt(128.0f);
    return c >= 128 ? 0.5f + e / 2 : 0.5f - e / 2;
}

std::vector<float> MakeGlyphCell(const GlyphBitmap& bitmap, int left) {
    const int cellWidth = left + bitmap.width + 2 * kReach;
    const int cellRows = bitmap.rows + 2 * kReach;
    std::vector<float> texels(std::size_t(cellWidth) * std::size_t(cellRows), 0.0f);
    // Nearly every position holds 0 (outside the ink) or 255 (inside): their
    // nearest differing byte comes from per-row distance tables.
    const RowDistances fromEmpty(bitmap, 0);
    const RowDistances fromFull(bitmap, 255);
    for (int l = -kReach; l < bitmap.rows + kReach; ++l) {
        float* out = &texels[std::size_t(l + kReach) * std::size_t(cellWidth) + std::size_t(left + kReach)];
        for (int m = -kReach; m < bitmap.width + kReach; ++m) {
            const bool inside = m >= 0 && l >= 0 && m < bitmap.width && l < bitmap.rows;
            const std::uint8_t c = inside ? bitmap.bytes[std::ptrdiff_t(l) * bitmap.pitch + m] : 0;
            int squared = 0;
            if (c == 0)
                squared = fromEmpty.NearestSquared(m, l, bitmap.rows);
            else if (c == 255)
                squared = fromFull.NearestSquared(m, l, bitmap.rows);
            else
                squared = NearestSquaredByScan(bitmap, m, l, c);
            out[m] = DistanceTexel(c, squared);
        }
    }
    return texels;
}
