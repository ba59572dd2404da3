/*
 * Draws the quad in immediate mode, so it needs a current compatibility context and the texture
 * already bound.
 */
#include "gl/view/PixelQuad.h"

#include <GL/glew.h>

namespace GL {

void DrawPixelQuad(int w, int h) {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(w, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(w, h);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, h);
    glEnd();
}

}  // namespace GL
