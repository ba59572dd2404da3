#include "gui/fonts/Font.h"

#include <algorithm>

#include "foundation/logging/Log.h"
#include "gl/drawing/RectanglePacker.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/DistanceField.h"
#include "gui/fonts/FaceLookup.h"
#include "gui/fonts/GlyphCells.h"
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
    const std::int32_t side = std::max(256, 16 * (largest + 1));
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

// Storage for the atlas, all zeros, then each cell's distance texels made
// in one buffer, reused from glyph to glyph, and sent to their place.
void UploadAtlas(GLuint texture, const GlyphSet& glyphs, std::int32_t side) {
    glTextureStorage2D(texture, 1, GL_R32F, side, side);
    const float zero = 0.0f;
    glClearTexImage(texture, 0, GL_RED, GL_FLOAT, &zero);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    DistanceScratch scratch;
    std::vector<float> texels;
    for (const GlyphCell& cell : glyphs.cells) {
        if (!cell.HasImage()) continue;
        const std::int32_t cellWidth = cell.width + 2 * kGlyphMargin, cellRows = cell.rows + 2 * kGlyphMargin;
        texels.resize(std::max(texels.size(), std::size_t(cellWidth) * std::size_t(cellRows)));
        WriteGlyphCell(cell.Bitmap(), cell.left, texels.data(), std::size_t(cellWidth), scratch);
        glTextureSubImage2D(texture, 0, cell.x, cell.y, cellWidth, cellRows, GL_RED, GL_FLOAT, texels.data());
    }
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    if (allocated == TextureResult::Done) UploadAtlas(atlas_->GetId(), *glyphs, side);

    for (std::size_t c = 0; c < quads_.size(); ++c)
        quads_[c] = glyphs->cells[c].valid ? MakeQuad(glyphs->cells[c], side) : GlyphQuad{};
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
