/*
 * Saves the OpenGL state, sets up a flat, unlit, blended draw, puts one framebuffer texture on a
 * quad, and lets the guards restore the state on return.
 */
#include "anatomy/scene/BodyAreaComposite.h"

#include <GL/glew.h>

#include "gl/shaders/Shader.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/controls/GuiColors.h"

Color GuiTintColour() { return ColorWhite; }

Color WithAlpha(Color colour, std::uint8_t alpha) {
    colour.a = alpha;
    return colour;
}

void CompositeOverWindow(const FrameBufferObject& picture, int buffer, double vLow, double vHigh) {
    GL::MatrixGuard matrix;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::ClientAttribGuard clientAttributes(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    GL::SetWindowProjection2D();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75, where the colour factors would give only 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    picture.BindColorTexture(buffer);
    const Color tint = WithAlpha(GuiTintColour(), 255);
    glColor4ub(tint.r, tint.g, tint.b, tint.a);
    Shader::Unuse();
    glUseProgram(0);
    GL::DrawTexturedQuadInCell(0.0, 1.0, vLow, vHigh);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
