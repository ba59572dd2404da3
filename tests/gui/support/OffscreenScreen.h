#pragma once
// A colour and depth-stencil target bound for drawing and reading, with the
// GUI sized to it while it lives: for forms larger than the test window.
// Back to the window and its size at the end.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"

namespace widgettest {

class OffscreenScreen {
public:
    OffscreenScreen(int screenWidth, int screenHeight) {
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, screenWidth, screenHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, screenWidth, screenHeight);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        GL::ResizeWindow(screenWidth, screenHeight);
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

private:
    GLuint framebuffer_ = 0;
    GLuint buffers_[2] = {0, 0};
};

}  // namespace widgettest
