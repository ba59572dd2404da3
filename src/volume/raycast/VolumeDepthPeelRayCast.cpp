// The ray-cast and lighting passes of the ray caster.
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/raycast/PassUniforms.h"
#include "volume/raycast/RayCastProgramTexts.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "gl/textures/TextureHandle.h"

using passuniforms::At;
using passuniforms::Element;
using passuniforms::SetMatrix;
using passuniforms::SetSampler;

namespace {

// Built on first use and kept to the end; main thread only.
std::shared_ptr<glShader> rayCastProgram;
std::shared_ptr<glShader> lightingProgram;
float stepSize = 1.0f;

constexpr int VolumeSlots = 4;
// Thresholds are widened by this so that a value equal to one is inside.
constexpr float ThresholdWidening = std::numeric_limits<float>::epsilon();

GLuint TextureOf(const TextureHandle* handle) { return handle ? handle->GetId() : 0; }

void SetVec3(GLuint program, const std::string& name, const glm::vec3& v) { glUniform3f(At(program, name), v.x, v.y, v.z); }

void DrawScreenQuad() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CurrentProgramId = 0;
    glUseProgram(0);
}

}  // namespace

float VolumeDepthPeel::GetStepSize() { return stepSize; }

std::shared_ptr<glShader> VolumeDepthPeel::RayCastProgram() { return rayCastProgram; }

float VolumeDepthPeel::StepSizeFor(const glm::dvec3& spacing, const glm::dmat4& sceneMatrix) {
    const glm::dvec3 scaled = spacing.x * glm::dvec3(sceneMatrix[0]) + spacing.y * glm::dvec3(sceneMatrix[1]) +
                              spacing.z * glm::dvec3(sceneMatrix[2]);
    return float(std::max(0.2, glm::length(scaled) / 3.0));
}

