#pragma once
// The distance texels of one glyph cell, made from the glyph's 8-bit
// anti-aliased bitmap. A texel holds how far its bitmap position lies from
// the nearest position whose byte differs from its own (looked for within
// 8 pixels each way, inside the bitmap only), mapped so that 0.5 is the edge:
// inked positions read above 0.5, empty ones below.
#include <cstddef>
#include <cstdint>
#include <vector>

// The bitmap as FreeType hands it over: byte (row, column) is at
// bytes[row * pitch + column].
struct GlyphBitmap {
    const std::uint8_t* bytes = nullptr;
    int width = 0;
    int rows = 0;
    int pitch = 0;
};

// The margin of distance texels around a glyph, each side.
constexpr int kGlyphMargin = 8;

// The (left + width + 16) x (rows + 16) texels of the cell, row by row: the
// value of bitmap position (m, l), m from -8 to width + 7 and l from -8 to
// rows + 7, is stored at column left + m + 8, row l + 8; the first `left`
// columns stay 0.
std::vector<float> MakeGlyphCell(const GlyphBitmap& bitmap, int left);

// Working memory of WriteGlyphCell, kept by the caller from glyph to glyph
// so that building an atlas allocates a few times rather than per glyph.
struct DistanceScratch {
    struct Rows {
        std::vector<std::int16_t> squared;      // per bitmap row and cell column
        std::vector<std::uint8_t> anyDifferent;  // per bitmap row
        std::vector<std::int16_t> nearest;      // per cell column
    };
    Rows fromEmpty, fromFull;
};

// The same texels written in place: cell row r starts at cell + r * stride.
void WriteGlyphCell(const GlyphBitmap& bitmap, int left, float* cell, std::size_t stride, DistanceScratch& scratch);

// The texel value of a position at squared distance `squared` (0: none found
// within reach) from the nearest differing byte, for a position holding `c`.
float DistanceTexel(std::uint8_t c, int squared);
