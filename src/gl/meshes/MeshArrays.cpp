#include "gl/meshes/MeshArrays.h"

#include <GL/glew.h>

#include <array>

#include "gl/shaders/CurrentProgram.h"
#include "gl/window/GLState.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderUniforms.h"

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

void SetSolidColorUniform(const std::array<float, 4>& rgba) {
    // Per-object uniforms go to the catalogue program in use or, without
    // one, to the raw program the drawing code made current.
    if (Shader::Current) {
        SetUniformFloat4(Shader::Current->GetUniformLocation("SolidColor"), rgba.data());
    } else if (CurrentProgramId != 0) {
        glUniform4f(glGetUniformLocation(CurrentProgramId, "SolidColor"), rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

void SetMeshSolidColor(const Color& color) {
    SetSolidColorUniform(color.ToFloat4());
    glColor4ub(color.r, color.g, color.b, color.a);
}

}  // namespace GL
