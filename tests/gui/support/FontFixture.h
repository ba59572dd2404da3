#pragma once
// The fixture of font drawing tests: the GUI fixture's window with the 2D
// projection of the GUI screen and alpha blending on, as the GUI draws text.
// Every matrix push of a test must be popped and no GL error left.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "support/GuiFixture.h"

namespace fonttest {

class FontFixture : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        pushesBefore_ = GL::MatrixPushCount;
        testsupport::BeginGuiDrawing();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override {
        glDisable(GL_BLEND);
        const std::int32_t unpopped = GL::MatrixPushCount - pushesBefore_;
        EXPECT_EQ(unpopped, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        GuiFixture::TearDown();
    }

private:
    std::int32_t pushesBefore_ = 0;
};

}  // namespace fonttest
