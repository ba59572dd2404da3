#pragma once
// Typed uniform setters for the current program. Each makes exactly one GL
// call at the given location; OpenGL ignores location -1, so a uniform the
// program lacks changes nothing.
#include <GL/glew.h>

#include <glm/vec3.hpp>

#include "foundation/Color.h"

// A null value pointer sets nothing.
void SetUniformFloat(GLint location, const double* value);
// Each component divided by 255.
void SetUniformColor(GLint location, const Color* color);
// One vec4 from four floats.
void SetUniformFloat4(GLint location, const float* values);
// `count` vec4s from count x 4 floats.
void SetUniform4fv(GLint location, GLsizei count, const float* values);
void SetUniformVec3(GLint location, const glm::dvec3& value);
void SetUniformFloat3(GLint location, const glm::vec3& value);
// Sixteen floats, column-major.
void SetUniformMatrix4(GLint location, const float* values);
