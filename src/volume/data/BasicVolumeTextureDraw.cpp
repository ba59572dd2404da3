// Slice drawing: a plane through the volume textured by the volume program
// (or fixed-function 3D texturing without one), and the volume's own
// element group.
#include <GL/glew.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cmath>

#include "foundation/logging/Log.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderUniforms.h"
#include "gl/textures/TextureHandle.h"
#include "gl/view/MaskSettings.h"
#include "gl/window/GLState.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

// Indices into BasicVolumeTexture::UniformNames.
enum class Uniform : std::size_t {
    Transfer = 0,
    Threshold = 1,
    ThresholdHigh = 2,
    Volume = 3,
    Mask = 4,
    Opacity = 5,
    TextureColor = 7,
    LeftOpacity = 9,
    RightOpacity = 10,
    MaskEdgeSize = 11,
    MaskBackgroundOpacity = 12,
    MaskEdgeColor = 13,
};

// The program drawing objects (entry 1) shows them fully opaque.
constexpr std::int32_t ObjectsProgram = 1;
// Half the side of the slice quad: larger than any volume.
constexpr double PlaneHalfSize = 65536.0;

// Volume samplers are 3D whatever the depth: a volume of one slice is still
// sampled in three coordinates.
void SetVolumeSampler(GLint location, GLuint texture, int unit) {
    if (location < 0 || texture == 0) return;
    glUniform1i(location, unit);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_3D, texture);
    glActiveTexture(GL_TEXTURE0);
}

void UnbindTexture(int unit, GLenum target) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(target, 0);
    glActiveTexture(GL_TEXTURE0);
}

// A unit vector perpendicular to n (which is not zero): the larger of two
// candidates, so that it never degenerates.
glm::dvec3 Perpendicular(const glm::dvec3& n) {
    const glm::dvec3 a(-n.y, n.x, 0.0);
    const glm::dvec3 b(0.0, -n.z, n.y);
    return glm::normalize(glm::dot(a, a) >= glm::dot(b, b) ? a : b);
}

// Runs `draw` with depth testing that lets equal depths through, restoring
// the matrices and every attribute afterwards.
template <typename Drawing>
void DepthTested(const Drawing& draw) {
    GL::MatrixGuard matrixGuard;
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    draw();
}

}  // namespace

void BasicVolumeTexture::BeginDraw(const double* block, const glm::dmat4& m, float left, float right) {
    drawPath = DrawPath::None;
    if (!dataTexture) return;
    // Uploaded on the OpenGL worker, the volume has no program yet.
    SelectProgramOnMainThread();
    const std::vector<std::shared_ptr<Shader>>& programs = Programs();
    if (programs.empty()) return;
    std::lock_guard guard(lock);
    const glm::dmat4 textureMatrix = GetTextureMatrix() * m;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixd(glm::value_ptr(textureMatrix));
    glMatrixMode(GL_MODELVIEW);

    const std::int32_t index = programIndex;
    const std::shared_ptr<Shader> program =
        index >= 0 && std::size_t(index) < programs.size() ? programs[std::size_t(index)] : nullptr;
    const double opacity = block ? block[0] : 1.0;
    if (program) {
        program->Use();
        auto at = [this](Uniform uniform) { return uniformLocations[std::size_t(uniform)]; };
        SetUniformTexture(at(Uniform::Transfer), transferFunction.GetTableTexture(), 0);
        SetVolumeSampler(at(Uniform::Volume), GetTextureId(), 1);
        SetVolumeSampler(at(Uniform::Mask), GetMaskTextureId(), 2);
        glUniform1f(at(Uniform::Threshold), lowerThreshold);
        glUniform1f(at(Uniform::ThresholdHigh), upperThreshold);
        glUniform1f(at(Uniform::Opacity), index == ObjectsProgram ? 1.0f : float(opacity));
        glUniform1f(at(Uniform::LeftOpacity), left);
        glUniform1f(at(Uniform::RightOpacity), right);
        const Color color = transferFunction.GetTextureColor();
        SetUniformColor(at(Uniform::TextureColor), &color);
        glUniform1f(at(Uniform::MaskEdgeSize), 0.02f);
        glUniform1f(at(Uniform::MaskBackgroundOpacity), std::pow(MaskOpacity.load(), 0.33f));
        const Color edge = ::MaskEdgeColor.load();
        SetUniformColor(at(Uniform::MaskEdgeColor), &edge);
        drawPath = DrawPath::Program;
    } else {
        glEnable(GL_TEXTURE_3D);
        glColor4ub(255, 255, 255, GLubyte(opacity * 255.0));
        dataTexture->Bind();
        drawPath = DrawPath::FixedFunction;
    }
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void BasicVolumeTexture::EndDraw() {
    // What BeginDraw bound goes, so that no later draw samples the volume by accident.
    if (drawPath == DrawPath::Program) {
        Shader::Unuse();
        UnbindTexture(0, GL_TEXTURE_2D);
        UnbindTexture(1, GL_TEXTURE_3D);
        UnbindTexture(2, GL_TEXTURE_3D);
    }
    if (drawPath == DrawPath::FixedFunction) {
        glDisable(GL_TEXTURE_3D);
        UnbindTexture(0, GL_TEXTURE_3D);
    }
    drawPath = DrawPath::None;
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void BasicVolumeTexture::DrawPlane(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                                   const glm::dvec3& normal, float left, float right) {
    const glm::dvec3 t = Perpendicular(normal);
    const glm::dvec3 u = glm::normalize(glm::cross(normal, t));
    const glm::dvec3 centre = point + spacing / 2.0;
    const std::array<glm::dvec3, 4> corners = {centre + PlaneHalfSize * (t + u), centre + PlaneHalfSize * (t - u),
                                               centre - PlaneHalfSize * (t + u), centre - PlaneHalfSize * (t - u)};
    GL::MatrixGuard matrixGuard;
    GL::AttribGuard colourGuard(GL_CURRENT_BIT);
    BeginDraw(block, m, left, right);
    // Before the program table exists there is nothing to texture the quad
    // with, and a bare quad would cover the view in the current colour.
    if (drawPath != DrawPath::None) {
        glBegin(GL_QUADS);
        for (const glm::dvec3& corner : corners) {
            glTexCoord3d(corner.x, corner.y, corner.z);
            glVertex3d(corner.x, corner.y, corner.z);
        }
        glEnd();
    }
    EndDraw();
}

void BasicVolumeTexture::Draw2D(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                                const glm::dvec3& normal) {
    if (hidden || !dataTexture || normal == glm::dvec3(0.0)) return;
    const float opacity = block ? float(block[0]) : 1.0f;
    DrawPlane(m, block, point, normal, opacity, opacity);
}

void BasicVolumeTexture::Draw3D(const glm::dmat4& m, const double* block, const glm::dvec3& point,
                                const glm::dvec3& normal, float left, float right) {
    if (hidden) return;
    if (!dataTexture) {
        Log("Missing Texture3D!");
        return;
    }
    if (normal == glm::dvec3(0.0)) return;
    DrawPlane(m, block, point, normal, left, right);
}

void BasicVolumeTexture::Draw(const std::shared_ptr<FrameBufferObject>& target) {
    DepthTested([&] { ElementGroup::DrawHighlighted(&elementGroup, target); });
}

void BasicVolumeTexture::DrawObjects() {
    DepthTested([&] { ElementGroup::UpdateElements(&elementGroup); });
}
