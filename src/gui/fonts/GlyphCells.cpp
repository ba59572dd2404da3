/*
 * Rasterises the byte values of one face into cells. MeasureGlyphs opens the face, sets its pixel
 * size and passes each code to MeasureGlyph, which fills the cell in place. A glyph that fails
 * does not fail the call, so readers must check the cell's valid flag.
 */
#include "gui/fonts/GlyphCells.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstdlib>

namespace {

// Releases what FreeType handed out on every way out.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first, because closing the library also destroys the faces it still owns.
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

struct GlyphImage {
    FT_Glyph glyph = nullptr;
    ~GlyphImage() {
        if (glyph) FT_Done_Glyph(glyph);
    }
};

bool IsWhiteSpace(int c) { return (c >= 9 && c <= 13) || c == 32; }

void MeasureGlyph(FT_Face face, int c, GlyphCell& cell) {
    if (c < 128 && (c < 32 || c > 126)) return;
    // A character the face lacks gets glyph 0, the face's missing glyph.
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return;
    GlyphImage image;
    if (FT_Get_Glyph(face->glyph, &image.glyph) != 0) return;
    const long advance = image.glyph->advance.x >> 16;  // 16.16
    if (advance <= 0) return;
    cell.advance = std::int32_t(advance);
    // On success this frees the loaded glyph and puts its bitmap glyph in the same pointer, which
    // the destructor then releases. On failure the cell keeps its advance but stays invalid.
    if (FT_Glyph_To_Bitmap(&image.glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return;
    const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(image.glyph);
    const FT_Bitmap& bitmap = rendered->bitmap;
    const int left = std::abs(rendered->left);
    const int top = std::abs(rendered->top);
    const int width = left + int(bitmap.width);
    const int rows = int(bitmap.rows);
    if (!((width > 0 && rows > 0) || IsWhiteSpace(c))) return;
    const auto slotAdvance = std::uint32_t(face->glyph->advance.x >> 6);
    // The pen must clear the image: a slot advance of 448 (26.6) is 7 pixels, but left 1 plus a
    // bitmap 8 wide makes 9, so 9 is stored.
    cell.advance = std::int32_t(std::max(slotAdvance, std::uint32_t(width)));
    cell.width = width;
    cell.rows = rows;
    cell.top = top;
    cell.left = left;
    const auto rowBytes = std::size_t(bitmap.width);
    cell.bitmap.resize(rowBytes * std::size_t(rows));
    for (int row = 0; row < rows; ++row)
        std::copy_n(bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch, rowBytes,
                    cell.bitmap.data() + std::size_t(row) * rowBytes);
    cell.valid = true;
}

}  // namespace

bool MeasureGlyphs(const String& file, std::int32_t size, GlyphSet& glyphs) {
    FreeTypeFace freeType;
    if (FT_Init_FreeType(&freeType.library) != 0) return false;
    if (FT_New_Face(freeType.library, file.c_str(), 0, &freeType.face) != 0) return false;
    if (FT_Set_Pixel_Sizes(freeType.face, 0, FT_UInt(size)) != 0) return false;
    // The height is 26.6 too: 1056 gives 16, plus 2 makes 18.
    glyphs.lineHeight = std::int32_t(freeType.face->size->metrics.height >> 6) + 2;
    for (int c = 0; c < 256; ++c) MeasureGlyph(freeType.face, c, glyphs.cells[std::size_t(c)]);
    return true;
}
