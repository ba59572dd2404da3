// Drawing the strokes with the solid-colour program the body area binds.
#include <GL/glew.h>

#include <array>
#include <cmath>
#include <mutex>

#include <glm/trigonometric.hpp>

#include "anatomy/drawing/DrawMode.h"
#include "gl/meshes/MeshArrays.h"

namespace {

std::array<float, 4> ToFloat4(const glm::dvec4& color) {
    return {float(color.r), float(color.g), float(color.b), float(color.a)};
}

void UseColor(const glm::dvec4& color, bool uniformToo) {
    glColor4d(color.r, color.g, color.b, color.a);
    if (uniformToo) GL::SetSolidColorUniform(ToFloat4(color));
}

// The eraser outline: 36 vertices, one every 10 degrees.
void DrawEraserCircle(double radius) {
    // The vertices stop at 350 degrees because the line loop joins the last one back to the first.
    glBegin(GL_LINE_LOOP);
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const double a = glm::radians(double(degrees));
        glVertex2d(std::cos(a) * radius, std::sin(a) * radius);
    }
    glEnd();
}

}  // namespace

// With no strokes this returns before the eraser is reached, so the outline is drawn only together
// with a drawing.
void DrawMode::Render(bool showEraser, const glm::dvec3& eraserPosition) const {
    std::lock_guard<HandOffRecursiveMutex> lock(lock_);
    if (strokes_.empty()) return;
    glPushAttrib(GL_LINE_BIT);
    glPushMatrix();

    // Uploading white first makes lastColor agree with the uniform, so a first stroke that is also
    // white needs no second upload.
    const glm::dvec4 white(1.0);
    UseColor(white, true);
    glm::dvec4 lastColor = white;
    for (const Stroke& stroke : strokes_) {
        if (!stroke.empty()) {
            // The first point sets width and colour for the whole strip, and both are set here
            // because GL rejects such changes between glBegin and glEnd.
            glLineWidth(stroke.front().size);
            const glm::dvec4& color = stroke.front().color;
            UseColor(color, color != lastColor);
            lastColor = color;
        }
        glBegin(GL_LINE_STRIP);
        for (const Point& point : stroke) glVertex3f(point.position.x, point.position.y, point.position.z);
        glEnd();
    }

    if (showEraser) {
        UseColor(glm::dvec4(0.0, 0.0, 0.0, 1.0), true);
        // The shift comes after the strokes, so it moves the circle alone, and glPopMatrix takes
        // it back.
        glTranslated(eraserPosition.x, eraserPosition.y, eraserPosition.z);
        glLineWidth(1.0f);
        DrawEraserCircle(eraserRadius_);
    }

    glPopMatrix();
    glPopAttrib();
}
