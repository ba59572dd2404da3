#include "gl/shaders/VectorUniforms.h"

#include <GL/glew.h>

#include "gl/shaders/Shader.h"
#include "gl/window/ThreadContract.h"

void SetShaderUniformVec4(const String& name, const glm::dvec4& v) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!Shader::Current) return;
    // A local array rather than one buffer shared by all calls, so calls on
    // two threads cannot mix their values.
    const GLfloat values[4] = {GLfloat(v.x), GLfloat(v.y), GLfloat(v.z), GLfloat(v.w)};
    glUniform4fv(Shader::Current->GetUniformLocation(name.c_str()), 1, values);
}
