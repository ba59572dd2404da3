// The passes of the ray caster over its images.
#include <glm/gtc/type_ptr.hpp>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Viewport.h"
#include "volume/raycast/RayCastProgramTexts.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace {

// Built on first use and kept to the end; main thread only.
std::shared_ptr<glShader> peelProgram;

void SetMatrix(GLuint program, const char* name, const glm::dmat4& m) {
    const glm::mat4 single(m);
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, glm::value_ptr(single));
}

}  // namespace

std::shared_ptr<glShader> VolumeDepthPeel::PeelProgram() { return peelProgram; }

void VolumeDepthPeel::DepthPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>&,
                                const glm::dmat4& sceneMatrix, const MeshCallback& meshes) {
    if (!peelProgram) peelProgram = std::make_shared<glShader>(PeelVertexSource, nullptr, PeelFragmentSource);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    const GLuint program = peelProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Displacement"), PeelDisplacementUnit);
    for (int i = 0; i < LayerCount; ++i) {
        const PeelLayer& layer = layers[std::size_t(i)];
        glUniform1i(glGetUniformLocation(program, "FirstPass"), i == 0 ? 1 : 0);
        SetMatrix(program, "PostClipMatrix", sceneMatrix);
        glUniform1i(glGetUniformLocation(program, "LastDepth"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, i == 0 ? 0 : layers[std::size_t(i - 1)].depth);
        glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
        glDrawBuffers(GLsizei(layer.drawBuffers.size()), layer.drawBuffers.data());
        GL::SetViewport(0, 0, width, height);
        if (meshes) meshes(sceneMatrix);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    CurrentProgramId = 0;
    glUseProgram(0);
}
