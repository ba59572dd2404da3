#pragma once
// The GUI frame the benchmarks of this program time: the window at a size,
// and the document's part of the main loop's frame. Needs a window's
// context (NeedBenchWindow).
#include <GL/glew.h>

#include "app/document/GLDocument.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"

namespace guiframe {

inline constexpr int kWindowWidth = 1920;
inline constexpr int kWindowHeight = 1080;
// The framebuffer, the program and the driver's state variants are made
// in the first frames.
inline constexpr int kWarmUpFrames = 5;

inline int HeightFor(int width) { return width == 1280 ? 720 : 1080; }

inline void UseSize(int width, int height) {
    NeedBenchWindow("Velkora GUI frame benchmark", kWindowWidth, kWindowHeight);
    GL::GuiScalePercent = 100;
    GL::ResizeWindow(width, height);
    GL::SelectViewportCell(GL::PackCell(0, 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glScissor(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
}

inline void EmptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
}

// The document's part of the main loop's frame.
inline void GuiFrame(GLDocument& document) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    document.Update();
    glDisable(GL_SCISSOR_TEST);
    GL::ApplyCellViewport();
    document.Draw();
    glEnable(GL_SCISSOR_TEST);
    glFinish();
}

}  // namespace guiframe
