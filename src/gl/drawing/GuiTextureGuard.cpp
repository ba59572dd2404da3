/*
 * Tracks nested texture use in one unsynchronised counter, so each Acquire needs its own Release
 * on the render thread.
 */
#include "gl/drawing/GuiTextureGuard.h"

#include <GL/glew.h>

#include <cassert>

#include "platform/window/GLWindow.h"

namespace {

std::int32_t GuiTextureDepth = 0;

}  // namespace

void GuiTextureGuard::Acquire() {
    assert(platform::GLWindow::IsContextCurrent());
    if (GuiTextureDepth == 0) glEnable(GL_TEXTURE_2D);
    ++GuiTextureDepth;
}

void GuiTextureGuard::Release() {
    assert(platform::GLWindow::IsContextCurrent());
    assert(GuiTextureDepth > 0);
    --GuiTextureDepth;
    // Tested after the decrement: releasing one of two open uses leaves 1, and texturing stays on.
    if (GuiTextureDepth == 0) glDisable(GL_TEXTURE_2D);
}

std::int32_t GuiTextureGuard::Depth() { return GuiTextureDepth; }
