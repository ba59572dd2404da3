/*
 * Sends one quad per call through OpenGL's immediate mode, both functions walking the corners in
 * the same order.
 */
#include "gl/drawing/IntQuads.h"

#include <GL/glew.h>

namespace GL {

void DrawQuadInt(int x0, int x1, int y0, int y1) {
    glBegin(GL_QUADS);
    glVertex2i(x0, y1);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glEnd();
}

void DrawTexturedQuadInt(int s0, int s1, int t0, int t1, int x0, int x1, int y0, int y1) {
    glBegin(GL_QUADS);
    // glVertex2i picks up the texture coordinate current at that moment, so each is set before its
    // corner.
    glTexCoord2i(s0, t0);
    glVertex2i(x0, y1);
    glTexCoord2i(s0, t1);
    glVertex2i(x0, y0);
    glTexCoord2i(s1, t1);
    glVertex2i(x1, y0);
    glTexCoord2i(s1, t0);
    glVertex2i(x1, y1);
    glEnd();
}

}  // namespace GL
