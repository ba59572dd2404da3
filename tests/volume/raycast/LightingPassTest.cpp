// The lighting pass over ray-cast images written by hand: every pixel is
// lit as the CPU lights it (lights moved by the scene matrix, ambient,
// diffuse, specular with the shininess clamped to [1, 64]); a pixel with a
// zero normal keeps its colour; the picture is read in the lower left of a
// larger allocation.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "gl/view/Camera.h"
#include "gl/window/GLState.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/raycast/ReferenceMarcher.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

constexpr int Width = 24, Height = 20;
// A pass that divided by the allocation instead of the picture would place pixels wrongly: the
// centre of column 12 lies at 12.5 / 24 * 2 - 1 = 0.04, but dividing by 40 gives -0.375.
constexpr int AllocatedWidth = 40, AllocatedHeight = 32;

// The vectors hold the picture row by row from the bottom, with pixel (x, y) at index y * Width +
// x.
struct Input {
    std::vector<glm::vec4> colour, normal;
    std::vector<float> depth;
};

class LightingPass : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        // The lighting is global to the process, so it is copied before a test changes it and put
        // back in TearDown.
        saved = CurrentLighting.Copy();
        GL::DefaultFramebuffer = 0;
        ASSERT_TRUE(peel.Init(AllocatedWidth, AllocatedHeight));
        peel.ClearLayers();
        // The pass draws nothing without a set, so a default-constructed volume is supplied; the
        // images it lights are written by hand.
        VolumeDepthPeel::SetScene({std::make_shared<VolumeTexture>(), glm::dvec3(0.0)});
        eye = glm::dvec3(5.0, -4.0, 40.0);
        view = glm::lookAt(eye, glm::dvec3(0.0), glm::dvec3(0.0, 1.0, 0.0));
        projection = glm::perspective(glm::radians(40.0), double(Width) / Height, 2.0, 100.0);
        glMatrixMode(GL_PROJECTION);
        // The same eye, view and projection go to the fixed-function matrices, the camera and the
        // CPU calculation in Lit. They have to stay in step, or the two sides light different
        // positions.
        glLoadMatrixd(glm::value_ptr(projection));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(glm::value_ptr(view));
        camera = std::make_shared<Camera>();
        camera->SecondViewMatrix = view;
        camera->Position = eye;
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        CurrentLighting.Set(saved);
        CurrentLighting.BeginFrame();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DrainedQueue::TearDown();
    }

    // Random colours, depths and unit normals; every fifth normal is zero.
    Input Write() {
        // The fixed seed gives the same images on every run, so a failing pixel can be found
        // again.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Input in;
        for (int i = 0; i < Width * Height; ++i) {
            in.colour.push_back({unit(random), unit(random), unit(random), unit(random)});
            // Subtracting 0.5 gives components of both signs, so some normals face away from a
            // light and exercise the clamp of the diffuse term.
            const glm::vec3 n = glm::normalize(glm::vec3(unit(random), unit(random), unit(random)) - 0.5f);
            in.normal.push_back(i % 5 == 0 ? glm::vec4(0.0f) : glm::vec4(n, 0.5f));
            // Depth is not linear: with near 2 and far 100, the distance is 200 / (100 - 98 *
            // depth), so 0.9 to 0.99 spans about 17 to 67 units in front of the eye, around the
            // origin at about 40.
            in.depth.push_back(0.9f + 0.09f * unit(random));
        }
        glTextureSubImage2D(peel.GetRayCastColour(), 0, 0, 0, Width, Height, GL_RGBA, GL_FLOAT, in.colour.data());
        glTextureSubImage2D(peel.GetRayCastNormal(), 0, 0, 0, Width, Height, GL_RGBA, GL_FLOAT, in.normal.data());
        glTextureSubImage2D(peel.GetRayCastDepth(), 0, 0, 0, Width, Height, GL_DEPTH_COMPONENT, GL_FLOAT,
                            in.depth.data());
        // What the images hold after rounding to their formats.
        const reference::Texture2 colour = reference::Texture2::Read(peel.GetRayCastColour());
        const reference::Texture2 normal = reference::Texture2::Read(peel.GetRayCastNormal());
        const reference::Texture2 depth = reference::Texture2::Read(peel.GetRayCastDepth(), GL_DEPTH_COMPONENT);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::size_t i = std::size_t(y * Width + x);
                // The expected picture is computed from these stored values, so rounding in the
                // image formats does not use up the comparison's tolerance.
                in.colour[i] = colour.At(x, y);
                in.normal[i] = normal.At(x, y);
                in.depth[i] = depth.At(x, y).r;
            }
        return in;
    }

    // The CPU side of the comparison: it rebuilds the world position from the pixel and its depth,
    // then adds up the enabled lights in world space.
    glm::vec4 Lit(const Input& in, int x, int y, const LightingSettings& l) const {
        const std::size_t i = std::size_t(y * Width + x);
        if (in.normal[i] == glm::vec4(0.0f)) return in.colour[i];
        // The half selects the pixel centre, so column 0 maps to 0.5 / 24 * 2 - 1 = -0.958. Depth
        // goes from [0, 1] to [-1, 1] in the same way on the next line.
        const glm::vec2 ndc = (glm::vec2(x, y) + 0.5f) / glm::vec2(Width, Height) * 2.0f - 1.0f;
        glm::vec4 p = glm::inverse(glm::mat4(projection)) * glm::vec4(ndc, 2.0f * in.depth[i] - 1.0f, 1.0f);
        p /= p.w;
        const glm::vec3 position(glm::inverse(glm::mat4(view)) * p);
        const glm::vec3 v = glm::normalize(glm::vec3(eye) - position);
        const glm::vec3 n(in.normal[i]);
        glm::vec3 sum(0.0f);
        // The limits change the picture: 500 is used as 64, and 0 as 1. An exponent of 0 would
        // give the full highlight even where the reflection misses the eye.
        const float shininess = std::clamp(l.LightingShininess, 1.0f, 64.0f);
        for (const LightingSettings::Light& light : l.Lights) {
            if (!light.Enabled) continue;
            // The fourth component is 1, so the scene's translation moves the light as well as its
            // rotation.
            const glm::vec3 lightAt(glm::mat4(sceneMatrix) * glm::vec4(light.Position, 1.0f));
            const glm::vec3 d = glm::normalize(lightAt - position);
            const float diffuse = std::clamp(glm::dot(d, n), 0.0f, 1.0f);
            // reflect expects the direction in which light travels, while d points towards the
            // light, hence the minus sign.
            const float specular = std::pow(std::clamp(glm::dot(glm::reflect(-d, n), v), 0.0f, 1.0f), shininess);
            sum += light.DiffuseContribution * light.Diffuse * diffuse +
                   light.SpecularContribution * light.Specular * specular;
        }
        // The sum is not clamped, so bright pixels may exceed 1. The factor 1 in the last
        // component leaves alpha as it was.
        return in.colour[i] * glm::vec4(l.LightingAmbientContribution * l.LightingAmbient + sum, 1.0f);
    }

    void ExpectLit(const LightingSettings& lighting) {
        CurrentLighting.Set(lighting);
        // BeginFrame follows Set here and in TearDown; keep that order, and both before the pass,
        // when adding a case.
        CurrentLighting.BeginFrame();
        const Input in = Write();
        peel.LightingPass(Width, Height, camera, sceneMatrix);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const reference::Texture2 out = reference::Texture2::Read(peel.GetOutputColour());
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const glm::vec4 expected = Lit(in, x, y, lighting);
                // The tolerance is 0.004 up to a magnitude of 1 and grows with the value beyond
                // it, so an expected 3 allows 0.012.
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(out.At(x, y)[c], expected[c], 4e-3f * std::max(1.0f, std::abs(expected[c])))
                        << "pixel " << x << ", " << y << " channel " << c;
            }
    }

    VolumeDepthPeel peel;
    std::shared_ptr<Camera> camera;
    glm::dvec3 eye{0.0};
    glm::dmat4 view{1.0}, projection{1.0};
    // The translation applies first and the rotation second: a light at the origin moves to (3, 1,
    // -2) and then turns about y to roughly (1.98, 1, -3.01).
    glm::dmat4 sceneMatrix = glm::translate(glm::rotate(glm::dmat4(1.0), 0.4, glm::dvec3(0, 1, 0)), {3.0, 1.0, -2.0});
    LightingSettings saved;
};

