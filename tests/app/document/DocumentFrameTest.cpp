// The document's GUI over the scene, as the frame draws it: the document
// paints no background of its own, so the scene shows wherever no form
// lies, and a document with nothing shown leaves its GUI framebuffer clear,
// which the frame then neither clears nor composites again. Read back from
// the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>

#include "app/document/GLDocument.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/framebuffer/Framebuffer.h"
#include "support/GuiFixture.h"

namespace {

using testsupport::Rgba;

constexpr std::uint8_t kScene[3] = {40, 120, 60};
constexpr std::uint8_t kBox[3] = {200, 30, 30};

::testing::AssertionResult IsColour(const Rgba& actual, const std::uint8_t (&expected)[3]) {
    if (actual.r == expected[0] && actual.g == expected[1] && actual.b == expected[2])
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << int(expected[0]) << ", " << int(expected[1]) << ", "
                                         << int(expected[2]) << ")";
}

class DocumentFrame : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        HeadControl::ReleaseGuiFramebuffer();
        document = std::make_shared<GLDocument>();
        SetLockedDocument(document);
    }

    void TearDown() override {
        HeadControl::ReleaseGuiFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        SetLockedDocument(nullptr);
        document.reset();
        GuiFixture::TearDown();
    }

    // What the main loop's frame does around the document: the window
    // cleared to the scene colour, the document updated and drawn.
    void DrawFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(kScene[0] / 255.0f, kScene[1] / 255.0f, kScene[2] / 255.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        document->Update();
        GL::ApplyCellViewport();
        document->Draw();
        glFinish();
        glReadBuffer(GL_BACK);
    }

    std::shared_ptr<GLDocument> document;
};

}  // namespace

TEST_F(DocumentFrame, SceneShowsWhereNoFormLiesAndFormsDrawOverIt) {
    auto box = std::make_shared<Control>("Box", 100, 100, 80, 50);
    box->drawBackground = true;
    box->backgroundColor = Color(kBox[0], kBox[1], kBox[2]);
    document->AddChild(box);
    DrawFrame();
    SaveWindowPng("document-frame-over-scene.png");
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), kScene)) << "beside the form";
    EXPECT_TRUE(IsColour(WindowPixel(GL::WindowWidth - 10, GL::WindowHeight - 10), kScene)) << "far corner";
    EXPECT_TRUE(IsColour(WindowPixel(140, 125), kBox)) << "inside the form";
}

TEST_F(DocumentFrame, DocumentWithNothingShownIsNeitherClearedNorCompositedAgain) {
    auto hiddenBox = std::make_shared<Control>("Box", 100, 100, 80, 50);
    hiddenBox->drawBackground = true;
    hiddenBox->hidden = true;
    document->AddChild(hiddenBox);
    DrawFrame();
    // Red written into the GUI framebuffer behind the document's back shows
    // only if the next frame composites it, and stays only if it does not
    // clear it first.
    const auto framebuffer = HeadControl::GetGuiFramebuffer();
    ASSERT_TRUE(framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->framebuffer);
    const std::array<GLfloat, 4> red = {1, 0, 0, 1};
    glClearBufferfv(GL_COLOR, 0, red.data());
    DrawFrame();
    SaveWindowPng("document-frame-empty.png");
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), kScene)) << "the composite was skipped";
    EXPECT_TRUE(IsColour(WindowPixel(140, 125), kScene));
}
