#include "gl/drawing/StencilClip.h"

#include <GL/glew.h>

#include "gl/window/GLState.h"

namespace GL {

void BeginStencilClip(bool& active, int width, int height) {
    if (!active) {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ++MatrixPushCount;

        glEnable(GL_STENCIL_TEST);
        // The write mask goes first: the clear obeys it, and a mask of 0 left
        // by an enclosing clip would keep the old marks.
        glStencilMask(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        // Every fragment fails the test, and a failing fragment writes the
        // reference: the rectangle marks the stencil without drawing.
        glStencilFunc(GL_NEVER, 1, 0xFF);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);

        glBegin(GL_TRIANGLE_FAN);
        glVertex2i(0, 0);
        glVertex2i(0, height);
        glVertex2i(width, height);
        glVertex2i(width, 0);
        glEnd();

        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        glStencilMask(0);
    }
    active = true;
}

void StencilClipGuard::End() {
    if (!active_) return;
    PopAttrib();
    --MatrixPushCount;
    active_ = false;
}

}  // namespace GL
