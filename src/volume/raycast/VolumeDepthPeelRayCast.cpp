// The ray-cast and lighting passes of the ray caster.
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/raycast/PassUniforms.h"
#include "volume/raycast/RayCastOccupancy.h"
#include "volume/raycast/RayCastProgramTexts.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "gl/textures/TextureHandle.h"

using passuniforms::Element;
using passuniforms::Locations;
using passuniforms::SetMatrix;
using passuniforms::SetSampler;
using passuniforms::SetVec3;

namespace {

// A program with the locations of its uniforms.
struct Program {
    std::shared_ptr<glShader> shader;
    Locations at;
};

// Slots fill units 14 to 29, the last being 14 + 4 * 3 + 3, so a fifth slot would run into
// OccupancyUnit. The size of rayCastPrograms follows from this value too.
constexpr int VolumeSlots = 4;
// After the layers' twelve, the bounds' two and four per volume slot.
constexpr int OccupancyUnit = 30;

// Built on first use and kept to the end; main thread only. One ray-cast
// program per variant, found by VariantIndex.
std::array<std::optional<Program>, (VolumeSlots + 1) * 4> rayCastPrograms;
// The variant the latest RayCastPass chose; null until the first pass that gets that far.
std::shared_ptr<glShader> rayCastProgram;
std::optional<Program> lightingProgram;
// Set anew by RayCastPass; until then GetStepSize returns this starting value.
float stepSize = 1.0f;

// Two flag bits below the volume count: three volumes with pre-integration and no gradient opacity
// give 3 * 4 + 2 = 14. Four volumes with both flags give 19, the last entry of rayCastPrograms, so
// the count must stay within 0 to VolumeSlots.
std::size_t VariantIndex(const RayCastVariant& variant) {
    return std::size_t(variant.volumeCount * 4 + (variant.preIntegration ? 2 : 0) + (variant.gradientOpacity ? 1 : 0));
}

// A screen-quad program over `fragmentSource`.
Program MakeProgram(const char* fragmentSource) {
    auto shader = std::make_shared<glShader>(ScreenQuadVertexSource, nullptr, fragmentSource);
    return Program{shader, Locations(shader->GetProgram())};
}

// The reference points into rayCastPrograms, whose entries are filled once and not reset, so it
// stays valid after the call.
Program& ProgramFor(const RayCastVariant& variant) {
    std::optional<Program>& program = rayCastPrograms[VariantIndex(variant)];
    // The generated text is a temporary that lives to the end of this statement, which is long
    // enough for MakeProgram to use its characters.
    if (!program) program.emplace(MakeProgram(RayCastFragmentText(variant).c_str()));
    return *program;
}

// The first four shown volumes: the ones the ray-cast program samples.
VolumeTexture::VolumeList SampledVolumes(const VolumeTexture& set) {
    VolumeTexture::VolumeList sampled;
    for (const BasicVolumeTexture::Pointer& volume : set.GetVolumes()) {
        // Hidden volumes take no slot: with the first of three volumes hidden, slot 0 holds the
        // second.
        if (sampled.size() == VolumeSlots) break;
        if (!volume->hidden) sampled.push_back(volume);
    }
    return sampled;
}

// Thresholds are widened by this so that a value equal to one is inside.
constexpr float ThresholdWidening = std::numeric_limits<float>::epsilon();

GLuint TextureOf(const TextureHandle* handle) { return handle ? handle->GetId() : 0; }

// Takes four vertices from the current program, so uniforms and samplers must be set before the
// call. Afterwards both the GL binding and CurrentProgramId are zero, which keeps the two in step.
void DrawScreenQuad() {
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CurrentProgramId = 0;
    glUseProgram(0);
}

}  // namespace

float VolumeDepthPeel::GetStepSize() { return stepSize; }

std::shared_ptr<glShader> VolumeDepthPeel::RayCastProgram() { return rayCastProgram; }

// Takes the voxel diagonal through the matrix without its translation column and returns a third
// of its length, but at least 0.2. With an identity matrix, spacing (1, 1, 1) gives 1.732 / 3 =
// 0.577, while (0.3, 0.3, 0.3) gives 0.173 and is raised to 0.2.
float VolumeDepthPeel::StepSizeFor(const glm::dvec3& spacing, const glm::dmat4& sceneMatrix) {
    const glm::dvec3 scaled = spacing.x * glm::dvec3(sceneMatrix[0]) + spacing.y * glm::dvec3(sceneMatrix[1]) +
                              spacing.z * glm::dvec3(sceneMatrix[2]);
    return float(std::max(0.2, glm::length(scaled) / 3.0));
}

