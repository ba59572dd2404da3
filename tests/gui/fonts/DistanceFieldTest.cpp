// Distance texels of glyph cells against a brute-force reference that walks
// every offset of every position, on bitmaps made to show the edge cases.
// The real glyphs of a face are checked in the atlas tests.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gui/fonts/DistanceField.h"
#include "gui/support/DistanceReference.h"

namespace {

using fonttest::ReferenceCell;

struct Bitmap {
    int width;
    int rows;
    std::vector<std::uint8_t> bytes;
    GlyphBitmap View() const { return {bytes.data(), width, rows, width}; }
};

Bitmap Random(int width, int rows, unsigned seed, int rimPercent) {
    std::mt19937 random(seed);
    Bitmap bitmap{width, rows, std::vector<std::uint8_t>(std::size_t(width * rows))};
    // Blobs of 0 and 255 with an anti-aliased rim of other values.
    for (std::uint8_t& byte : bitmap.bytes) {
        const int roll = int(random() % 100);
        byte = roll < rimPercent ? std::uint8_t(1 + random() % 254) : (roll % 2 ? 255 : 0);
    }
    return bitmap;
}

Bitmap Block(int width, int rows, int inkLeft, int inkTop, int inkWidth, int inkRows, std::uint8_t ink) {
    Bitmap bitmap{width, rows, std::vector<std::uint8_t>(std::size_t(width * rows), 0)};
    for (int y = inkTop; y < inkTop + inkRows; ++y)
        for (int x = inkLeft; x < inkLeft + inkWidth; ++x) bitmap.bytes[std::size_t(y * width + x)] = ink;
    return bitmap;
}

void ExpectSameAsReference(const Bitmap& bitmap, int left) {
    const std::vector<float> cell = MakeGlyphCell(bitmap.View(), left);
    const std::vector<float> reference = ReferenceCell(bitmap.View(), left);
    ASSERT_EQ(cell.size(), reference.size());
    const int cellWidth = left + bitmap.width + 16;
    int mismatches = 0;
    for (std::size_t i = 0; i < cell.size() && mismatches < 5; ++i) {
        if (cell[i] == reference[i]) continue;
        ++mismatches;
        ADD_FAILURE() << "texel (" << int(i) % cellWidth << ", " << int(i) / cellWidth << "): " << cell[i]
                      << " instead of " << reference[i];
    }
}

TEST(DistanceField, EqualsTheBruteForceReferenceOnMixedBitmaps) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        ExpectSameAsReference(Random(9 + int(seed) * 3, 7 + int(seed) * 4, seed, 20), int(seed) % 3);
    }
}

TEST(DistanceField, EqualsTheBruteForceReferenceOnSolidShapesFarFromTheirEdges) {
    // Inside and outside positions more than 8 pixels from an edge, an empty
    // row band, and a bitmap of one value only (no differing byte anywhere).
    ExpectSameAsReference(Block(40, 30, 3, 2, 30, 25, 255), 0);
    ExpectSameAsReference(Block(40, 30, 20, 12, 2, 3, 255), 4);
    ExpectSameAsReference(Block(12, 12, 0, 0, 12, 12, 255), 0);
    ExpectSameAsReference(Block(5, 5, 0, 0, 0, 0, 0), 2);
    ExpectSameAsReference(Block(30, 20, 5, 5, 10, 10, 128), 1);
}

TEST(DistanceField, EqualsTheBruteForceReferenceOnBitmapsLargerThanAnyGlyph) {
    ExpectSameAsReference(Random(180, 140, 11, 10), 5);
    ExpectSameAsReference(Block(220, 40, 10, 5, 200, 30, 255), 0);
}

// An atlas build keeps one scratch from glyph to glyph and writes each cell
// into a wider buffer: what an earlier, larger glyph left in the scratch
// must not show, and nothing beyond the cell's columns may be touched.
TEST(DistanceField, WritesInPlaceWithAReusedScratchAsIfFresh) {
    const std::vector<Bitmap> glyphs = {Random(40, 35, 3, 20), Block(6, 9, 1, 2, 3, 5, 255), Random(12, 50, 4, 30),
                                        Block(30, 4, 0, 0, 30, 4, 255), Random(25, 20, 5, 0)};
    DistanceScratch scratch;
    constexpr std::size_t kStride = 100;
    constexpr float kUntouched = -7.0f;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SCOPED_TRACE(i);
        const Bitmap& bitmap = glyphs[i];
        const int left = int(i) % 3;
        const int cellWidth = left + bitmap.width + 16, cellRows = bitmap.rows + 16;
        std::vector<float> buffer(kStride * std::size_t(cellRows + 1), kUntouched);
        WriteGlyphCell(bitmap.View(), left, buffer.data(), kStride, scratch);
        const std::vector<float> reference = ReferenceCell(bitmap.View(), left);
        int mismatches = 0;
        for (int row = 0; row <= cellRows; ++row)
            for (int column = 0; column < int(kStride); ++column) {
                const bool inCell = row < cellRows && column < cellWidth;
                const float expected =
                    inCell ? reference[std::size_t(row * cellWidth + column)] : kUntouched;
                if (buffer[std::size_t(row) * kStride + std::size_t(column)] != expected && ++mismatches <= 5)
                    ADD_FAILURE() << "texel (" << column << ", " << row << ")";
            }
    }
}

TEST(DistanceField, MapsTheEdgeToOneHalfAndTheReachToZeroAndOne) {
    // A 1 x 1 inked bitmap: the ink sees the empty nothing (outside bitmap
    // positions are not considered), the margin sees the ink.
    const Bitmap dot = Block(1, 1, 0, 0, 1, 1, 255);
    const std::vector<float> cell = MakeGlyphCell(dot.View(), 0);
    ASSERT_EQ(cell.size(), 17u * 17u);
    EXPECT_EQ(cell[8 * 17 + 8], 1.0f);
    EXPECT_FLOAT_EQ(cell[8 * 17 + 9], 0.5f - 1.0f / std::sqrt(128.0f) / 2);
    EXPECT_FLOAT_EQ(cell[0], 0.0f);  // offset (8, 8): exactly at the reach
    EXPECT_EQ(DistanceTexel(0, 0), 0.0f);
    EXPECT_EQ(DistanceTexel(200, 0), 1.0f);
    EXPECT_FLOAT_EQ(DistanceTexel(200, 128), 1.0f);
}

TEST(DistanceField, LeavesTheLeftOffsetColumnsEmpty) {
    const Bitmap bitmap = Block(4, 4, 0, 0, 4, 4, 255);
    const std::vector<float> cell = MakeGlyphCell(bitmap.View(), 3);
    const int cellWidth = 3 + 4 + 16;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 3; ++column) EXPECT_EQ(cell[std::size_t(row * cellWidth + column)], 0.0f);
    EXPECT_GT(cell[std::size_t(8 * cellWidth + 3 + 8)], 0.5f);
}

}  // namespace
