#include "gui/controls/DrawOrigin.h"

#include <GL/glew.h>

namespace {

thread_local DrawOffset origin;

}  // namespace

DrawOffset DrawOrigin() { return origin; }

DrawOriginShift::DrawOriginShift(int dx, int dy) : saved_(origin) {
    origin.x += dx;
    origin.y += dy;
}

DrawOriginShift::~DrawOriginShift() { origin = saved_; }

OwnDrawingFrame::OwnDrawingFrame(int dx, int dy) : saved_(origin) {
    // The guard has pushed the model-view matrix; it is the current one.
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    if (mode != GL_MODELVIEW) glMatrixMode(GL_MODELVIEW);
    glTranslatef(float(origin.x + dx), float(origin.y + dy), 0.0f);
    if (mode != GL_MODELVIEW) glMatrixMode(GLenum(mode));
    origin = DrawOffset{};
}

OwnDrawingFrame::~OwnDrawingFrame() { origin = saved_; }
