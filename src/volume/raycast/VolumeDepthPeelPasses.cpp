// The passes of the ray caster over its images.
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <mutex>
#include <utility>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "volume/raycast/PassUniforms.h"
#include "volume/raycast/RayCastProgramTexts.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Built on first use and kept to the end; main thread only.
std::shared_ptr<glShader> peelProgram;
std::shared_ptr<glShader> boundsProgram;
// Never destroyed: a set released at exit would post tasks to a queue
// that is gone.
VolumeDepthPeel::Scene& TheScene() {
    static auto* scene = new VolumeDepthPeel::Scene();
    return *scene;
}

using passuniforms::SetMatrix;

// A scene the fragment lists could not take (a draw of its own program, or
// too many fragments) stays so for a while: peeling it layer by layer at
// once saves capturing it in vain every frame.
constexpr int PeelOnlyFramesAfterFailure = 30;

// GL_PROJECTION_MATRIX or GL_MODELVIEW_MATRIX as it stands.
glm::dmat4 CurrentMatrix(GLenum which) {
    glm::dmat4 m(1.0);
    glGetDoublev(which, glm::value_ptr(m));
    return m;
}

// Whether the whole texture cube, taken to clip space by `toClip`, lies
// between the near and far planes (with a little room for rounding). Then
// neither plane cuts a box, and the boxes' outer faces alone give the same
// nearest and farthest depths as every face: only a cut can expose a face
// the boxes share.
bool BetweenNearAndFar(const glm::dmat4& toClip) {
    constexpr double Room = 1.0e-4;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 c = toClip * glm::dvec4(corner & 1, (corner >> 1) & 1, corner >> 2, 1.0);
        if (!(c.w > 0.0) || !(std::abs(c.z) < c.w * (1.0 - Room))) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<glShader> VolumeDepthPeel::PeelProgram() { return peelProgram; }

void VolumeDepthPeel::SetScene(Scene next) { TheScene() = std::move(next); }

const VolumeDepthPeel::Scene& VolumeDepthPeel::GetScene() { return TheScene(); }

void VolumeDepthPeel::Render(GLuint target, std::int32_t width, std::int32_t height,
                             const std::shared_ptr<Camera>& camera, const glm::dmat4& sceneMatrix,
                             const MeshCallback& meshes) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!Init(width, height)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    ClearLayers();
    if (GL::DefaultFramebuffer != 0) {
        // The picture drawn so far (a headset eye's multisampled target) is
        // resolved once, into the first layer; the others copy that layer,
        // which is cheaper than resolving the samples again for each.
        GLuint source = GL::DefaultFramebuffer;
        for (const PeelLayer& layer : layers) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, layer.framebuffer);
            if (source == layers[0].framebuffer) glReadBuffer(GL_COLOR_ATTACHMENT0);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
            source = layers[0].framebuffer;
        }
    }
    DepthPass(width, height, camera, sceneMatrix, meshes);
    AlignmentPass(width, height, camera, sceneMatrix);
    RayCastPass(width, height, camera, sceneMatrix);
    LightingPass(width, height, camera, sceneMatrix);
    glNamedFramebufferReadBuffer(outputFramebuffer, GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, outputFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, GL::DefaultFramebuffer);
}

void VolumeDepthPeel::DepthPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>&,
                                const glm::dmat4& sceneMatrix, const MeshCallback& meshes) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    lastPassThroughLists = false;
    if (!meshes) return;
    if (peelOnlyFrames > 0) {
        --peelOnlyFrames;
    } else if (!fragmentList.Capture(layers[0].framebuffer, width, height, sceneMatrix, meshes)) {
        peelOnlyFrames = PeelOnlyFramesAfterFailure;
    } else {
        for (int i = 0; i < LayerCount; ++i) {
            const PeelLayer& layer = layers[std::size_t(i)];
            glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
            glDrawBuffers(GLsizei(layer.drawBuffers.size()), layer.drawBuffers.data());
            fragmentList.Resolve(i == 0 ? 0 : layers[std::size_t(i - 1)].depth, width, height);
        }
        lastPassThroughLists = true;
        return;
    }
    PeelPass(width, height, sceneMatrix, meshes);
}

void VolumeDepthPeel::PeelPass(std::int32_t width, std::int32_t height, const glm::dmat4& sceneMatrix,
                               const MeshCallback& meshes) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!peelProgram) peelProgram = std::make_shared<glShader>(PeelVertexSource, nullptr, PeelFragmentSource);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    const GLuint program = peelProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Displacement"), PeelDisplacementUnit);
    SetMatrix(glGetUniformLocation(program, "PostClipMatrix"), sceneMatrix);
    glUniform1i(glGetUniformLocation(program, "LastDepth"), 0);
    const GLint firstPass = glGetUniformLocation(program, "FirstPass");
    for (int i = 0; i < LayerCount; ++i) {
        const PeelLayer& layer = layers[std::size_t(i)];
        glUniform1i(firstPass, i == 0 ? 1 : 0);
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

void VolumeDepthPeel::AlignmentPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>&,
                                    const glm::dmat4& sceneMatrix) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const std::shared_ptr<VolumeTexture> set = TheScene().set;
    if (!set) return;
    if (!boundsProgram)
        boundsProgram = std::make_shared<glShader>(BoundsVertexSource, nullptr, BoundsFragmentSource);
    const GLuint program = boundsProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const glm::dmat4 setModel = set->GetModelMatrix();
    const VolumeTexture::VolumeList volumes = set->GetVolumes();
    const glm::dmat4 sceneToClip = CurrentMatrix(GL_PROJECTION_MATRIX) * CurrentMatrix(GL_MODELVIEW_MATRIX) * sceneMatrix;
    SetMatrix(glGetUniformLocation(program, "PostClipMatrix"), sceneMatrix);
    for (const auto& [framebuffer, depthFunction] :
         {std::pair{nearFramebuffer, GLenum(GL_LESS)}, {farFramebuffer, GLenum(GL_GREATER)}}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glDepthFunc(depthFunction);
        GL::SetViewport(0, 0, width, height);
        for (const BasicVolumeTexture::Pointer& volume : volumes) {
            MinMaxOctree& octree = volume->GetOctree();
            if (volume->hidden || octree.GetDisplayList() == 0) continue;
            // Inverted in single precision, as the ray-cast pass inverts it.
            const glm::mat4 inverse = glm::inverse(glm::mat4(volume->GetTextureMatrix() * setModel));
            SetMatrix(glGetUniformLocation(program, "InvTextureAlignment"), inverse);
            std::lock_guard guard(octree.Lock());
            const bool outerFacesSuffice =
                octree.GetOuterFaceList() != 0 && BetweenNearAndFar(sceneToClip * glm::dmat4(inverse));
            glCallList(outerFacesSuffice ? octree.GetOuterFaceList() : octree.GetDisplayList());
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    CurrentProgramId = 0;
    glUseProgram(0);
}
