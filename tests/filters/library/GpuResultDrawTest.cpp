// A GPU filter's result draws like a loaded volume: the ray caster shows a
// "Gradient Magnitude" result (its octree, mask and tables made from the
// written texture), read back as pixels of the render.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/GLState.h"
#include "support/PngWriter.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace {

using kerneltest::IndexOf;

// Filters a solid ball twice, gradient and then gradient magnitude, and draws the last result into
// an offscreen target whose pixels are compared. The fixture first pins the shared draw settings
// that could change the picture, and puts them, the scene and the matrices back afterwards. The
// rendering helper aims a camera at one volume but draws the whole scan set, so the test hides the
// volumes it does not want to see. Two renders, with the result shown and hidden, tie the bright
// pixels to that result.
constexpr int Side = 64;
constexpr glm::ivec3 kSize{32, 32, 32};

class GpuResultDraw : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        // Copied before the update below, so that TearDown can put back the settings the test
        // found.
        saved = CurrentSettings.Copy();
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.UseConfocal = false;
            s.Confocal = 0.0f;
            s.UseNearPlane = false;
            s.ClipPlaneActive = -1;
            s.ClipSphereActive = false;
            s.Opacity3DScan = 1.0f;
            s.VolumeUseLuminance = true;
            s.VolumeUseNormals = false;
            s.VolumeUseStipple = false;
            s.VolumeUsePreInt = false;
        });
        CurrentSettings.BeginFrame();
        GL::DefaultFramebuffer = 0;
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        // The scene is static and outlives the peel object that drew it, so it is emptied here,
        // before the base fixture is torn down.
        VolumeDepthPeel::SetScene({});
        CurrentSettings.Set(saved);
        CurrentSettings.BeginFrame();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        FilterFixture::TearDown();
    }

    // The set's render of Side x Side pixels, looking at the volume's centre
    // from the front, as RGBA bytes, rows from the bottom.
    std::vector<std::uint8_t> Render(const BasicVolumeTexture& volume) {
        const auto set = Scans();
        // Texture matrix times model matrix takes a scene position to texture coordinates; the
        // inverse takes the middle coordinate 0.5 back to the scene.
        const glm::dvec3 centre =
            glm::dvec3(glm::inverse(volume.GetTextureMatrix() * set->GetModelMatrix()) * glm::dvec4(0.5, 0.5, 0.5, 1.0));
        // With L for the length of the set's size, the eye stands 3 L away, the planes lie at 0.3
        // L and 9 L, and the 30 degree view spans 2 * 3 L * tan(15), about 1.6 L, at the centre.
        const double distance = 3.0 * glm::length(set->GetMaxSize());
        const glm::dvec3 eye = centre + glm::dvec3(0.0, 0.0, distance);
        auto camera = std::make_shared<Camera>();
        camera->SecondViewMatrix = glm::lookAt(eye, centre, glm::dvec3(0.0, 1.0, 0.0));
        camera->Position = eye;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(glm::value_ptr(glm::perspective(glm::radians(30.0), 1.0, 0.1 * distance, 3.0 * distance)));
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(glm::value_ptr(camera->SecondViewMatrix));
        VolumeDepthPeel peel;
        EXPECT_TRUE(peel.Init(Side, Side));
        VolumeDepthPeel::SetScene({set, centre});
        GLuint target = 0, colour = 0;
        glCreateFramebuffers(1, &target);
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
        glNamedFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        // New renderbuffer storage has undefined contents. Clearing it to zero lets the test
        // expect exactly 0 where nothing is drawn.
        const std::array<float, 4> clear = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearNamedFramebufferfv(target, GL_COLOR, 0, clear.data());
        peel.Render(target, Side, Side, camera, glm::dmat4(1.0), [](const glm::dmat4&) {});
        std::vector<std::uint8_t> pixels(std::size_t(Side) * Side * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &target);
        glDeleteRenderbuffers(1, &colour);
        return pixels;
    }
    // The sum of red, green and blue, 0 to 765, without alpha. Pixel (32, 32) starts at byte (32 *
    // 64 + 32) * 4 = 8320.
    static int Brightness(const std::vector<std::uint8_t>& pixels, int x, int y) {
        const std::size_t i = (std::size_t(y) * Side + std::size_t(x)) * 4;
        return pixels[i] + pixels[i + 1] + pixels[i + 2];
    }

    CurrentDrawSettings saved;
};

TEST_F(GpuResultDraw, RayCasterDrawsAGradientMagnitudeResult) {
    std::vector<float> values(std::size_t(kSize.x * kSize.y * kSize.z));
    // Voxel centres lie at index + 0.5 and the ball's centre at 16. Along a line through the
    // middle, index 7 is about 8.5 away and inside, index 6 about 9.5 and outside, so the ball
    // covers 7 to 24.
    for (int z = 0; z < kSize.z; ++z)
        for (int y = 0; y < kSize.y; ++y)
            for (int x = 0; x < kSize.x; ++x)
                values[IndexOf(kSize, x, y, z)] = glm::length(glm::vec3(x, y, z) + 0.5f - 16.0f) < 9.0f ? 1.0f : 0.0f;
    const auto ct = MakeVoxels("CT", kSize, values);
    Scans()->AddVolume(ct);
    ASSERT_TRUE(ct->CreateGLTextures());
    Run("Gradient", {{"Input", "CT"}, {"Method", "Sobel Kernel (3x3x3)"}});
    Run("Gradient Magnitude", {{"Input", "CT Gradients"}});
    const auto magnitude = Result("CT Gradients Gradient Magnitude");
    ASSERT_NE(magnitude, nullptr);
    // Both inputs stay in the set that is drawn, so they are hidden to keep their light out of the
    // pixels.
    ct->Hide();
    Result("CT Gradients")->Hide();
    magnitude->transferFunction.SetPresets({{0.0f, 1.0f, Color(255, 255, 255, 255)},
                                            {1.0f, 1.0f, Color(255, 255, 255, 255)}});
    magnitude->UpdateTransferFunction();
    Drain();

    const std::vector<std::uint8_t> shown = Render(*magnitude);
    // The control render: the camera and scene are the same, and just the result's visibility
    // differs.
    magnitude->Hide();
    const std::vector<std::uint8_t> hidden = Render(*magnitude);
    EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath("gradient-magnitude-result.png"), Side, Side, shown));
    // The shell of the ball faces the camera at the centre of the picture.
    EXPECT_GT(Brightness(shown, Side / 2, Side / 2), 60);
    EXPECT_EQ(Brightness(hidden, Side / 2, Side / 2), 0);
    EXPECT_EQ(Brightness(shown, 1, 1), 0);
}

}  // namespace
