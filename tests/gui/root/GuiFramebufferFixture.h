#pragma once
// The GUI drawn by the root into its multisampled framebuffer and
// composited over a window cleared to the scene colour, read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "gui/framebuffer/Framebuffer.h"
#include "gui/support/RecordingDocument.h"
#include "support/GuiFixture.h"

namespace guitest {

using testsupport::Rgba;

inline ::testing::AssertionResult IsColour(const Rgba& actual, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (actual.r == r && actual.g == g && actual.b == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << int(r) << ", " << int(g) << ", " << int(b) << ")";
}

inline constexpr std::uint8_t kClear[3] = {0, 0, 200};

class GuiFramebuffer : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        HeadControl::ReleaseGuiFramebuffer();
        pushCount_ = GL::MatrixPushCount;
        doc = std::make_shared<guitest::RecordingDocument>();
        SetLockedDocument(doc);
    }

    void TearDown() override {
        EXPECT_EQ(GL::MatrixPushCount, pushCount_) << "every push popped";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        HeadControl::SetOpenMenuSource(nullptr);
        HeadControl::ReleaseGuiFramebuffer();
        GL::GridColumns = 1;
        GL::SelectViewportCell(GL::PackCell(0, 0));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        doc.reset();
        GuiFixture::TearDown();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
    }

    // A filled control at its place in GUI units.
    std::shared_ptr<Control> AddBox(const char* name, Color colour, int top, int left, int width, int height,
                                    const std::shared_ptr<Control>& parent = nullptr) {
        auto box = std::make_shared<Control>(name, top, left, width, height);
        box->drawBackground = true;
        box->backgroundColor = colour;
        (parent ? parent : std::shared_ptr<Control>(doc))->AddChild(box);
        return box;
    }

    // One eye's GUI as the document's frame draws it: into the GUI
    // framebuffer over the current cell, then composited over the window.
    void DrawGuiOverCell() {
        doc->CreateGuiFramebuffer();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        doc->Update();
        doc->Draw();
        doc->DrawGuiFramebuffer();
    }

    // The window cleared to the scene colour and the GUI composited over it.
    void DrawFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        DrawGuiOverCell();
        glFinish();
        glReadBuffer(GL_BACK);
    }

    // The pixel at GUI units (x, y) at the current scale, y down.
    static Rgba GuiPixel(double x, double y) {
        return WindowPixel(int(x * GL::GetCellScaleX()), int(y * GL::GetCellScaleY()));
    }

    std::shared_ptr<guitest::RecordingDocument> doc;

private:
    std::int32_t pushCount_ = 0;
};

}  // namespace guitest
