#pragma once
// An offscreen target for drawing 3D controls in the test window: colour
// plus depth24/stencil8 (clips need the stencil), cleared to transparent,
// with an orthographic view where one pixel is one millimetre and the
// origin lies at the centre.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/GLTestWindow.h"
#include "support/PngWriter.h"

namespace paneltest {

struct Pixel {
    int r, g, b, a;
};

class PanelTarget {
public:
    explicit PanelTarget(int size = 400) : size_(size) {
        testsupport::TestWindow();
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, size, size);
        glClearColor(0, 0, 0, 0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        const double half = size / 2000.0;
        glOrtho(-half, half, -half, half, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    ~PanelTarget() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depthStencil_);
    }
    PanelTarget(const PanelTarget&) = delete;
    PanelTarget& operator=(const PanelTarget&) = delete;

    // Reads the picture back and keeps it as a PNG under the test's name.
    void ReadBack(const std::string& name) {
        pixels_.assign(std::size_t(size_) * std::size_t(size_) * 4, 0);
        glReadPixels(0, 0, size_, size_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        testsupport::SaveReadBackPng(testsupport::PicturePath(name + ".png"), size_, size_, pixels_);
    }
    // Pixel (x, y) of the last read-back, x to the right and y up from the
    // lower left corner.
    Pixel At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(size_) + std::size_t(x)) * 4;
        return Pixel{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }
    int Size() const { return size_; }

private:
    int size_;
    GLuint framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
    std::vector<std::uint8_t> pixels_;
};

inline void ExpectNear(const Pixel& p, int r, int g, int b, int a, int tolerance, const std::string& what) {
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
    EXPECT_NEAR(p.a, a, tolerance) << what;
}

}  // namespace paneltest
