// The mask brush as the ray caster shows it: a tunnel of subtracting
// sphere samples along the line of sight through a sphere volume leaves a
// hole in the ray-cast picture where the tunnel projects, and the sphere
// drawn as before around it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/geometric.hpp>

#include "gl/shaders/glComputeShader.h"
#include "support/PngWriter.h"
#include "tools/mask/MaskBrush.h"
#include "volume/raycast/RayCastScene.h"

namespace {

using raycastscene::Side;

// Adds to the ray cast scene what the test needs to judge pictures by numbers: ReadColour fetches
// the ray caster's colour texture from the card, and Save writes such a picture out as a PNG to
// look at.
class MaskRayCast : public raycastscene::Scene {
protected:
    // The ray-cast colour, picture pixels only, bottom row first.
    std::vector<glm::vec4> ReadColour() const {
        // The texture can be larger than the picture, so its real size is asked for first. Its
        // width is the row stride of the full read-back, and rows copied with Side as the stride
        // would come out sheared.
        GLint width = 0, height = 0;
        const GLuint texture = peel.GetRayCastColour();
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<glm::vec4> all(std::size_t(width) * height);
        glFinish();
        glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(all.size() * sizeof(glm::vec4)), all.data());
        std::vector<glm::vec4> picture(std::size_t(Side) * Side);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) picture[std::size_t(y) * Side + x] = all[std::size_t(y) * width + x];
        return picture;
    }
    static void Save(const char* name, const std::vector<glm::vec4>& picture) {
        std::vector<std::uint8_t> bytes;
        // Alpha is written as 1 whatever was read, so the picture file is opaque. The colours are
        // clamped to 0..1 before scaling, because converting a float beyond the byte's range would
        // be undefined.
        for (const glm::vec4& c : picture)
            for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(glm::clamp(k == 3 ? 1.0f : c[k], 0.0f, 1.0f) * 255.0f));
        testsupport::SaveReadBackPng(testsupport::PicturePath(name), Side, Side, bytes);
    }
};

TEST_F(MaskRayCast, ASubtractedTunnelShowsAsAHoleWhereItProjects) {
    const BasicVolumeTexture::Pointer volume = AddSphere();
    LookFrom({0.0, 0.0, 80.0});
    Render();
    const std::vector<glm::vec4> before = ReadColour();
    Save("MaskRayCastBefore.png", before);
    const auto at = [](const std::vector<glm::vec4>& p, int x, int y) { return p[std::size_t(y) * Side + x]; };
    // The second probe lies 11 pixels off the middle, still on the sphere but outside the tunnel's
    // projection. Both must show the sphere beforehand, or the later checks would prove nothing.
    const int mid = Side / 2, aside = Side / 2 + 11;
    ASSERT_GT(at(before, mid, mid).a, 0.3f) << "the sphere covers the middle";
    ASSERT_GT(at(before, aside, mid).a, 0.3f) << "and the probe beside the tunnel";

    const std::shared_ptr<glComputeShader> program =
        mask::MakeMaskerProgram(mask::Shape::Sphere, mask::Mode::Subtract);
    ASSERT_TRUE(program->IsLinked());
    mask::Sample sample;
    sample.radius = 6.0f;
    sample.voxelSpacing = volume->spacing;
    sample.voxelToScene = mask::VoxelToScene(*volume, set.get());
    const glm::dvec3 centre = SceneCentre();
    // Nineteen samples of radius 6 lie 2 units apart, so neighbours overlap widely and leave no
    // wall between them. Together they reach from 24 units before the centre to 24 behind it,
    // along the axis the eye at z = 80 looks down.
    for (double dz = -18.0; dz <= 18.0; dz += 2.0) {
        sample.centre = centre + glm::dvec3(0.0, 0.0, dz);
        mask::Launch(*program, volume->GetMaskTextureId(), sample, mask::BrushBox(sample, volume->dimensions));
    }
    Render();
    const std::vector<glm::vec4> after = ReadColour();
    Save("MaskRayCastTunnel.png", after);
    EXPECT_LT(at(after, mid, mid).a, 0.05f) << "the rays through the tunnel meet nothing";
    EXPECT_LT(at(after, mid - 2, mid + 2).a, 0.05f);
    // The probes lie right of, above and left of the tunnel. The length runs over all four
    // components, so a change in alpha counts as much as one in colour.
    for (const auto& [x, y] : {std::pair{aside, mid}, {mid, aside}, {Side - aside, mid}})
        EXPECT_LT(glm::length(at(after, x, y) - at(before, x, y)), 0.05f) << "(" << x << ", " << y << ") beside it";
}

}  // namespace
