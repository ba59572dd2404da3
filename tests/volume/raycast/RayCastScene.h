#pragma once
// A scene for the ray-cast tests: one or more 32^3 spheres (or other
// volumes) in a set, a scene matrix, a perspective camera looking at them, a
// render of 64 x 64 inside a larger allocation, and the CPU reference over
// copies of what the GPU read.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "gl/textures/TextureHandle.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/GLState.h"
#include "support/GLTestWindow.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/raycast/ReferenceMarcher.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/GpuVolumes.h"
#include "volume/support/SetVolumes.h"

namespace raycastscene {

constexpr int Side = 64;
// The allocation is larger than the picture, as after a larger window.
constexpr int AllocatedWidth = 80;
constexpr int AllocatedHeight = 96;
const glm::ivec3 Dimensions(32);

// 1 inside radius 6, falling to 0 at radius 14: the band [0.5, 1] is a ball
// of radius 10 voxels about the volume's centre.
inline float SphereValue(const glm::vec3& voxelCentre, const glm::vec3& centre) {
    const float r = glm::distance(voxelCentre, centre);
    return std::clamp((14.0f - r) / 8.0f, 0.0f, 1.0f);
}

class Scene : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        savedSettings = CurrentSettings.Copy();
        savedLighting = CurrentLighting.Copy();
        GL::DefaultFramebuffer = 0;
        ASSERT_TRUE(peel.Init(AllocatedWidth, AllocatedHeight));
        set = std::make_shared<VolumeTexture>();
        glDisable(GL_CULL_FACE);
        camera = std::make_shared<Camera>();
        ChangeSettings([](CurrentDrawSettings& s) {
            s.UseConfocal = false;
            s.Confocal = 0.0f;
            s.UseNearPlane = false;
            s.ClipPlaneActive = -1;
            s.ClipSphereActive = false;
            s.Opacity3DScan = 0.3f;
            s.VolumeUseLuminance = true;
            s.VolumeUseNormals = false;
            s.VolumeUseStipple = false;
            s.VolumeUsePreInt = false;
        });
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        set.reset();
        volumes.clear();
        CurrentSettings.Set(savedSettings);
        CurrentSettings.BeginFrame();
        CurrentLighting.Set(savedLighting);
        CurrentLighting.BeginFrame();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrainedQueue::TearDown();
    }

    static void ChangeSettings(const std::function<void(CurrentDrawSettings&)>& change) {
        CurrentSettings.Update(change);
        CurrentSettings.BeginFrame();
    }

    // A volume of the given size and spacing whose voxel (x, y, z) holds
    // value(x, y, z), with the band [lower, 1], masked to it, and the given
    // table; added to the set.
    BasicVolumeTexture::Pointer AddVolume(const glm::ivec3& dimensions, double spacing,
                                          const std::function<float(int, int, int)>& value, float lower,
                                          const std::vector<TransferFunctionPreset>& presets) {
        const std::size_t nx = std::size_t(dimensions.x), ny = std::size_t(dimensions.y);
        auto volume = testvolumes::MakeVolume(dimensions, GL_R32F, [&](std::size_t i) {
            return value(int(i % nx), int(i / nx % ny), int(i / (nx * ny)));
        });
        volume->spacing = glm::dvec3(spacing);
        volume->levelCount = 256;
        volume->transferFunction.SetPresets(presets);
        EXPECT_TRUE(volume->CreateGLTextures());
        volume->lowerThreshold = lower;
        volume->upperThreshold = 1.0f;
        EXPECT_TRUE(volume->ThresholdBinaryProgram());
        volume->UpdateWindow();
        set->AddVolume(volume);
        volumes.push_back(volume);
        VolumeDepthPeel::SetScene({set, WorldCentre()});
        return volume;
    }

    // A sphere volume with the band [0.5, 1], masked to it, and a table from
    // faint red at 0 to strong cyan at 1; added to the set.
    BasicVolumeTexture::Pointer AddSphere(const glm::vec3& centreVoxel = glm::vec3(16.0f),
                                          const std::vector<TransferFunctionPreset>& presets = DefaultPresets()) {
        return AddVolume(
            Dimensions, 1.0,
            [&](int x, int y, int z) { return SphereValue(glm::vec3(x, y, z) + 0.5f, centreVoxel); }, 0.5f, presets);
    }

    static std::vector<TransferFunctionPreset> DefaultPresets() {
        return {{0.0f, 0.2f, Color(255, 40, 40, 255)}, {1.0f, 0.7f, Color(40, 220, 255, 255)}};
    }

    // Where texture coordinate c of volume v lies in the scene.
    glm::dvec3 ScenePoint(const BasicVolumeTexture& v, const glm::dvec3& c) const {
        return glm::dvec3(glm::inverse(v.GetTextureMatrix() * set->GetModelMatrix()) * glm::dvec4(c, 1.0));
    }
    glm::dvec3 SceneCentre() const { return ScenePoint(*volumes.front(), glm::dvec3(0.5)); }
    // Where a scene point lies in the space the camera looks at: through
    // the scene matrix.
    glm::dvec3 WorldPoint(const glm::dvec3& scenePoint) const {
        return glm::dvec3(sceneMatrix * glm::dvec4(scenePoint, 1.0));
    }
    // The first volume's centre there: what the ray caster is given as the
    // body area's centre.
    glm::dvec3 WorldCentre() const { return WorldPoint(SceneCentre()); }

    // The camera at eyeOffset from the first volume's centre, looking at it.
    void LookFrom(const glm::dvec3& eyeOffset) {
        const glm::dvec3 centre = WorldCentre();
        eye = centre + eyeOffset;
        view = glm::lookAt(eye, centre, glm::dvec3(0.0, 1.0, 0.0));
        projection = glm::perspective(glm::radians(30.0), 1.0, 5.0, 200.0);
        camera->SecondViewMatrix = view;
        camera->Position = eye;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(glm::value_ptr(projection));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(glm::value_ptr(view));
    }

    void Render(const VolumeDepthPeel::MeshCallback& meshes = [](const glm::dmat4&) {}) {
        GLuint target = 0;
        glCreateFramebuffers(1, &target);
        GLuint colour = 0;
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
        glNamedFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        // The centre follows the scene matrix and the set's placement.
        if (!volumes.empty()) VolumeDepthPeel::SetScene({set, WorldCentre()});
        peel.Render(target, Side, Side, camera, sceneMatrix, meshes);
        glDeleteFramebuffers(1, &target);
        glDeleteRenderbuffers(1, &colour);
    }

    // The reference's view of the images and settings the GPU used.
    reference::Settings ReferenceSettings() const {
        const CurrentDrawSettings& s = CurrentSettings.Frame();
        reference::Settings r;
        r.projection = projection;
        r.modelView = view;
        r.postClip = glm::mat4(sceneMatrix);
        r.eye = glm::vec3(eye);
        r.stepSize = VolumeDepthPeel::GetStepSize();
        const double f = glm::length(set->GetMaxSize());
        const double d = glm::distance(eye, WorldCentre());
        const glm::dvec3 n = glm::normalize(glm::dvec3(view[0][2], view[1][2], view[2][2]));
        r.insideVolume = 0.5 * f > d;
        r.nearPlaneNormal = glm::vec3(n);
        r.nearPlanePosition = glm::vec3(eye - (0.5 * d + double(s.NearPlane) - 0.5 * f) * n);
        r.useLuminance = s.VolumeUseLuminance;
        r.useNormals = s.VolumeUseNormals;
        r.usePreInt = s.VolumeUsePreInt;
        r.useConfocal = s.UseConfocal;
        r.useNearPlane = s.UseNearPlane;
        r.normalGradientInfluence = float(s.VolumeNormalGradientInfluence / M_PI);
        r.globalOpacity = s.Opacity3DScan;
        r.confocal = s.Confocal;
        r.clipPlaneCount = s.ClipPlaneActive >= 0 ? 1 : 0;
        r.clipPlaneNormal = glm::vec3(s.ClipPlaneNormal);
        r.clipPlanePosition = glm::vec3(s.ClipPlanePosition);
        r.clipSphereActive = s.ClipSphereActive;
        r.clipSphere = glm::vec4(glm::vec3(s.ClipSphereCenter), s.ClipSphereRadius);
        return r;
    }

    std::vector<reference::Volume> ReferenceVolumes() const {
        std::vector<reference::Volume> out;
        const bool preInt = CurrentSettings.Frame().VolumeUsePreInt;
        for (const auto& v : set->GetVolumes()) {
            if (v->hidden || out.size() == 4) continue;
            reference::Volume r;
            r.grey = reference::Texture3::Read(v->GetTextureId(), 1);
            r.gradient = reference::Texture3::Read(v->GetGradientTextureId(), 4);
            r.mask = reference::Texture3::Read(v->GetMaskTextureId(), 1);
            const TextureHandle* table = preInt ? v->transferFunction.GetPreIntegrationTexture()
                                                : v->transferFunction.GetTableTexture();
            r.table = reference::Texture2::Read(table->GetId());
            r.invTextureAlignment = glm::inverse(glm::mat4(v->GetTextureMatrix() * set->GetModelMatrix()));
            r.low = v->lowerThreshold - std::numeric_limits<float>::epsilon();
            r.high = v->upperThreshold + std::numeric_limits<float>::epsilon();
            out.push_back(std::move(r));
        }
        return out;
    }

    reference::Images ReferenceImages() const {
        reference::Images images;
        images.nearBounds = reference::Texture2::Read(peel.GetNearBoundsDepth(), GL_DEPTH_COMPONENT);
        images.farBounds = reference::Texture2::Read(peel.GetFarBoundsDepth(), GL_DEPTH_COMPONENT);
        for (std::size_t k = 0; k < 4; ++k) {
            const auto& layer = peel.GetLayer(int(k));
            images.layerDepth[k] = reference::Texture2::Read(layer.depth, GL_DEPTH_COMPONENT);
            images.layerColour[k] = reference::Texture2::Read(layer.colour);
            images.layerNormal[k] = reference::Texture2::Read(layer.normal);
        }
        return images;
    }

    // What the ray-cast pass wrote, at picture pixel (x, y).
    struct Gpu {
        reference::Texture2 colour, normal, depth;
        reference::Pixel At(int x, int y) const { return {colour.At(x, y), normal.At(x, y), depth.At(x, y).r}; }
    };
    Gpu ReadRayCast() const {
        return {reference::Texture2::Read(peel.GetRayCastColour()), reference::Texture2::Read(peel.GetRayCastNormal()),
                reference::Texture2::Read(peel.GetRayCastDepth(), GL_DEPTH_COMPONENT)};
    }

    VolumeDepthPeel peel;
    std::shared_ptr<VolumeTexture> set;
    std::vector<BasicVolumeTexture::Pointer> volumes;
    std::shared_ptr<Camera> camera;
    glm::dmat4 sceneMatrix{1.0};
    glm::dvec3 eye{0.0};
    glm::dmat4 view{1.0}, projection{1.0};
    CurrentDrawSettings savedSettings;
    LightingSettings savedLighting;
};

}  // namespace raycastscene
