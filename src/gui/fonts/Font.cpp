#include "gui/fonts/Font.h"

#include <algorithm>
#include <array>

#include "foundation/logging/Log.h"
#include "gl/drawing/RectanglePacker.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/DistanceField.h"
#include "gui/fonts/FaceLookup.h"
#include "gui/fonts/GlyphCells.h"
#include "gui/fonts/GlyphTrim.h"
#include "gui/fonts/TextProgram.h"

namespace {

constexpr int kSpace = 32;
constexpr int kTab = 9;

// The first candidate of the "^"-separated list an installed face answers
// to; the file stays empty when none does.
String FindFaceFile(const String& names) {
    const FaceLookup lookup = CurrentFaceLookup();
    for (const String& candidate : names.Split('^')) {
        String faceName, file;
        if (lookup(candidate, faceName, file)) {
            Log("Using Font: " + faceName);
            Log("Font File: " + file);
            return file;
        }
    }
    return String();
}

// Places every glyph image on one atlas page; the side, or 0 when the cells
// need more than one page.
std::int32_t PlaceCells(GlyphSet& glyphs) {
    std::vector<std::int32_t> sizes;
    std::vector<std::size_t> owners;
    std::int32_t largest = 0;
    for (std::size_t c = 0; c < glyphs.cells.size(); ++c) {
        const GlyphCell& cell = glyphs.cells[c];
        if (!cell.HasImage()) continue;
        sizes.push_back(cell.width + 2 * kGlyphMargin);
        sizes.push_back(cell.rows + 2 * kGlyphMargin);
        owners.push_back(c);
        largest = std::max({largest, cell.width + 2 * kGlyphMargin, cell.rows + 2 * kGlyphMargin});
    }
    // A power of two: texel positions and steps are then exact in the
    // texture coordinates, and a glyph's quad cut to its lit part samples
    // exactly what the whole quad samples there.
    std::int32_t side = 256;
    while (side < 16 * (largest + 1)) side *= 2;
    RectanglePacker packer;
    std::vector<std::vector<std::int32_t>> pages;
    GL::PackRectangles(packer, sizes, pages, side);
    if (pages.size() != 1) return 0;
    const std::vector<std::int32_t>& page = pages.front();
    for (std::size_t i = 0; i + 3 < page.size(); i += 4) {
        GlyphCell& cell = glyphs.cells[owners[std::size_t(page[i])]];
        cell.x = page[i + 1];
        cell.y = page[i + 2];
    }
    return side;
}

// Each cell's distance texels, made in one buffer reused from glyph to
// glyph, and the box its quad may light. With `upload`, the atlas gets its
// storage, all zeros, and each cell's texels in their place; without, the
// atlas is another font's of the same face and size, and only the boxes
// are wanted.
std::array<TexelBox, 256> MakeCells(GLuint texture, const GlyphSet& glyphs, std::int32_t side, bool upload) {
    if (upload) {
        glTextureStorage2D(texture, 1, GL_R32F, side, side);
        const float zero = 0.0f;
        glClearTexImage(texture, 0, GL_RED, GL_FLOAT, &zero);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    std::array<TexelBox, 256> lit{};
    DistanceScratch scratch;
    std::vector<float> texels;
    for (std::size_t c = 0; c < glyphs.cells.size(); ++c) {
        const GlyphCell& cell = glyphs.cells[c];
        if (!cell.HasImage()) continue;
        const std::int32_t cellWidth = cell.width + 2 * kGlyphMargin, cellRows = cell.rows + 2 * kGlyphMargin;
        texels.resize(std::max(texels.size(), std::size_t(cellWidth) * std::size_t(cellRows)));
        WriteGlyphCell(cell.Bitmap(), cell.left, texels.data(), std::size_t(cellWidth), scratch);
        lit[c] = LitTexelBox(texels.data(), cellWidth, cellRows, std::size_t(cellWidth));
        if (upload)
            glTextureSubImage2D(texture, 0, cell.x, cell.y, cellWidth, cellRows, GL_RED, GL_FLOAT, texels.data());
    }
    if (upload) {
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return lit;
}

// Whether the atlas's last texel, which glyphs without an image sample, is
// cleared space: no cell covers it.
bool LastTexelCleared(const GlyphSet& glyphs, std::int32_t side) {
    for (const GlyphCell& cell : glyphs.cells) {
        if (!cell.HasImage()) continue;
        const std::int32_t right = cell.x + cell.width + 2 * kGlyphMargin;
        const std::int32_t bottom = cell.y + cell.rows + 2 * kGlyphMargin;
        if (right >= side && bottom >= side) return false;
    }
    return true;
}

GlyphQuad MakeQuad(const GlyphCell& cell, std::int32_t side) {
    float s0 = 1, t0 = 1, s1 = 1, t1 = 1;
    if (cell.HasImage()) {
        const float texel = 1.0f / float(side);
        s0 = float(cell.x) * texel;
        t0 = float(cell.y) * texel;
        s1 = s0 + float(cell.width + 2 * kGlyphMargin) * texel;
        t1 = t0 + float(cell.rows + 2 * kGlyphMargin) * texel;
    }
    const float margin = float(kGlyphMargin);
    const float x0 = -margin, x1 = float(cell.width) + margin;
    const float y0 = -float(cell.top) - margin, y1 = float(cell.rows - cell.top) + margin;
    return GlyphQuad{{{x0, y0, s0, t0}, {x0, y1, s0, t1}, {x1, y1, s1, t1}, {x1, y0, s1, t0}}};
}

// The whole quad cut to the cell texels `lit`: the quad's units are texels,
// its corner (-margin, -top - margin) cell texel (0, 0).
GlyphQuad CutQuad(const GlyphCell& cell, std::int32_t side, const TexelBox& lit) {
    if (lit.Empty()) return GlyphQuad{};
    const float texel = 1.0f / float(side);
    const float s0 = float(cell.x) * texel, t0 = float(cell.y) * texel;
    const float left = -float(kGlyphMargin), top = -float(cell.top) - float(kGlyphMargin);
    const float x0 = left + float(lit.x0), x1 = left + float(lit.x1);
    const float y0 = top + float(lit.y0), y1 = top + float(lit.y1);
    const float u0 = s0 + float(lit.x0) * texel, u1 = s0 + float(lit.x1) * texel;
    const float v0 = t0 + float(lit.y0) * texel, v1 = t0 + float(lit.y1) * texel;
    return GlyphQuad{{{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}}};
}

}  // namespace

namespace {
void PointAtQuads(GLuint buffer, GLsizeiptr bytes, const void* data, GLenum usage) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableVertexAttribArray(0);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, usage);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
}
}  // namespace

