/*
 * Converts values to the float form GL expects and sets them on the program in use, which must
 * therefore be made current first. SetUniformTexture() also binds the texture its sampler will
 * read.
 */
#include "gl/shaders/ShaderUniforms.h"

#include "gl/textures/TextureHandle.h"

void SetUniformFloat(GLint location, const double* value) {
    if (value) glUniform1f(location, GLfloat(*value));
}

void SetUniformColor(GLint location, const Color* color) {
    if (!color) return;
    // A component of 255 becomes 1.0 and one of 51 becomes 0.2.
    glUniform4f(location, color->r / 255.0f, color->g / 255.0f, color->b / 255.0f, color->a / 255.0f);
}

void SetUniformFloat4(GLint location, const float* values) {
    if (values) glUniform4fv(location, 1, values);
}

void SetUniform4fv(GLint location, GLsizei count, const float* values) {
    if (values) glUniform4fv(location, count, values);
}

void SetUniformVec3(GLint location, const glm::dvec3& value) {
    const GLfloat values[3] = {GLfloat(value.x), GLfloat(value.y), GLfloat(value.z)};
    glUniform3fv(location, 1, values);
}

void SetUniformFloat3(GLint location, const glm::vec3& value) {
    const GLfloat values[3] = {value.x, value.y, value.z};
    glUniform3fv(location, 1, values);
}

void SetUniformMatrix4(GLint location, const float* values) {
    if (values) glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

void SetUniformTexture(GLint location, const TextureHandle* texture, int unit) {
    // Without the location test, a texture would be bound to a unit that no sampler of this
    // program was pointed at.
    if (location < 0 || !texture || texture->GetId() == 0) return;
    // The sampler takes the plain index, while glActiveTexture() takes the enum: unit 2 means 2
    // here and GL_TEXTURE2 below.
    glUniform1i(location, unit);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(texture->GetDepth() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D, texture->GetId());
    glActiveTexture(GL_TEXTURE0);
}