// Picks the program for the number of sampled volumes and the current settings, binds the peeled
// layers, bounds and volume textures to fixed units, and draws one screen quad into
// rayCastFramebuffer. The layer and bounds textures must be filled beforehand. Without a set or
// camera it returns before changing any GL state or the step size.
void VolumeDepthPeel::RayCastPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                                  const glm::dmat4& sceneMatrix) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const std::shared_ptr<VolumeTexture> set = GetScene().set;
    if (!set || !camera) return;
    glDisable(GL_BLEND);
    const CurrentDrawSettings& settings = CurrentSettings.Frame();

    // Where the viewer stands and looks, in the space the scene matrix maps into.
    const double f = glm::length(set->GetMaxSize());
    const glm::dmat4& view = camera->SecondViewMatrix;
    const glm::dvec3 eye = GetEyePosition(view);
    const double d = glm::distance(eye, GetScene().centre);
    // glm stores columns, so these three elements are the third row of the view matrix: the axis
    // pointing from the scene back to the viewer. Subtracting a multiple of n from the eye
    // therefore moves forward.
    const glm::dvec3 n = glm::normalize(glm::dvec3(view[0][2], view[1][2], view[2][2]));
    // Distance from the eye to the near plane along the view direction. With d = 400, f = 200 and
    // NearPlane = 10 it is 200 + 10 - 100 = 110; a negative result puts the plane behind the eye.
    const double v = 0.5 * d + double(settings.NearPlane) - 0.5 * f;
    const glm::dvec3 nearPlanePosition = eye - v * n;
    // The eye counts as inside when it is nearer to the centre than half of f: with f = 200, a
    // distance of 90 is inside and 100 is not.
    const bool inside = 0.5 * f > d;
    // These shared pointers keep the volumes, and the octrees handed to the occupancy upload,
    // alive to the end of the pass even if the set drops them meanwhile.
    const VolumeTexture::VolumeList volumes = SampledVolumes(*set);
    const BasicVolumeTexture::Pointer first = set->GetFirst().lock();
    // The first volume of the list sets the step even when it is hidden and not sampled. An empty
    // set gives zero spacing and so the minimum step.
    stepSize = StepSizeFor(first ? first->spacing : glm::dvec3(0.0), sceneMatrix);

    glBindFramebuffer(GL_FRAMEBUFFER, rayCastFramebuffer);
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    glViewport(0, 0, allocatedWidth, allocatedHeight);
    glEnable(GL_DEPTH_TEST);
    // Each fragment passes whatever depth is stored, yet the test has to stay enabled because GL
    // writes no depth while it is off.
    glDepthFunc(GL_ALWAYS);
    Program& program = ProgramFor({int(volumes.size()), settings.VolumeUsePreInt, settings.VolumeUseNormals});
    rayCastProgram = program.shader;
    Locations& at = program.at;
    CurrentProgramId = at.Program();
    glUseProgram(at.Program());

    for (int k = 0; k < LayerCount; ++k) {
        const PeelLayer& layer = layers[std::size_t(k)];
        // Layer k takes units 3k to 3k + 2, so layer 2 uses 6, 7 and 8.
        SetSampler(at(Element("Depths", k)), 3 * k, layer.depth);
        SetSampler(at(Element("Colors", k)), 3 * k + 1, layer.colour);
        SetSampler(at(Element("Normals", k)), 3 * k + 2, layer.normal);
    }
    SetSampler(at("OctreeDepths[0]"), 12, nearDepth);
    SetSampler(at("OctreeDepths[1]"), 13, farDepth);

    // Every slot is set, empty ones to texture 0: a sampler left alone stays
    // on unit 0, where a 2D depth texture is bound, and the draw is refused.
    const glm::dmat4 setModel = set->GetModelMatrix();
    std::vector<raycastoccupancy::Source> occupancy;
    for (int t = 0; t < VolumeSlots; ++t) {
        BasicVolumeTexture* volume = t < int(volumes.size()) ? volumes[std::size_t(t)].get() : nullptr;
        const TransferFunction* transfer = volume ? &volume->transferFunction : nullptr;
        // Slot t takes four units in a row from 14 + 4t: slot 1 uses 18 to 21.
        SetSampler(at(Element("Greys", t)), 14 + 4 * t, volume ? volume->GetTextureId() : 0);
        SetSampler(at(Element("Gradients", t)), 15 + 4 * t, volume ? volume->GetGradientTextureId() : 0);
        SetSampler(at(Element("Masks", t)), 16 + 4 * t, volume ? volume->GetMaskTextureId() : 0);
        // The same setting chose the program variant above, so the table bound here is of the kind
        // that variant was built for.
        SetSampler(at(Element("TF", t)), 17 + 4 * t,
                   !transfer ? 0
                             : TextureOf(settings.VolumeUsePreInt ? transfer->GetPreIntegrationTexture()
                                                                  : transfer->GetTableTexture()));
        if (!volume) continue;
        // Read once: the thresholds may move on another thread meanwhile.
        const raycastoccupancy::Band band{volume->lowerThreshold - ThresholdWidening,
                                          volume->upperThreshold + ThresholdWidening};
        const glm::ivec3 size = volume->dimensions;
        // The occupancy gets the same band as the threshold uniforms below, so both work from one
        // range even if the volume's thresholds change during the pass.
        occupancy.push_back({&volume->GetOctree(), size.x, size.y, size.z, band});
        // The product leads from the set's scene space to texture coordinates; its inverse leads
        // back.
        SetMatrix(at(Element("InvTextureAlignment", t)), glm::inverse(glm::mat4(volume->GetTextureMatrix() * setModel)));
        glUniform1f(at(Element("Threshold", t)), band.low);
        glUniform1f(at(Element("ThresholdHigh", t)), band.high);
    }
    // Comes after the loop because it needs the sources of the sampled volumes together.
    SetSampler(at("Occupancy"), OccupancyUnit, raycastoccupancy::Upload(occupancy));
    SetVec3(at("EyePosition"), glm::vec3(camera->Position));
    // The viewport covers the allocated size, which can differ from the window's: 1024 allocated
    // for a width of 800 gives 1.28. Neither width nor height may be zero.
    glUniform2f(at("ScaledWindowSize"), float(allocatedWidth) / float(width), float(allocatedHeight) / float(height));
    glUniform1f(at("StepSize"), stepSize);
    glUniform1i(at("UseConfocal"), settings.UseConfocal);
    glUniform1f(at("Confocal"), settings.Confocal);
    glUniform1i(at("UseNearPlane"), settings.UseNearPlane);
    SetVec3(at("NearPlaneNormal"), glm::vec3(n));
    SetVec3(at("NearPlanePosition"), glm::vec3(nearPlanePosition));
    glUniform1i(at("InsideVolume"), inside);
    SetMatrix(at("PostClipMatrix"), sceneMatrix);
    glUniform1f(at("GlobalOpacity"), settings.Opacity3DScan);
    glUniform1i(at("UseLuminance"), settings.VolumeUseLuminance);
    glUniform1f(at("NormalGradientInfluence"), float(settings.VolumeNormalGradientInfluence / M_PI));
    glUniform1i(at("UseStipple"), settings.VolumeUseStipple);
    // ClipPlaneActive is reduced to on or off: a negative value means no plane, and 0 or 3 alike
    // mean one.
    glUniform1i(at("ClipPlaneCount"), settings.ClipPlaneActive >= 0 ? 1 : 0);
    SetVec3(at("ClipPlaneNormal"), glm::vec3(settings.ClipPlaneNormal));
    SetVec3(at("ClipPlanePosition"), glm::vec3(settings.ClipPlanePosition));
    glUniform1i(at("ClipSphereActive"), settings.ClipSphereActive);
    glUniform4f(at("ClipSphere"), settings.ClipSphereCenter.x, settings.ClipSphereCenter.y,
                settings.ClipSphereCenter.z, settings.ClipSphereRadius);
    DrawScreenQuad();
}