Font::Font() { Log("Make Font"); }

Font::~Font() {
    ReleaseBuffers();
    if (atlas_) TextureManager::Instance().Release(atlas_);
}

GLuint Font::GetAtlasTexture() const { return atlas_ ? atlas_->GetId() : 0; }

void Font::ReleaseBuffers() {
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (runArray_) glDeleteVertexArrays(1, &runArray_);
    if (runBuffer_) glDeleteBuffers(1, &runBuffer_);
    vertexArray_ = 0;
    vertexBuffer_ = 0;
    runArray_ = 0;
    runBuffer_ = 0;
}

bool Font::Load(const String& name, std::int32_t size, std::int32_t tabSpaces, std::int32_t minGapSpaces) {
    ReleaseBuffers();
    Log("Fonts: " + name + ", " + String(size));
    const bool built = BuildAtlas(name, size);
    name_ = built ? name : String("ERROR");
    if (measuredThisBuild_) {
        advances_[kTab] = tabSpaces * advances_[kSpace];
        tabWidth_ = advances_[kTab];
        minTabGap_ = minGapSpaces * advances_[kSpace];
    }
    return built;
}

bool Font::BuildAtlas(const String& name, std::int32_t size) {
    measuredThisBuild_ = false;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::ClientAttribGuard clientAttributes(GL_CLIENT_ALL_ATTRIB_BITS);
    Log("Attempting to Load From Resources");
    const String file = FindFaceFile(name);
    auto glyphs = std::make_unique<GlyphSet>();
    if (file.empty() || !MeasureGlyphs(file, size, *glyphs)) return false;

    size_ = size;
    lineHeight_ = glyphs->lineHeight;
    for (std::size_t c = 0; c < advances_.size(); ++c) advances_[c] = glyphs->cells[c].advance;
    measured_ = true;
    measuredThisBuild_ = true;

    const std::int32_t side = PlaceCells(*glyphs);
    if (side == 0) {
        Log("Unable to create Texture Atlas for Fonts");
        return false;
    }
    // The atlas of an earlier load goes (with its texture when this font
    // was its last user) before the name is asked for again.
    if (atlas_) TextureManager::Instance().Release(atlas_);
    TextureManager& textures = TextureManager::Instance();
    const String textureName = file + String(size);
    const int allocated = textures.Allocate(textureName, 2);
    if (allocated != TextureResult::Done && allocated != TextureResult::AlreadyExists) return false;
    atlas_ = textures.Get(textureName);
    atlasSide_ = side;
    // A texture of the same name holds the same atlas: packing is
    // deterministic, so only the upload is skipped.
    // The cells go straight to the texture: a side-squared image on the
    // way (and the content hash an upload through the handle computes)
    // would cost more than the glyphs themselves at the large sizes.
    const std::array<TexelBox, 256> lit =
        MakeCells(atlas_->GetId(), *glyphs, side, allocated == TextureResult::Done);

    // A glyph without an image samples the last texel all over its quad;
    // over cleared space it lights nothing anywhere.
    const bool imagelessDark = LastTexelCleared(*glyphs, side);
    for (std::size_t c = 0; c < quads_.size(); ++c) {
        const GlyphCell& cell = glyphs->cells[c];
        quads_[c] = cell.valid ? MakeQuad(cell, side) : GlyphQuad{};
        if (!cell.valid || (!cell.HasImage() && imagelessDark))
            cutQuads_[c] = GlyphQuad{};
        else
            cutQuads_[c] = cell.HasImage() ? CutQuad(cell, side, lit[c]) : quads_[c];
    }
    TextProgram();

    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glBindVertexArray(vertexArray_);
    PointAtQuads(vertexBuffer_, GLsizeiptr(sizeof(quads_)), quads_.data(), GL_STATIC_DRAW);
    glGenVertexArrays(1, &runArray_);
    glGenBuffers(1, &runBuffer_);
    glBindVertexArray(runArray_);
    PointAtQuads(runBuffer_, GLsizeiptr(kRunBufferQuads * sizeof(GlyphQuad)), nullptr, GL_STREAM_DRAW);
    runFill_ = 0;
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}
