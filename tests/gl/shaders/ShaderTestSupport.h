#pragma once
// Off-screen targets and plain geometry for the shader tests: programs draw
// into a framebuffer of the test's own, and the pixels are read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/GLTestWindow.h"

namespace shadertest {

// A framebuffer with one colour texture, bound for drawing and reading while
// it lives, with the viewport covering it and identity matrices.
class TestFramebuffer {
public:
    TestFramebuffer(int width, int height, GLenum internalFormat = GL_RGBA8) {
        testsupport::TestWindow();
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
            glMatrixMode(mode);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
    }
    ~TestFramebuffer() {
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    TestFramebuffer(const TestFramebuffer&) = delete;
    TestFramebuffer& operator=(const TestFramebuffer&) = delete;

    GLuint Texture() const { return texture_; }
    void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

    // RGBA bytes of pixel (x, y), y counted from the bottom row.
    std::vector<std::uint8_t> Pixel(int x, int y) const { return testsupport::ReadPixelsRGBA(x, y, 1, 1); }

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

// RGBA floats of pixel (x, y) of the current read buffer, y counted from the
// bottom row: for float targets, whose values bytes would clamp.
inline std::vector<float> ReadPixelFloat(int x, int y) {
    std::vector<float> pixel(4);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}

// The square from (-1, -1) to (1, 1), texture coordinates equal to its
// positions mapped to 0..1 unless `texCoordsArePositions`.
inline void DrawSquare(bool texCoordsArePositions = false) {
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A fan, not a quad: geometry stages take triangles only.
    glBegin(GL_TRIANGLE_FAN);
    for (const auto& corner : corners) {
        if (texCoordsArePositions)
            glTexCoord3f(corner[0], corner[1], 0.0f);
        else
            glTexCoord3f((corner[0] + 1) / 2, (corner[1] + 1) / 2, 0.5f);
        glVertex3f(corner[0], corner[1], 0.0f);
    }
    glEnd();
}

}  // namespace shadertest
