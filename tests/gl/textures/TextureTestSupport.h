#pragma once
// Helpers of the texture and framebuffer tests: pictures made on the spot,
// texel and pixel read-back, the CPU reference hash, and an allocator that
// refuses on request.
#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "gl/textures/TextureManager.h"
#include "support/PngWriter.h"

namespace texturetest {

// The texture manager, with the test window's render context current (the
// manager is made on first use and needs one).
TextureManager& Manager();

using testsupport::Rgba;

// Writes the bytes to a file in the working directory; returns its path text.
String WritePictureFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

// Level 0 of a texture, tightly packed (pack alignment 1 set first).
std::vector<std::uint8_t> ReadTexture(GLuint texture, GLenum format, GLenum type, std::size_t bytes);

// Upper-case hex SHA-1 of the bytes, the reference for content hashes.
String Sha1Of(const void* data, std::size_t size);

// Window-sized pixel projection, y down, identity model-view, blending off.
void UsePixelProjection();
// RGBA of one window pixel given in y-down window coordinates, read from the back buffer.
Rgba WindowPixel(int x, int y);

// While alive, nothrow allocations on this thread fail.
class RefuseNothrowAllocations {
public:
    RefuseNothrowAllocations();
    ~RefuseNothrowAllocations();
};

}  // namespace texturetest
