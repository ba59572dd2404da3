#pragma once
// Typed uniform setters for the current program. Each makes exactly one GL
// call at the given location; OpenGL ignores location -1, so a uniform the
// program lacks changes nothing.
#include <GL/glew.h>

#include <glm/vec3.hpp>

#include "foundation/text/Color.h"

class TextureHandle;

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
// Points the sampler at `location` to texture unit `unit` and binds the
// texture there (2D for a depth of 1, else 3D); texture unit 0 is active
// again afterwards. Location -1 or a handle without a texture (null, or
// the "Null" handle of a missing name) binds nothing.
void SetUniformTexture(GLint location, const TextureHandle* texture, int unit);
