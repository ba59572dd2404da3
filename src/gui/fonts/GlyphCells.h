#pragma once
// The measuring half of an atlas build: a face opened with FreeType at one
// pixel size, each byte value's advance and bitmap.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"
#include "gui/fonts/DistanceField.h"

// One byte value's glyph while the atlas is built.
struct GlyphCell {
    std::int32_t advance = 0;
    std::int32_t width = 0;  // |bitmap left| + bitmap width
    std::int32_t rows = 0;
    std::int32_t top = 0;    // |bitmap top|
    std::int32_t left = 0;   // |bitmap left|
    std::int32_t x = 0;      // place in the atlas
    std::int32_t y = 0;
    bool valid = false;
    // FreeType's bitmap, (width - left) x rows bytes without padding: the
    // distance texels are made from it straight into the atlas upload.
    std::vector<std::uint8_t> bitmap;

    bool HasImage() const { return valid && width > 0 && rows > 0; }
    GlyphBitmap Bitmap() const { return {bitmap.data(), width - left, rows, width - left}; }
};

struct GlyphSet {
    std::int32_t lineHeight = 0;
    std::array<GlyphCell, 256> cells;
};

// Opens face 0 of the file and measures every byte value with glyphs
// (32-126 and 128-255, the latter as Latin-1 code points). False when
// FreeType cannot start or the face cannot be opened or sized.
bool MeasureGlyphs(const String& file, std::int32_t size, GlyphSet& glyphs);
