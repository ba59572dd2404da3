// The atlas as the graphics card holds it: each glyph's cell, read back
// from the texture where its quad points, equals the brute-force distance
// reference of the glyph rendered by FreeType here; the quads sit where the
// glyph's bitmap offsets put them; nothing else of the page is inked.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gui/support/DistanceReference.h"
#include "gui/support/FontTestSupport.h"
#include "platform/fonts/Fonts.h"

namespace {

// Compares the font's atlas texture, read back from the graphics card, with glyphs rendered by
// FreeType in the test. Render gives one glyph's bytes and offsets, ReadAtlas the whole square
// page, and the font's quads link the two. Corners 0 and 2 of a quad are opposite; each holds a
// position in its first two values and a texture coordinate, as a fraction of the page's side, in
// the last two. ReadAtlas needs a current OpenGL context.
struct RenderedGlyph {
    std::vector<std::uint8_t> bytes;
    int width = 0, rows = 0, left = 0, top = 0;
};

// The bytes are copied out before the FreeType objects are released, so the result stands on its
// own.
RenderedGlyph Render(const String& file, int size, unsigned long code) {
    RenderedGlyph out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT);
    FT_Glyph glyph = nullptr;
    FT_Get_Glyph(face->glyph, &glyph);
    // The last argument destroys the outline glyph and puts the bitmap glyph in its place. The
    // cast below is valid only after this, and one FT_Done_Glyph is enough.
    FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
    out.width = int(bitmap->bitmap.width);
    out.rows = int(bitmap->bitmap.rows);
    // Offsets are kept without their sign, so a glyph that starts one pixel left of the origin has
    // left = 1. The expected quads and cells are built from these values.
    out.left = std::abs(bitmap->left);
    out.top = std::abs(bitmap->top);
    // A bitmap row may be longer in memory than the glyph is wide, so rows are stepped by pitch;
    // the copy has no gaps.
    for (int row = 0; row < out.rows; ++row)
        for (int column = 0; column < out.width; ++column)
            out.bytes.push_back(bitmap->bitmap.buffer[row * bitmap->bitmap.pitch + column]);
    // The library goes last, because the face belongs to it.
    FT_Done_Glyph(glyph);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

std::vector<float> ReadAtlas(const Font& font) {
    const std::int32_t side = font.GetAtlasSide();
    std::vector<float> texels(std::size_t(side) * std::size_t(side));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The size is in bytes, not texels. Only the red channel is read, so texel (x, y) is at y *
    // side + x.
    glGetTextureImage(font.GetAtlasTexture(), 0, GL_RED, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

TEST(FontAtlas, GlyphCellsEqualTheBruteForceDistancesOfTheFaceBitmaps) {
    Font& font = fonttest::SansFont();
    String name, file;
    ASSERT_TRUE(platform::FindInstalledFontOrStandIn("Liberation Sans", name, file));
    const std::int32_t side = font.GetAtlasSide();
    ASSERT_GE(side, 256);
    const std::vector<float> atlas = ReadAtlas(font);
    // A, g, @, i: round and straight strokes, a descender, a dot; e acute.
    for (const unsigned char byte : {0x41, 0x67, 0x40, 0x69, 0xE9}) {
        SCOPED_TRACE(int(byte));
        // The size has to be the font's own, since the cells are compared texel by texel.
        const RenderedGlyph glyph = Render(file, 32, byte);
        // The cell includes the left offset and a margin of 8 on each side. With left = 2 and
        // width = 17, w is 19 and the quad runs from -8 to 27, which is 35 or w + 16 texels.
        const int w = glyph.left + glyph.width;
        const GlyphQuad& quad = font.GetQuad(byte);
        EXPECT_EQ(quad.vertices[0][0], -8.0f);
        EXPECT_EQ(quad.vertices[0][1], float(-glyph.top - 8));
        EXPECT_EQ(quad.vertices[2][0], float(w + 8));
        EXPECT_EQ(quad.vertices[2][1], float(glyph.rows - glyph.top + 8));
        // Multiplying by the side gives back the cell's first texel. Rounding is needed because a
        // product of 40.9999 would be cut to 40 and shift the whole comparison.
        const int x = int(std::lround(quad.vertices[0][2] * float(side)));
        const int y = int(std::lround(quad.vertices[0][3] * float(side)));
        EXPECT_NEAR(quad.vertices[2][2] - quad.vertices[0][2], float(w + 16) / float(side), 1e-6);
        EXPECT_NEAR(quad.vertices[2][3] - quad.vertices[0][3], float(glyph.rows + 16) / float(side), 1e-6);
        const std::vector<float> reference =
            fonttest::ReferenceCell({glyph.bytes.data(), glyph.width, glyph.rows, glyph.width}, glyph.left);
        int mismatches = 0;
        for (int row = 0; row < glyph.rows + 16 && mismatches < 5; ++row)
            for (int column = 0; column < w + 16 && mismatches < 5; ++column) {
                const float stored = atlas[std::size_t(y + row) * std::size_t(side) + std::size_t(x + column)];
                const float expected = reference[std::size_t(row) * std::size_t(w + 16) + std::size_t(column)];
                // No tolerance: the stored distance must be the very float of the reference. The
                // loops end after five mismatches to keep a failure readable.
                if (stored != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "texel (" << column << ", " << row << "): " << stored << " instead of "
                                  << expected;
                }
            }
    }
}

// Blanks each glyph's cell in the copy that was read back, then expects nothing but zeros to be
// left.
TEST(FontAtlas, TexelsOutsideEveryGlyphCellAreZero) {
    Font& font = fonttest::SansFont();
    const std::int32_t side = font.GetAtlasSide();
    ASSERT_GE(side, 256);
    std::vector<float> atlas = ReadAtlas(font);
    int cells = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const GlyphQuad& quad = font.GetQuad(std::uint8_t(byte));
        // Covers both forms without an image: white space has its texture coordinates at 1, and a
        // control byte's quad is all zeros and so has no width.
        if (quad.vertices[0][2] >= 1.0f || quad.vertices[2][0] <= quad.vertices[0][0]) continue;  // no image
        ++cells;
        const int x0 = int(std::lround(quad.vertices[0][2] * float(side)));
        const int y0 = int(std::lround(quad.vertices[0][3] * float(side)));
        const int x1 = int(std::lround(quad.vertices[2][2] * float(side)));
        const int y1 = int(std::lround(quad.vertices[2][3] * float(side)));
        for (int y = y0; y < y1; ++y)
            std::fill(&atlas[std::size_t(y) * std::size_t(side) + std::size_t(x0)],
                      &atlas[std::size_t(y) * std::size_t(side) + std::size_t(x1)], 0.0f);
    }
    // A page left empty, with no quads into it, would pass the zero count below; this rules it
    // out.
    EXPECT_GT(cells, 150);
    const auto outside = std::count_if(atlas.begin(), atlas.end(), [](float texel) { return texel != 0.0f; });
    EXPECT_EQ(outside, 0);
}

// Pins down the two kinds of empty quad that the loop over all bytes above skips.
TEST(FontAtlas, WhiteSpaceHasAnAdvanceButNoImageAndControlBytesNoQuad) {
    Font& font = fonttest::SansFont();
    const GlyphQuad& space = font.GetQuad(' ');
    EXPECT_GT(font.GetAdvance(' '), 0);
    EXPECT_EQ(space.vertices[0][2], 1.0f);
    EXPECT_EQ(space.vertices[2][3], 1.0f);
    const GlyphQuad& control = font.GetQuad(0x07);
    for (const auto& vertex : control.vertices)
        for (const float value : vertex) EXPECT_EQ(value, 0.0f);
    // At least 34 for a font of 32 pixels.
    EXPECT_GE(font.GetLineHeight(), 32 + 2);
}

}  // namespace
