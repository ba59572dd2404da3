#include "gl/meshes/MeshArrays.h"

#include <GL/glew.h>

#include <array>

#include "gl/shaders/CurrentProgram.h"
#include "gl/window/GLState.h"
#include "gl/shaders/Shader.h"

namespace GL {

void BeginMeshArrays() {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(MeshRestartIndex);
}

void EndMeshArrays() {
    glDisable(GL_PRIMITIVE_RESTART);
    PopClientAttrib();
}

void SetMeshSolidColor(const Color& color) {
    // Per-object uniforms go to the catalogue program in use or, without
    // one, to the raw program the drawing code made current.
    if (Shader::Current) {
        Shader::Current->SetSolidColor(&color);
    } else if (CurrentProgramId != 0) {
        const GLint location = glGetUniformLocation(CurrentProgramId, "SolidColor");
        const std::array<float, 4> rgba = color.ToFloat4();
        glUniform4f(location, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    glColor4ub(color.r, color.g, color.b, color.a);
}

}  // namespace GL
