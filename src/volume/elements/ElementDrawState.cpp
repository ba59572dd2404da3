// The element drawing state, the uniforms the element programs read from it,
// and the plane arithmetic behind "MidlinePlane".
#include "volume/elements/ElementDrawState.h"

#include <GL/glew.h>

#include <glm/glm.hpp>

#include <array>
#include <atomic>
#include <mutex>

#include "gl/meshes/CrossSectionPlane.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderSupport.h"
#include "volume/elements/DisplacementUnit.h"
#include "volume/elements/Element.h"

namespace {

// Written and read on the main thread; the lock keeps a reader elsewhere (a
// tool asking where the plane is) from seeing half a state.
std::mutex drawStateLock;
ElementDrawState drawState;
glm::dmat4 centringTranslation{1.0};

std::atomic<bool> wireframe{false};

std::array<float, 4> Floats(const glm::dvec4& v) {
    return {float(v.x), float(v.y), float(v.z), float(v.w)};
}

// Sets the uniforms through a location lookup of the current program; a name
// the program does not use has location -1, which GL ignores.
template <class Location>
void SetUniforms(const Location& location, const ElementDrawState& state, const glm::dvec4& midline, bool highlight,
                 bool showLeft, bool showRight) {
    const std::array<float, 4> position = Floats(state.planePosition);
    const std::array<float, 4> normal = Floats(state.planeNormal);
    const std::array<float, 4> plane = Floats(midline);
    const glm::mat4 alignment(state.modelMatrix);
    glUniform4fv(location("Position"), 1, position.data());
    glUniform4fv(location("Normal"), 1, normal.data());
    glUniformMatrix4fv(location("Alignment"), 1, GL_FALSE, &alignment[0][0]);
    glUniform1i(location("Highlight"), highlight ? 1 : 0);
    glUniform1i(location("ShowLeftSide"), showLeft ? 1 : 0);
    glUniform1i(location("ShowRightSide"), showRight ? 1 : 0);
    glUniform1f(location("Opacity"), state.opacity);
    glUniform1f(location("LeftOpacity"), state.leftOpacity);
    glUniform1f(location("RightOpacity"), state.rightOpacity);
    glUniform4fv(location("MidlinePlane"), 1, plane.data());
    glUniform1f(location("OutlineThickness"), elementdrawing::OutlineThickness);
    glUniform1i(location("ShouldDisplace"), state.linkedVolume != 0 ? 1 : 0);
    glUniform3f(location("VolumeSize"), float(state.extent.x), float(state.extent.y), float(state.extent.z));
    // The sampler always names the displacement unit, also without a
    // volume: left on unit 0 it would share the unit with a 2D sampler of
    // the program ("LastDepth") and GL would refuse the draw.
    glUniform1i(location("Displacement"), PeelDisplacementUnit);
    if (state.linkedVolume != 0) {
        glActiveTexture(GL_TEXTURE0 + PeelDisplacementUnit);
        glBindTexture(GL_TEXTURE_3D, state.linkedVolume);
        glActiveTexture(GL_TEXTURE0);
    }
}

}  // namespace

namespace elementdrawing {

ElementDrawState GetDrawState() {
    std::lock_guard guard(drawStateLock);
    return drawState;
}

// GLEW's flag claims the extension wherever its entry point loads, so the
// driver's list is asked, once: drawing runs on the main thread, whose
// render context lasts the whole run.
void ConservativeRaster(bool on) {
    static const bool listed = DriverListsExtension("GL_NV_conservative_raster");
    if (!listed) return;
    if (on) {
        glEnable(GL_CONSERVATIVE_RASTERIZATION_NV);
    } else {
        glDisable(GL_CONSERVATIVE_RASTERIZATION_NV);
    }
}

void SetWireframe(bool on) { wireframe = on; }
bool IsWireframe() { return wireframe; }
std::int32_t WireframeParentUid() { return 0; }

void SetCentringTranslation(const glm::dmat4& m) {
    std::lock_guard guard(drawStateLock);
    centringTranslation = m;
}

glm::dmat4 GetCentringTranslation() {
    std::lock_guard guard(drawStateLock);
    return centringTranslation;
}

}  // namespace elementdrawing

void Element::SetDrawState(const ElementDrawState& state) {
    {
        std::lock_guard guard(drawStateLock);
        drawState = state;
    }
    // The mesh test that skips elements before any GPU work cuts with the
    // plane being drawn.
    SetCrossSectionPlane({state.planePosition, state.planeNormal, state.modelMatrix});
    if (Shader::Current) SetDrawUniforms(true, true, true);
}

void Element::SetDrawUniforms(bool highlight, bool showLeft, bool showRight) {
    const ElementDrawState state = elementdrawing::GetDrawState();
    if (Shader* shader = Shader::Current) {
        SetUniforms([shader](const char* name) { return shader->GetUniformLocation(name); }, state,
                    elementdrawing::MidlinePlane(), highlight, showLeft, showRight);
    } else if (const GLuint program = CurrentProgramId; program != 0) {
        SetUniforms([program](const char* name) { return glGetUniformLocation(program, name); }, state,
                    TransformPlane(elementdrawing::MidlinePlane(), elementdrawing::GetCentringTranslation()),
                    highlight, showLeft, showRight);
    }
}

glm::dvec4 TransformPlane(const glm::dvec4& plane, const glm::dmat4& m) {
    const glm::dvec3 normal(plane);
    const glm::dvec3 p0 = plane.w * normal;
    const glm::dvec3 about(0.5);
    const glm::dvec3 p1 = glm::dvec3(m * glm::dvec4(p0 + about, 1.0)) - about;
    const glm::dvec3 carried = glm::normalize(glm::dvec3(glm::transpose(glm::inverse(m)) * glm::dvec4(normal, 0.0)));
    return {carried, glm::dot(carried, p1)};
}
