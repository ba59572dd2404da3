/*
 * Brackets mesh drawing with the array state it needs and sets its solid colour. BeginMeshArrays
 * first deletes the GL names queued for this thread, and each call needs a matching EndMeshArrays
 * to pop the client state it pushed.
 */
#include "gl/MeshArrays.h"

#include <GL/glew.h>

#include "gl/CurrentProgram.h"
#include "gl/MeshGLNames.h"

namespace GL {

constexpr GLuint RestartIndex = 0xFFFFFFFFu;

void BeginMeshArrays() {
    DeletePendingMeshGLNames();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(RestartIndex);
}

void EndMeshArrays() {
    // The client attribute stack does not save this switch, so it is turned off separately.
    glDisable(GL_PRIMITIVE_RESTART);
    glPopClientAttrib();
}

void SetMeshSolidColor(const Color& color) {
    // The catalogue shader, once there is one current, takes precedence
    // over the raw program.
    if (CurrentProgramId != 0) {
        // A program without this uniform gives location -1, which glUniform4f silently ignores.
        const GLint location = glGetUniformLocation(CurrentProgramId, "SolidColor");
        glUniform4f(location, color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    }
    glColor4ub(color.r, color.g, color.b, color.a);
}

}  // namespace GL
