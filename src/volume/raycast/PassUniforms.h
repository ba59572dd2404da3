#pragma once
// Uniform setting shared by the ray caster's passes: locations looked up by
// name on the program in use, matrices handed over in single precision.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <string>

namespace passuniforms {

inline GLint At(GLuint program, const std::string& name) { return glGetUniformLocation(program, name.c_str()); }

// An element of an array uniform: name[index].
inline std::string Element(const char* name, int index) { return std::string(name) + "[" + std::to_string(index) + "]"; }

inline void SetMatrix(GLuint program, const std::string& name, const glm::mat4& m) {
    glUniformMatrix4fv(At(program, name), 1, GL_FALSE, glm::value_ptr(m));
}

// Column-major, not transposed, as floats.
inline void SetMatrix(GLuint program, const std::string& name, const glm::dmat4& m) {
    SetMatrix(program, name, glm::mat4(m));
}

// The sampler to its unit and the texture to that unit.
inline void SetSampler(GLuint program, const std::string& name, int unit, GLuint texture) {
    glUniform1i(At(program, name), unit);
    glBindTextureUnit(GLuint(unit), texture);
}

}  // namespace passuniforms
