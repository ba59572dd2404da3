#pragma once
// Quads across a side x side peel window (see PeelWindow.h), drawn as the
// scene's mesh drawing draws: per-object uniforms on the current raw
// program, then the geometry.
#include <GL/glew.h>

#include <glm/vec3.hpp>

#include "gl/shaders/CurrentProgram.h"

namespace peelquads {

constexpr int Side = 64;

struct Quad {
    float z;
    glm::vec3 colour;
    glm::vec3 normal;
    bool showRight = true;
    // z grows by this much per unit of x: depths off the 24-bit grid, and
    // quads that cross each other.
    float tilt = 0.0f;
    float opacity = 0.75f;
};

inline void DrawQuad(const Quad& quad) {
    const GLuint program = CurrentProgramId;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "Alignment"), 1, GL_FALSE, identity);
    glUniform4f(glGetUniformLocation(program, "SolidColor"), quad.colour.r, quad.colour.g, quad.colour.b, 1.0f);
    glUniform1f(glGetUniformLocation(program, "Opacity"), quad.opacity);
    glUniform1i(glGetUniformLocation(program, "Highlight"), 0);
    glUniform1i(glGetUniformLocation(program, "ShowLeftSide"), 1);
    glUniform1i(glGetUniformLocation(program, "ShowRightSide"), quad.showRight ? 1 : 0);
    // The midline runs down the middle of the view: x - 32.
    glUniform4f(glGetUniformLocation(program, "MidlinePlane"), 1.0f, 0.0f, 0.0f, -Side / 2.0f);
    glUniform1i(glGetUniformLocation(program, "ShouldDisplace"), 0);
    glBegin(GL_QUADS);
    glNormal3f(quad.normal.x, quad.normal.y, quad.normal.z);
    const float rightZ = quad.z + quad.tilt * Side;
    glVertex3f(0, 0, quad.z);
    glVertex3f(Side, 0, rightZ);
    glVertex3f(Side, Side, rightZ);
    glVertex3f(0, Side, quad.z);
    glEnd();
}

}  // namespace peelquads
