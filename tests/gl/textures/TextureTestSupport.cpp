#include "gl/textures/TextureTestSupport.h"

#include <zlib.h>

#include <fstream>
#include <new>

#include "foundation/codec/Hash.h"
#include "foundation/paths/NativePath.h"
#include "foundation/files/File.h"
#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"

namespace {

thread_local bool refuseNothrow = false;

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* kind, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(kind, kind + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

}  // namespace

// The test program's own nothrow allocation, refusing while asked to. The
// memory comes from the ordinary operator new, because a plain delete frees it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (refuseNothrow) return nullptr;
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    ::operator delete(pointer);
}

namespace texturetest {

TextureManager& Manager() {
    testsupport::TestWindow();
    return TextureManager::Instance();
}

std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<Rgba>& pixels) {
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[std::size_t(y) * width + x];
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndian(header, std::uint32_t(width));
    PutBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

String WritePictureFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    const String path = WorkingDirectory + "\\" + fileName;
    std::ofstream file(ToNativePath(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::uint8_t> ReadTexture(GLuint texture, GLenum format, GLenum type, std::size_t bytes) {
    std::vector<std::uint8_t> texels(bytes, 0xCD);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, format, type, GLsizei(bytes), texels.data());
    return texels;
}

String Sha1Of(const void* data, std::size_t size) {
    SHA1 hasher;
    hasher.Update(data, std::uint32_t(size));
    hasher.Final();
    return hasher.GetHexDigest();
}

void UsePixelProjection() {
    platform::GLWindow& window = testsupport::TestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, window.Width(), window.Height());
    GL::SetProjection2D(window.Width(), window.Height());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

Rgba WindowPixel(int x, int y) {
    const int height = testsupport::TestWindow().Height();
    const std::vector<std::uint8_t> p = testsupport::ReadPixelsRGBA(x, height - 1 - y, 1, 1);
    return Rgba{p[0], p[1], p[2], p[3]};
}

RefuseNothrowAllocations::RefuseNothrowAllocations() {
    refuseNothrow = true;
}

RefuseNothrowAllocations::~RefuseNothrowAllocations() {
    refuseNothrow = false;
}

}  // namespace texturetest