void VolumeDepthPeel::RayCastPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                                  const glm::dmat4& sceneMatrix) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const std::shared_ptr<VolumeTexture> set = GetScene().set;
    if (!set || !camera) return;
    if (!rayCastProgram)
        rayCastProgram = std::make_shared<glShader>(ScreenQuadVertexSource, nullptr, RayCastFragmentSource);
    glDisable(GL_BLEND);
    const CurrentDrawSettings& settings = CurrentSettings.Frame();

    // Where the viewer stands and looks, in the space the scene matrix maps into.
    const double f = glm::length(set->GetMaxSize());
    const glm::dmat4& view = camera->SecondViewMatrix;
    const glm::dvec3 eye = GetEyePosition(view);
    const double d = glm::distance(eye, GetScene().centre);
    const glm::dvec3 n = glm::normalize(glm::dvec3(view[0][2], view[1][2], view[2][2]));
    const double v = 0.5 * d + double(settings.NearPlane) - 0.5 * f;
    const glm::dvec3 nearPlanePosition = eye - v * n;
    const bool inside = 0.5 * f > d;
    const VolumeTexture::VolumeList volumes = set->GetVolumes();
    const BasicVolumeTexture::Pointer first = set->GetFirst().lock();
    stepSize = StepSizeFor(first ? first->spacing : glm::dvec3(0.0), sceneMatrix);

    glBindFramebuffer(GL_FRAMEBUFFER, rayCastFramebuffer);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    glViewport(0, 0, allocatedWidth, allocatedHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    const GLuint program = rayCastProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);

    for (int k = 0; k < LayerCount; ++k) {
        const PeelLayer& layer = layers[std::size_t(k)];
        SetSampler(program, Element("Depths", k), 3 * k, layer.depth);
        SetSampler(program, Element("Colors", k), 3 * k + 1, layer.colour);
        SetSampler(program, Element("Normals", k), 3 * k + 2, layer.normal);
    }
    SetSampler(program, "OctreeDepths[0]", 12, nearDepth);
    SetSampler(program, "OctreeDepths[1]", 13, farDepth);

    // Every slot is set, empty ones to texture 0: a sampler left alone stays
    // on unit 0, where a 2D depth texture is bound, and the draw is refused.
    const glm::dmat4 setModel = set->GetModelMatrix();
    int count = 0;
    for (const BasicVolumeTexture::Pointer& volume : volumes) {
        if (count == VolumeSlots) break;
        if (volume->hidden) continue;
        const int t = count++;
        SetSampler(program, Element("Greys", t), 14 + 4 * t, volume->GetTextureId());
        SetSampler(program, Element("Gradients", t), 15 + 4 * t, volume->GetGradientTextureId());
        SetSampler(program, Element("Masks", t), 16 + 4 * t, volume->GetMaskTextureId());
        const TransferFunction& transfer = volume->transferFunction;
        SetSampler(program, Element("TF", t), 17 + 4 * t,
                   TextureOf(settings.VolumeUsePreInt ? transfer.GetPreIntegrationTexture()
                                                      : transfer.GetTableTexture()));
        SetMatrix(program, Element("InvTextureAlignment", t),
                  glm::inverse(glm::mat4(volume->GetTextureMatrix() * setModel)));
        glUniform1f(At(program, Element("Threshold", t)), volume->lowerThreshold - ThresholdWidening);
        glUniform1f(At(program, Element("ThresholdHigh", t)), volume->upperThreshold + ThresholdWidening);
    }
    for (int t = count; t < VolumeSlots; ++t) {
        SetSampler(program, Element("Greys", t), 14 + 4 * t, 0);
        SetSampler(program, Element("Gradients", t), 15 + 4 * t, 0);
        SetSampler(program, Element("Masks", t), 16 + 4 * t, 0);
        SetSampler(program, Element("TF", t), 17 + 4 * t, 0);
    }
    glUniform1i(At(program, "TextureCount"), count);
    glUniform1i(At(program, "UsePreInt"), settings.VolumeUsePreInt);
    SetVec3(program, "EyePosition", glm::vec3(camera->Position));
    glUniform2f(At(program, "ScaledWindowSize"), float(allocatedWidth) / float(width),
                float(allocatedHeight) / float(height));
    glUniform1f(At(program, "StepSize"), stepSize);
    glUniform1i(At(program, "UseConfocal"), settings.UseConfocal);
    glUniform1f(At(program, "Confocal"), settings.Confocal);
    glUniform1i(At(program, "UseNearPlane"), settings.UseNearPlane);
    SetVec3(program, "NearPlaneNormal", glm::vec3(n));
    SetVec3(program, "NearPlanePosition", glm::vec3(nearPlanePosition));
    glUniform1i(At(program, "InsideVolume"), inside);
    SetMatrix(program, "PostClipMatrix", sceneMatrix);
    glUniform1f(At(program, "GlobalOpacity"), settings.Opacity3DScan);
    glUniform1i(At(program, "UseLuminance"), settings.VolumeUseLuminance);
    glUniform1i(At(program, "UseNormals"), settings.VolumeUseNormals);
    glUniform1f(At(program, "NormalGradientInfluence"), float(settings.VolumeNormalGradientInfluence / M_PI));
    glUniform1i(At(program, "UseStipple"), settings.VolumeUseStipple);
    glUniform1i(At(program, "ClipPlaneCount"), settings.ClipPlaneActive >= 0 ? 1 : 0);
    SetVec3(program, "ClipPlaneNormal", glm::vec3(settings.ClipPlaneNormal));
    SetVec3(program, "ClipPlanePosition", glm::vec3(settings.ClipPlanePosition));
    glUniform1i(At(program, "ClipSphereActive"), settings.ClipSphereActive);
    glUniform4f(At(program, "ClipSphere"), settings.ClipSphereCenter.x, settings.ClipSphereCenter.y,
                settings.ClipSphereCenter.z, settings.ClipSphereRadius);
    DrawScreenQuad();
}

void VolumeDepthPeel::LightingPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                                   const glm::dmat4& sceneMatrix) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!GetScene().set || !camera) return;
    if (!lightingProgram)
        lightingProgram = std::make_shared<glShader>(ScreenQuadVertexSource, nullptr, LightingFragmentSource);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, allocatedWidth, allocatedHeight);
    const GLuint program = lightingProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);

    const LightingSettings& lighting = CurrentLighting.Frame();
    SetSampler(program, "Depth", 0, rayCastDepth);
    SetSampler(program, "Color", 1, rayCastColour);
    SetSampler(program, "Normal", 2, rayCastNormal);
    SetMatrix(program, "PostClipMatrix", sceneMatrix);
    SetVec3(program, "EyePosition", glm::vec3(camera->Position));
    glUniform2f(At(program, "ScaledWindowSize"), float(allocatedWidth) / float(width),
                float(allocatedHeight) / float(height));
    SetVec3(program, "LightingAmbient", lighting.LightingAmbientContribution * lighting.LightingAmbient);
    glUniform1f(At(program, "LightingShininess"), std::clamp(lighting.LightingShininess, 1.0f, 64.0f));
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        const LightingSettings::Light& light = lighting.Lights[std::size_t(i)];
        glUniform1i(At(program, Element("LightingEnabled", i)), light.Enabled);
        SetVec3(program, Element("LightingPosition", i), light.Position);
        SetVec3(program, Element("LightingDiffuse", i), light.DiffuseContribution * light.Diffuse);
        SetVec3(program, Element("LightingSpecular", i), light.SpecularContribution * light.Specular);
    }
    DrawScreenQuad();
}
