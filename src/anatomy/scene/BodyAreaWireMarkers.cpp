// The mask marker's wire shapes: three circles for a sphere, three squares
// and the faces for a cube.
#include <GL/glew.h>

#include <cmath>

#include "anatomy/scene/BodyArea.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/Shader.h"
#include "gl/window/GLState.h"

namespace {

// The colour as vertex colour and as the current program's "SolidColor":
// the catalogue program in use, or else the program made outside it.
void SetWireColour(const Color& colour) {
    const GLubyte bytes[4] = {colour.r, colour.g, colour.b, colour.a};
    glColor4ubv(bytes);
    if (Shader::Current) {
        Shader::Current->SetSolidColor(&colour);
    } else if (CurrentProgramId != 0) {
        glUniform4f(glGetUniformLocation(CurrentProgramId, "SolidColor"), colour.r / 255.0f, colour.g / 255.0f,
                    colour.b / 255.0f, colour.a / 255.0f);
    }
}

}  // namespace

void BodyArea::DrawWireSphere(const glm::dvec3& c, double r, const Color& colour) {
    SetWireColour(colour);
    GL::AttribGuard line(GL_LINE_BIT);
    glLineWidth(1.414f);
    for (int plane = 0; plane < 3; ++plane) {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 360; ++i) {
            const double angle = i * 0.017453292;
            const double cosine = r * std::cos(angle);
            const double sine = r * std::sin(angle);
            if (plane == 0) glVertex3d(c.x, c.y + cosine, c.z + sine);
            if (plane == 1) glVertex3d(c.x + cosine, c.y, c.z + sine);
            if (plane == 2) glVertex3d(c.x + cosine, c.y + sine, c.z);
        }
        glEnd();
    }
}

void BodyArea::DrawWireCube(const glm::dvec3& c, double h, const Color& colour) {
    SetWireColour(colour);
    GL::AttribGuard line(GL_LINE_BIT);
    glLineWidth(1.414f);
    // Squares through the centre in the planes z = cz, y = cy and x = cx.
    const double square[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int plane = 0; plane < 3; ++plane) {
        glBegin(GL_LINE_LOOP);
        for (const auto& corner : square) {
            if (plane == 0) glVertex3d(c.x + corner[0], c.y + corner[1], c.z);
            if (plane == 1) glVertex3d(c.x + corner[0], c.y, c.z + corner[1]);
            if (plane == 2) glVertex3d(c.x, c.y + corner[0], c.z + corner[1]);
        }
        glEnd();
    }
    // The six faces, four corners each, as one loop.
    const double faces[6][4][3] = {
        {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
        {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}},
        {{-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}}, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}};
    glBegin(GL_LINE_LOOP);
    for (const auto& face : faces)
        for (const auto& corner : face) glVertex3d(c.x + corner[0], c.y + corner[1], c.z + corner[2]);
    glEnd();
}
