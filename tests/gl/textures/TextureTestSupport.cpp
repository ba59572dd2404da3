/*
 * Gives the texture tests a current GL context, picture files to load, read-back of texels and
 * window pixels, and a way to make nothrow allocations fail. The refusal runs through one
 * per-thread flag: a guard object sets it for its lifetime, and the replaced nothrow operator new
 * looks at it before it tries to allocate. The window helpers fetch the shared test window before
 * they call GL, while the texel read-back expects its caller to have a context current already.
 */
#include "gl/textures/TextureTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <new>

#include "foundation/codec/Hash.h"
#include "foundation/paths/NativePath.h"
#include "foundation/files/File.h"
#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"

namespace {

// Per thread, so a refusal asked for by a test leaves allocations on other threads working.
thread_local bool refuseNothrow = false;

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

String WritePictureFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    const String path = WorkingDirectory + "\\" + fileName;
    std::ofstream file(ToNativePath(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::uint8_t> ReadTexture(GLuint texture, GLenum format, GLenum type, std::size_t bytes) {
    // The filler byte makes texels that GL did not write stand out from zeros in a comparison.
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
    // GL counts rows from the bottom: with a window height of 600, y = 0 reads row 599.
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