// Lights the ray-cast depth, colour and normal textures into outputFramebuffer, so these must
// already hold the frame's ray-cast result. The matrix, camera and sizes should be those given to
// RayCastPass, since the shader receives them again.
void VolumeDepthPeel::LightingPass(std::int32_t width, std::int32_t height, const std::shared_ptr<Camera>& camera,
                                   const glm::dmat4& sceneMatrix) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!GetScene().set || !camera) return;
    if (!lightingProgram) lightingProgram.emplace(MakeProgram(LightingFragmentSource));
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, allocatedWidth, allocatedHeight);
    Locations& at = lightingProgram->at;
    CurrentProgramId = at.Program();
    glUseProgram(at.Program());

    const LightingSettings& lighting = CurrentLighting.Frame();
    SetSampler(at("Depth"), 0, rayCastDepth);
    SetSampler(at("Color"), 1, rayCastColour);
    SetSampler(at("Normal"), 2, rayCastNormal);
    SetMatrix(at("PostClipMatrix"), sceneMatrix);
    SetVec3(at("EyePosition"), glm::vec3(camera->Position));
    glUniform2f(at("ScaledWindowSize"), float(allocatedWidth) / float(width), float(allocatedHeight) / float(height));
    // Contributions are multiplied into the colours here and below, so the shader gets one
    // weighted colour per term.
    SetVec3(at("LightingAmbient"), lighting.LightingAmbientContribution * lighting.LightingAmbient);
    // Keeps the exponent within 1 to 64: 0 becomes 1 and 200 becomes 64.
    glUniform1f(at("LightingShininess"), std::clamp(lighting.LightingShininess, 1.0f, 64.0f));
    // Disabled lights are sent too, with their flag, so a slot keeps no values from an earlier
    // frame.
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        const LightingSettings::Light& light = lighting.Lights[std::size_t(i)];
        glUniform1i(at(Element("LightingEnabled", i)), light.Enabled);
        SetVec3(at(Element("LightingPosition", i)), light.Position);
        SetVec3(at(Element("LightingDiffuse", i)), light.DiffuseContribution * light.Diffuse);
        SetVec3(at(Element("LightingSpecular", i)), light.SpecularContribution * light.Specular);
    }
    DrawScreenQuad();
}
