#pragma once
// One real window with both OpenGL contexts per test program, opened on first
// use and kept for the whole run (opening windows is slow under Xvfb).
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "platform/window/GLWindow.h"

namespace testsupport {

// The shared test window, with its render context current on the calling
// (main) thread. Fails the test when no window can be opened.
platform::GLWindow& TestWindow();

// Clears to opaque black and draws the 2D texture over a viewport of the
// given size, texels replacing the colour, with blending off.
void DrawTextureOverViewport(GLuint texture, int width, int height);

// Reads back an RGBA8 rectangle of the current read framebuffer, bottom row first.
std::vector<std::uint8_t> ReadPixelsRGBA(int x, int y, int width, int height);

}  // namespace testsupport
