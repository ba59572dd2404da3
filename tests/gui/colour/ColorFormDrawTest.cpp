// The open colour form, read back: the wheel with red on its right-hand
// rim, the old and the new colour side by side, and the palette column.
// The form is larger than the test window, so it is drawn into an
// offscreen target of a GUI screen's size. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gui/colour/ColorForm.h"
#include "gui/controls/GuiColors.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/ColorKey.h"
#include "gui/widgets/ColorSwatches.h"
#include "support/GLTestWindow.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 900, ScreenHeight = 800;

// A colour and depth-stencil target bound for drawing and reading, with
// the GUI sized to it while it lives.
class OffscreenScreen {
public:
    OffscreenScreen() {
        glGenRenderbuffers(2, buffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ScreenWidth, ScreenHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, ScreenWidth, ScreenHeight);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        GL::ResizeWindow(ScreenWidth, ScreenHeight);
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

private:
    GLuint framebuffer_ = 0;
    GLuint buffers_[2] = {0, 0};
};

class ColorFormDraw : public widgettest::WidgetDrawFixture {};

}  // namespace

TEST_F(ColorFormDraw, TheOpenFormShowsTheWheelBothColoursAndThePalette) {
    OffscreenScreen screen;
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const auto form = std::make_shared<ColorForm>("ColorForm", ScreenHeight / 4, ScreenWidth / 4, 100, 100);
    root->AddChild(form);

    Color variable(40, 255, 90, 255);
    form->Open(&variable, nullptr);
    form->SetExample(ColorOrange);
    Redraw();
    SaveWindowPng("color-form.png");

    ASSERT_LE(form->top + form->height, ScreenHeight) << "Open moved it inside";
    const auto at = [&](const Control::ControlPtr& part, int dx, int dy) {
        return WindowPixel(form->left + part->left + dx, form->top + part->top + dy);
    };
    EXPECT_TRUE(IsColour(at(form->oldSwatch, 37, 37), 40, 255, 90)) << "the previous colour";
    EXPECT_TRUE(IsColour(at(form->exampleSwatch, 37, 37), 255, 128, 0)) << "the new colour";
    for (std::size_t i : {std::size_t(0), std::size_t(10), std::size_t(17)}) {
        const Color c = form->palette[i]->color;
        EXPECT_TRUE(IsColour(at(form->palette[i], 10, 10), c.r, c.g, c.b)) << form->palette[i]->GetTooltip();
    }
    // The variable's colour is at full brightness, so the rim right of the
    // centre is pure red, and the left of it halfway from green to blue.
    const int radius = form->wheel->GetRadius();
    const testsupport::Rgba right = at(form->wheel, 2 * radius - 4, radius);
    EXPECT_GT(right.r, 240);
    EXPECT_LT(right.g, 20);
    EXPECT_LT(right.b, 20);
    const testsupport::Rgba leftRim = at(form->wheel, 4, radius);
    EXPECT_LT(leftRim.r, 20);
    EXPECT_NEAR(leftRim.g, 128, 12);
    EXPECT_NEAR(leftRim.b, 128, 12);
}
