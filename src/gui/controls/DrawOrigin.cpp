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
    // The GUI draws with the model-view matrix current, as Control::Draw
    // always moved it.
    glTranslatef(float(origin.x + dx), float(origin.y + dy), 0.0f);
    origin = DrawOffset{};
}

OwnDrawingFrame::~OwnDrawingFrame() { origin = saved_; }
