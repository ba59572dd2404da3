#include "gl/textures/TextureHandle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/codec/Hash.h"
#include "gl/textures/GLFormats.h"
#include "gl/window/GLState.h"
#include "gl/textures/SharedGLObjects.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/ThreadContract.h"

namespace {

// Texels are read back for hashing in pieces of at most this many bytes: a
// volume can hold more than one GL read call can address, and a small buffer
// stays in the cache while it is hashed, where a volume-sized one would be
// faulted in anew for every hash.
constexpr std::uint64_t kReadBackChunk = std::uint64_t(4) << 20;

}  // namespace

TextureRecord::~TextureRecord() {
    DeleteTextureName(id);
}

void TextureRecord::DeleteTextureName(GLuint id) {
    // Without a context here, the main thread deletes it at its next GUI draw.
    ReleaseSharedGLObject(id, [](GLuint texture) { glDeleteTextures(1, &texture); }, "Delete Texture");
}

TextureHandle::TextureHandle(TextureRecord* record, String name) : record_(record), name_(std::move(name)) {
    record_->uses.fetch_add(1);
}

TextureHandle::~TextureHandle() {
    record_->uses.fetch_sub(1);
}

std::array<std::int32_t, 4> TextureHandle::GetSize() const {
    return {record_->width, record_->height, record_->depth, record_->components};
}

void TextureHandle::Bind() const {
    glBindTextureUnit(0, record_->id);
}

void TextureHandle::SetSwizzle(GLint red, GLint green, GLint blue, GLint alpha) const {
    const GLint sources[4] = {red, green, blue, alpha};
    glTextureParameteriv(record_->id, GL_TEXTURE_SWIZZLE_RGBA, sources);
}

int TextureHandle::Clear() const {
    glClearTexImage(record_->id, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return TextureResult::Done;
}

void TextureHandle::Draw(int x, int y, int w, int h, std::uint8_t alpha, bool flip) const {
    GL::AttribGuard attributes(GL_CURRENT_BIT | GL_TEXTURE_BIT);
    glColor4ub(255, 255, 255, alpha);
    glEnable(GL_TEXTURE_2D);
    glBindTextureUnit(0, record_->id);
    const GLint top = flip ? 0 : 1;
    const GLint bottom = 1 - top;
    glBegin(GL_TRIANGLE_FAN);
    glTexCoord2i(0, top);
    glVertex2i(x, y);
    glTexCoord2i(0, bottom);
    glVertex2i(x, y + h);
    glTexCoord2i(1, bottom);
    glVertex2i(x + w, y + h);
    glTexCoord2i(1, top);
    glVertex2i(x + w, y);
    glEnd();
}

// One upload request; dimensions 1, 2 or 3 selects the GL calls.
struct TextureHandle::Upload {
    int dimensions;
    const void* data;
    std::array<int, 3> size;  // depth 1 (and height 1) below three (two) dimensions
    int recordComponents;
    GLenum pixelType;
    GLenum pixelFormat;
    GLenum internalFormat;
    GLint filter;
    GLint wrap;
    // New storage without data is cleared unless the caller writes it all.
    bool clearNewStorage = true;
};

namespace {

bool WithinLimit(int extent, int limit) {
    return extent > 0 && extent <= limit;
}

bool ValidComponents(int components) {
    return components >= 1 && components <= 4;
}

// 3D textures have a limit of their own, far below the 2D one on some
// drivers; storage beyond it would fail only after the fact.
bool Fits3D(int width, int height, int depth, int components) {
    const int limit = GL::GetMax3DTextureSize();
    return WithinLimit(width, limit) && WithinLimit(height, limit) && WithinLimit(depth, limit) &&
           ValidComponents(components);
}

std::array<int, 3> AbsoluteSize(std::array<int, 3> size) {
    for (int& extent : size)
        extent = std::abs(extent);
    return size;
}

void SubImage(GLuint id, int dimensions, const std::array<int, 3>& size, GLenum format, GLenum type,
              const void* data) {
    switch (dimensions) {
        case 1:
            glTextureSubImage1D(id, 0, 0, size[0], format, type, data);
            break;
        case 2:
            glTextureSubImage2D(id, 0, 0, 0, size[0], size[1], format, type, data);
            break;
        default:
            glTextureSubImage3D(id, 0, 0, 0, 0, size[0], size[1], size[2], format, type, data);
            break;
    }
}

void Storage(GLuint id, int dimensions, const std::array<int, 3>& size, GLenum internalFormat) {
    switch (dimensions) {
        case 1:
            glTextureStorage1D(id, 1, internalFormat, size[0]);
            break;
        case 2:
            glTextureStorage2D(id, 1, internalFormat, size[0], size[1]);
            break;
        default:
            glTextureStorage3D(id, 1, internalFormat, size[0], size[1], size[2]);
            break;
    }
}

}  // namespace

int TextureHandle::Store(const Upload& upload) {
    CHECK_CURRENT_CONTEXT();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLuint id = record_->id;
    const std::array<int, 3> current = GL::GetTextureSize(id);
    if (current == upload.size) {
        if (upload.data)
            SubImage(id, upload.dimensions, upload.size, upload.pixelFormat, upload.pixelType, upload.data);
    } else if (current[0] != 0) {
        return TextureResult::BadArgument;
    } else {
        glTextureParameteri(id, GL_TEXTURE_MIN_FILTER, upload.filter);
        glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, upload.filter);
        glTextureParameteri(id, GL_TEXTURE_WRAP_S, upload.wrap);
        if (upload.dimensions >= 2) glTextureParameteri(id, GL_TEXTURE_WRAP_T, upload.wrap);
        if (upload.dimensions == 3) glTextureParameteri(id, GL_TEXTURE_WRAP_R, upload.wrap);
        Storage(id, upload.dimensions, upload.size, upload.internalFormat);
        if (upload.data)
            SubImage(id, upload.dimensions, upload.size, upload.pixelFormat, upload.pixelType, upload.data);
        else if (upload.clearNewStorage)
            glClearTexImage(id, 0, upload.pixelFormat, upload.pixelType, nullptr);
        if (AbsoluteSize(GL::GetTextureSize(id)) != upload.size) return TextureResult::WrongSize;
        record_->width = upload.size[0];
        record_->height = upload.size[1];
        record_->depth = upload.size[2];
        record_->components = upload.recordComponents;
    }
    // The hash is taken when first asked for, not here: reading a volume back
    // and hashing it costs more than the upload itself, and most textures
    // (masks, transfer tables) are never asked for theirs. Forgetting the
    // old value is what keeps an upload from leaving a stale hash behind.
    record_->hash.clear();
    return TextureResult::Done;
}

