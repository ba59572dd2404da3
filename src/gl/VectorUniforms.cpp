#include "gl/VectorUniforms.h"

#include <GL/glew.h>

void SetShaderUniformVec4(const String& name, const glm::dvec4& v) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program == 0) return;
    const GLint location = glGetUniformLocation(GLuint(program), name.c_str());
    // A local array rather than one buffer shared by all calls, so calls on
    // two threads cannot mix their values.
    const GLfloat values[4] = {GLfloat(v.x), GLfloat(v.y), GLfloat(v.z), GLfloat(v.w)};
    glUniform4fv(location, 1, values);
}
