#pragma once
// Uniform setting shared by the ray caster's passes: locations looked up by
// name once per program, matrices handed over in single precision.
#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include <string>
#include <unordered_map>

namespace passuniforms {

// A program's uniform locations, each asked of the driver the first time
// its name comes up.
class Locations {
public:
    explicit Locations(GLuint program) : program_(program) {}

    GLuint Program() const { return program_; }
    GLint operator()(const std::string& name) {
        auto found = cache_.find(name);
        if (found == cache_.end()) found = cache_.emplace(name, glGetUniformLocation(program_, name.c_str())).first;
        return found->second;
    }

private:
    GLuint program_;
    std::unordered_map<std::string, GLint> cache_;
};

// An element of an array uniform: name[index].
inline std::string Element(const char* name, int index) { return std::string(name) + "[" + std::to_string(index) + "]"; }

inline void SetMatrix(GLint location, const glm::mat4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m));
}

// Column-major, not transposed, as floats.
inline void SetMatrix(GLint location, const glm::dmat4& m) { SetMatrix(location, glm::mat4(m)); }

inline void SetVec3(GLint location, const glm::vec3& v) { glUniform3f(location, v.x, v.y, v.z); }

// The sampler to its unit and the texture to that unit.
inline void SetSampler(GLint location, int unit, GLuint texture) {
    glUniform1i(location, unit);
    glBindTextureUnit(GLuint(unit), texture);
}

}  // namespace passuniforms
