#pragma once
// A colour and depth-stencil target that stands in for a GUI screen larger
// than the test window, or one that keeps colours as floats: bound for
// drawing and reading, with the GUI sized to it while it lives. Made after
// the fixture's set-up; a test makes a new root of the new size.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>

#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"

namespace widgettest {

class OffscreenScreen {
public:
    OffscreenScreen(int width, int height, GLenum colourFormat = GL_RGBA8) : height_(height) {
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, colourFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        Bind();
        GL::ResizeWindow(width, height);
    }
    // Makes the screen the target again, as a frame of the program starts
    // by binding its own: work between frames (texture uploads, scene
    // loads) may leave another framebuffer bound.
    void Bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    ~OffscreenScreen() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(2, buffers_);
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
    }
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

    // The colour of one pixel as floats, y counted down from the top.
    std::array<float, 4> PixelFloats(int x, int y) const {
        std::array<float, 4> rgba{};
        glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_FLOAT, rgba.data());
        return rgba;
    }

private:
    int height_;
    GLuint framebuffer_ = 0;
    GLuint buffers_[2] = {0, 0};
};

}  // namespace widgettest
