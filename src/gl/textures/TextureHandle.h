#pragma once
// A counted use of a texture of the TextureManager. Users never own GL
// texture names: they hold a handle, take the name from it when they bind,
// and give the texture up through TextureManager::Release. A handle carries
// the uploads (immutable storage, direct state access) and the content hash.
//
// Everything that touches GL must run on a thread with a current context
// (the main thread or the OpenGL worker). Uploads and hashing take no lock:
// a texture's owner is its only writer, and since asking for the hash may
// compute and cache it, the owner's thread is also the one that asks.
#include <GL/glew.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "foundation/text/String.h"

// One registered texture, owned by the manager's registry.
struct TextureRecord {
    TextureRecord() = default;
    // Deletes the GL texture; on a thread without a current context the
    // deletion is handed to the main thread.
    ~TextureRecord();
    TextureRecord(const TextureRecord&) = delete;
    TextureRecord& operator=(const TextureRecord&) = delete;

    // Deletes a GL texture now when the calling thread has a context, else
    // through a render task on the main thread.
    static void DeleteTextureName(GLuint id);

    std::atomic<std::int32_t> uses{0};  // live handles on this record
    GLuint id = 0;
    // GL_TEXTURE_1D/2D/3D as made. Drivers need not answer a texture's
    // target in a compatibility context (Mesa does not), and the hash needs it.
    GLenum target = 0;
    // Level 0 as last recorded; 0 until the first upload or load.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t components = 0;
    String hash;  // SHA-1 of the texels, cached; empty until computed
};

class TextureHandle {
public:
    ~TextureHandle();
    TextureHandle(const TextureHandle&) = delete;
    TextureHandle& operator=(const TextureHandle&) = delete;

    GLuint GetId() const { return record_->id; }
    String GetName() const { return name_; }
    std::int32_t GetWidth() const { return record_->width; }
    std::int32_t GetHeight() const { return record_->height; }
    std::int32_t GetDepth() const { return record_->depth; }
    std::int32_t GetComponents() const { return record_->components; }
    // Width, height, depth, components.
    std::array<std::int32_t, 4> GetSize() const;

    // Binds to texture unit 0.
    void Bind() const;
    // Where each of red, green, blue and alpha is read from (GL_RED, GL_ONE, ...).
    void SetSwizzle(GLint red, GLint green, GLint blue, GLint alpha) const;
    // Level 0 becomes zero; returns 1.
    int Clear() const;
    // Draws the texture as a quad in 2D GUI coordinates (y down): (x, y)
    // shows t = 1, so pictures stored bottom row first appear upright; flip
    // swaps the t coordinates. Colour white with the given alpha.
    void Draw(int x, int y, int w, int h, std::uint8_t alpha, bool flip) const;

    // The uploads answer with the manager's result codes (TextureManager.h).
    // The first upload gives the texture immutable storage of its size; a
    // later one of the same size replaces the texels (or, without data,
    // leaves them), one of another size fails with 7. Every successful
    // upload drops the cached content hash; the next GetHash computes it from
    // the texels as they are then.
    // count texels of four floats (RGBA); the record counts 1 component.
    [[nodiscard]] int Upload1D(const float* data, int count);
    [[nodiscard]] int Upload2D(const void* data, int components, int width, int height, GLenum pixelType, GLenum pixelFormat,
                 GLenum internalFormat, GLint filter, GLint wrap);
    [[nodiscard]] int Upload3D(const void* data, int components, int width, int height, int depth, GLenum pixelType,
                 GLenum pixelFormat, GLenum internalFormat);
    // Upload3D without data, except that new storage is not cleared: for a
    // texture the caller writes whole next. Clearing hundreds of megabytes
    // that a kernel overwrites at once costs as much as the kernel.
    [[nodiscard]] int Reserve3D(int components, int width, int height, int depth, GLenum pixelType,
                                GLenum pixelFormat, GLenum internalFormat);

    // SHA-1 (upper-case hex) of level 0 as read back from the graphics card.
    // Without recompute a cached value is returned without reading; there is
    // none before the first call after an upload.
    String GetHash(bool recompute);

private:
    friend class TextureManager;
    TextureHandle(TextureRecord* record, String name);

    struct Upload;
    [[nodiscard]] int Store(const Upload& upload);

    TextureRecord* record_;
    String name_;
};