int TextureHandle::Upload1D(const float* data, int count) {
    if (!WithinLimit(count, GL::GetMaxTextureSize())) return TextureResult::BadArgument;
    return Store(Upload{1, data, {count, 1, 1}, 1, GL_FLOAT, GL_RGBA, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_BORDER});
}

int TextureHandle::Upload2D(const void* data, int components, int width, int height, GLenum pixelType,
                            GLenum pixelFormat, GLenum internalFormat, GLint filter, GLint wrap) {
    const int limit = GL::GetMaxTextureSize();
    if (!WithinLimit(width, limit) || !WithinLimit(height, limit) || !ValidComponents(components))
        return TextureResult::BadArgument;
    return Store(Upload{2, data, {width, height, 1}, components, pixelType, pixelFormat, internalFormat, filter, wrap});
}

int TextureHandle::Upload3D(const void* data, int components, int width, int height, int depth, GLenum pixelType,
                            GLenum pixelFormat, GLenum internalFormat) {
    if (!Fits3D(width, height, depth, components)) return TextureResult::BadArgument;
    return Store(Upload{3, data, {width, height, depth}, components, pixelType, pixelFormat, internalFormat,
                        GL_LINEAR, GL_CLAMP_TO_BORDER});
}

int TextureHandle::Reserve3D(int components, int width, int height, int depth, GLenum pixelType, GLenum pixelFormat,
                             GLenum internalFormat) {
    if (!Fits3D(width, height, depth, components)) return TextureResult::BadArgument;
    return Store(Upload{3, nullptr, {width, height, depth}, components, pixelType, pixelFormat, internalFormat,
                        GL_LINEAR, GL_CLAMP_TO_BORDER, false});
}

String TextureHandle::GetHash(bool recompute) {
    if (!recompute && !record_->hash.empty()) return record_->hash;
    const GLuint id = record_->id;
    const GLenum target = record_->target != 0 ? record_->target : GL::GetTextureTarget(id);
    const GLenum internalFormat = GL::GetTextureInternalFormat(id);
    const std::array<int, 3> size = GL::GetTextureSize(id);
    const int components = GL::ComponentCount(internalFormat);
    const GLenum pixelType = GL::PreferredPixelType(target, internalFormat);
    const int bytes = GL::BytesPerComponent(pixelType);
    const GLenum format = GL::BaseFormatForComponents(components);
    // Writes by compute programs must have landed before the read.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    // The byte counts below assume tightly packed rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    SHA1 hasher;
    const bool readable = size[0] > 0 && size[1] > 0 && size[2] > 0 && components > 0 && bytes > 0;
    if (readable) {
        const std::uint64_t rowBytes = std::uint64_t(size[0]) * std::uint64_t(components) * std::uint64_t(bytes);
        const std::uint64_t sliceBytes = rowBytes * std::uint64_t(size[1]);
        // Whole slices while a slice fits a chunk, else rows of one slice.
        const bool bySlices = sliceBytes <= kReadBackChunk;
        const std::uint64_t unitBytes = bySlices ? sliceBytes : rowBytes;
        const int unitsPerChunk = int(std::max<std::uint64_t>(1, kReadBackChunk / unitBytes));
        std::vector<std::uint8_t> buffer(std::size_t(unitBytes * std::uint64_t(unitsPerChunk)), 0);
        auto read = [&](int y, int z, int rows, int slices) {
            const std::uint64_t count = rowBytes * std::uint64_t(rows) * std::uint64_t(slices);
            glGetTextureSubImage(id, 0, 0, y, z, size[0], rows, slices, format, pixelType, GLsizei(count),
                                 buffer.data());
            hasher.Update(buffer.data(), std::uint32_t(count));
        };
        if (bySlices) {
            for (int z = 0; z < size[2]; z += unitsPerChunk)
                read(0, z, size[1], std::min(unitsPerChunk, size[2] - z));
        } else {
            for (int z = 0; z < size[2]; ++z)
                for (int y = 0; y < size[1]; y += unitsPerChunk)
                    read(y, z, std::min(unitsPerChunk, size[1] - y), 1);
        }
    }
    hasher.Final();
    record_->hash = hasher.GetHexDigest();
    return record_->hash;
}