TEST_F(LightingPass, SceneLightsLightEveryPixelAsTheCpuDoes) { ExpectLit(LightingSettings::SceneDefaults()); }

TEST_F(LightingPass, FewLightsMovedByTheSceneWithShininessClamped) {
    LightingSettings lighting;
    // Lights 2 and 7 are switched on with disabled ones before and between them, so a pass that
    // stopped at the first disabled light would fail.
    for (auto& light : lighting.Lights) light.Enabled = false;
    lighting.Lights[2] = {true, {20.0f, 10.0f, 30.0f}, {1.0f, 0.5f, 0.25f}, {0.5f, 1.0f, 1.0f}, 0.9f, 0.6f};
    lighting.Lights[7] = {true, {-30.0f, 5.0f, 10.0f}, {0.2f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f}, 0.5f, 0.8f};
    lighting.LightingAmbient = {0.3f, 0.2f, 0.1f};
    lighting.LightingAmbientContribution = 0.4f;
    lighting.LightingShininess = 500.0f;
    ExpectLit(lighting);
    lighting.LightingShininess = 0.0f;
    ExpectLit(lighting);
}

TEST_F(LightingPass, WithoutASetTheOutputStaysCleared) {
    VolumeDepthPeel::SetScene({});
    // The inputs are filled although nothing should be drawn. Pixel (3, 3) has index 75 and so a
    // zero normal; had the pass run, its random input colour would appear in the output instead of
    // zero.
    Write();
    peel.LightingPass(Width, Height, camera, sceneMatrix);
    const reference::Texture2 out = reference::Texture2::Read(peel.GetOutputColour());
    EXPECT_EQ(out.At(3, 3), glm::vec4(0.0f));
}

}  // namespace
