#include "gui/fonts/DistanceField.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kReach = kGlyphMargin;
// No differing byte within reach. Small enough that kNone + 8^2 still fits
// the 16-bit distances, which halve the vector work of the row minimum.
constexpr int kNone = 1 << 14;
constexpr int kMaxSquared = 2 * kReach * kReach;

// Squared distances to the nearest column of each bitmap row whose byte is
// not `value`, for every column a cell position can have (-8 .. width + 7):
// kNone when there is none within reach. Rows without such a byte are
// marked so that they cost nothing.
class RowDistances {
public:
    // Fills (and keeps using) the storage handed in; every entry is written.
    RowDistances(const GlyphBitmap& bitmap, std::uint8_t value, DistanceScratch::Rows& storage)
        : span_(bitmap.width + 2 * kReach), rows_(bitmap.rows), storage_(storage) {
        storage_.squared.resize(std::size_t(bitmap.rows) * std::size_t(span_));
        storage_.anyDifferent.resize(std::size_t(bitmap.rows));
        for (int row = 0; row < bitmap.rows; ++row) {
            const std::uint8_t* bytes = bitmap.bytes + std::ptrdiff_t(row) * bitmap.pitch;
            std::int16_t* out = &storage_.squared[std::size_t(row) * std::size_t(span_)];
            storage_.anyDifferent[std::size_t(row)] = 0;
            // Two sweeps: nearest differing column on the left, then on the
            // right. The margins hold no bytes, so they only carry distances.
            int last = -kNone;
            for (int x = 0; x < bitmap.width; ++x) {
                last = bytes[x] != value ? x : last;
                out[x + kReach] = std::int16_t(std::min(x - last, kNone));
            }
            if (last == -kNone) {
                std::fill(out, out + span_, std::int16_t(kNone));
                continue;
            }
            storage_.anyDifferent[std::size_t(row)] = 1;
            for (int x = bitmap.width; x < bitmap.width + kReach; ++x) out[x + kReach] = Squared(x - last);
            int next = kNone;
            for (int x = bitmap.width - 1; x >= 0; --x) {
                next = bytes[x] != value ? x : next;
                out[x + kReach] = Squared(std::min(int(out[x + kReach]), next - x));
            }
            for (int x = -1; x >= -kReach; --x) out[x + kReach] = Squared(next - x);
        }
    }

    // For every column of cell row l (-8 .. rows + 7): the smallest
    // dx^2 + dy^2 over the bitmap rows l - 8 .. l + 8, kNone or more when
    // there is none. Whole rows at a time, so the compiler can keep the
    // columns in vector registers.
    void NearestSquaredRow(int l, std::int16_t* best) const {
        std::fill(best, best + span_, std::int16_t(kNone));
        for (int dy = -kReach; dy <= kReach; ++dy) {
            const int row = l + dy;
            if (row < 0 || row >= rows_ || !storage_.anyDifferent[std::size_t(row)]) continue;
            const std::int16_t* squared = &storage_.squared[std::size_t(row) * std::size_t(span_)];
            const auto vertical = std::int16_t(dy * dy);
            for (int m = 0; m < span_; ++m) best[m] = std::min(best[m], std::int16_t(squared[m] + vertical));
        }
    }

private:
    static std::int16_t Squared(int distance) {
        return std::int16_t(distance > kReach ? kNone : distance * distance);
    }

    int span_;
    int rows_;
    DistanceScratch::Rows& storage_;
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

void WriteGlyphCell(const GlyphBitmap& bitmap, int left, float* cell, std::size_t stride, DistanceScratch& scratch) {
    // Every texel is one of 2 x 129 values: look them up instead of taking
    // a square root per texel.
    static const std::array<std::array<float, kMaxSquared + 1>, 2> texelOf = [] {
        std::array<std::array<float, kMaxSquared + 1>, 2> table{};
        for (int squared = 0; squared <= kMaxSquared; ++squared) {
            table[0][std::size_t(squared)] = DistanceTexel(0, squared);
            table[1][std::size_t(squared)] = DistanceTexel(255, squared);
        }
        return table;
    }();
    // Nearly every position holds 0 (outside the ink) or 255 (inside): their
    // nearest differing byte comes from per-row distance tables.
    const RowDistances fromEmpty(bitmap, 0, scratch.fromEmpty);
    const RowDistances fromFull(bitmap, 255, scratch.fromFull);
    const auto span = std::size_t(bitmap.width + 2 * kReach);
    std::vector<std::int16_t>& nearestEmpty = scratch.fromEmpty.nearest;
    std::vector<std::int16_t>& nearestFull = scratch.fromFull.nearest;
    nearestEmpty.resize(span);
    nearestFull.resize(span);
    for (int l = -kReach; l < bitmap.rows + kReach; ++l) {
        float* row = cell + std::size_t(l + kReach) * stride;
        std::fill(row, row + left, 0.0f);
        float* out = row + left + kReach;
        const bool bitmapRow = l >= 0 && l < bitmap.rows;
        const std::uint8_t* bytes = bitmapRow ? bitmap.bytes + std::ptrdiff_t(l) * bitmap.pitch : nullptr;
        fromEmpty.NearestSquaredRow(l, nearestEmpty.data());
        if (bitmapRow) fromFull.NearestSquaredRow(l, nearestFull.data());
        for (int m = -kReach; m < bitmap.width + kReach; ++m) {
            const std::uint8_t c = bitmapRow && m >= 0 && m < bitmap.width ? bytes[m] : 0;
            int squared = 0;
            if (c == 0)
                squared = nearestEmpty[std::size_t(m + kReach)];
            else if (c == 255)
                squared = nearestFull[std::size_t(m + kReach)];
            else
                squared = NearestSquaredByScan(bitmap, m, l, c);
            if (squared > kMaxSquared) squared = 0;
            out[m] = texelOf[c >= 128 ? 1 : 0][std::size_t(squared)];
        }
    }
}

std::vector<float> MakeGlyphCell(const GlyphBitmap& bitmap, int left) {
    const int cellWidth = left + bitmap.width + 2 * kReach;
    const int cellRows = bitmap.rows + 2 * kReach;
    std::vector<float> texels(std::size_t(cellWidth) * std::size_t(cellRows));
    DistanceScratch scratch;
    WriteGlyphCell(bitmap, left, texels.data(), std::size_t(cellWidth), scratch);
    return texels;
}
