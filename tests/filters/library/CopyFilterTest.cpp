// "Copy": the duplicate's voxels, format, placement and display settings,
// its data texture read back, repeated copies, and volumes whose values
// live only on the card.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "filters/support/FilterFixture.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"

namespace {

// 4 * 3 * 2 makes 24 voxels, the count behind the Ramp(24, ...) inputs and the 96 floats of the
// RGBA case. ReadTexture sizes its buffer from it too, not from the volume it is given.
constexpr glm::ivec3 kSize{4, 3, 2};

class CopyFilter : public filtertest::FilterFixture {
protected:
    // The data texture's level 0 as floats of the volume's components.
    static std::vector<float> ReadTexture(const BasicVolumeTexture& volume) {
        // The component count comes from the volume's pixel format: 24 floats for one component,
        // 96 for GL_RGBA. A volume whose pixelFormat does not match its data would be read with
        // the wrong length.
        const std::size_t count = std::size_t(kSize.x * kSize.y * kSize.z) * std::size_t(GL::ComponentCount(volume.pixelFormat));
        // GL leaves the buffer alone when it refuses a read. Filled with -1, such a buffer cannot
        // pass for a texture of zeros.
        std::vector<float> values(count, -1.0f);
        // The size is passed in bytes, so GL reports an error rather than writing past the vector
        // when the level holds more than expected. The texture needs no binding.
        glGetTextureImage(volume.GetTextureId(), 0, volume.pixelFormat, GL_FLOAT,
                          static_cast<GLsizei>(count * sizeof(float)), values.data());
        return values;
    }
    static GLint InternalFormatOf(unsigned texture) {
        GLint format = 0;
        // Asks GL what was really allocated, which the volume's own internalFormat field cannot
        // prove.
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format;
    }
    static std::vector<float> Voxels(const BasicVolumeTexture& volume) {
        return {volume.voxels.begin(), volume.voxels.end()};
    }
};

TEST_F(CopyFilter, CopyOfCTKeepsVoxelsPlacementThresholdsAndWindowInR32F) {
    const auto ct = MakeVoxels("CT", kSize, Ramp(24, 23.0f));
    // Far outside the ramp's values, so a range worked out anew from the copied voxels would not
    // pass for the carried one.
    ct->dataMinimum = -1000.0;
    ct->dataMaximum = 3000.0;
    Scans()->AddVolume(ct);
    ASSERT_TRUE(ct->CreateGLTextures());
    ct->lowerThreshold = 0.25f;
    ct->upperThreshold = 0.75f;
    ct->transferFunction.SetWindowMinimum(0.1f);
    ct->transferFunction.SetWindowMaximum(0.6f);
    LocalPlacement moved;
    moved.translation = glm::dvec4(1.0, 2.0, 3.0, 1.0);
    ct->SetLocalPlacement(moved);
    ct->RebuildTransform();
    const glm::dmat4 transform = ct->GetTransform();
    // Were the placement to leave the transform at identity, the comparison further down would
    // also hold for a copy that was never placed.
    ASSERT_NE(transform, glm::dmat4(1.0));
    // A scale here against a translation above: the two matrices differ, so a copy that mixed them
    // up fails.
    ct->SetFixedMatrix(glm::scale(glm::dmat4(1.0), glm::dvec3(2.0)));

    Run("Copy", {{"Input", "CT"}});
    const auto copy = Result("CT (Copy)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Scans()->GetSelected().lock(), copy);
    EXPECT_EQ(Voxels(*copy), Ramp(24, 23.0f));
    EXPECT_EQ(copy->dimensions, kSize);
    EXPECT_EQ(copy->spacing, ct->spacing);
    EXPECT_EQ(copy->GetTransform(), transform);
    EXPECT_EQ(copy->GetFixedMatrix(), ct->GetFixedMatrix());
    EXPECT_EQ(copy->dataMinimum, -1000.0);
    EXPECT_EQ(copy->dataMaximum, 3000.0);
    EXPECT_EQ(copy->lowerThreshold.load(), 0.25f);
    EXPECT_EQ(copy->upperThreshold.load(), 0.75f);
    EXPECT_EQ(copy->transferFunction.GetWindowMinimum(), 0.1f);
    EXPECT_EQ(copy->transferFunction.GetWindowMaximum(), 0.6f);
    EXPECT_EQ(copy->internalFormat, std::uint32_t(GL_R32F));
    // Stops the test before the two reads below would go to texture name 0.
    ASSERT_NE(copy->GetTextureId(), 0u);
    EXPECT_EQ(InternalFormatOf(copy->GetTextureId()), GL_R32F);
    EXPECT_EQ(ReadTexture(*copy), Ramp(24, 23.0f));
}

// The first copy is still in the scene when the second is made, so the plain name is taken and "
// (2)" is appended. Different texture ids show that the two copies do not share storage.
TEST_F(CopyFilter, SecondCopyGetsANumberedNameAndItsOwnData) {
    Scans()->AddVolume(MakeVoxels("CT", kSize, Ramp(24, 23.0f)));
    Run("Copy", {{"Input", "CT"}});
    Run("Copy", {{"Input", "CT"}});
    const auto first = Result("CT (Copy)");
    const auto second = Result("CT (Copy) (2)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetTextureId(), 0u);
    EXPECT_NE(second->GetTextureId(), first->GetTextureId());
    EXPECT_EQ(ReadTexture(*second), Ramp(24, 23.0f));
}

TEST_F(CopyFilter, CopyOfAnRGBA16FGridVolumeReadsBackEqual) {
    std::vector<float> values(96);
    // Multiples of 1/16 from 0 to 1, which a 16-bit float holds exactly, so the exact comparisons
    // survive the trip through GL_RGBA16F. Value 20, for example, is 3/16 = 0.1875. As 17 is no
    // multiple of 4, the channels do not repeat one another.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i % 17) / 16.0f;
    const auto grid = MakeVoxels("Smudge Grid", kSize, values, GL_RGBA16F);
    grid->pixelFormat = GL_RGBA;
    Objects()->AddVolume(grid);
    ASSERT_TRUE(grid->CreateGLTextures());
    Run("Copy", {{"Input", "Smudge Grid"}});
    const auto copy = Result("Smudge Grid (Copy)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(InternalFormatOf(copy->GetTextureId()), GL_RGBA16F);
    EXPECT_EQ(ReadTexture(*copy), ReadTexture(*grid));
    // The line above would also hold if both reads failed and left -1 in both buffers; comparing
    // with the values put in rules that out.
    EXPECT_EQ(ReadTexture(*copy), values);
}

TEST_F(CopyFilter, CopyOfATextureOnlyVolumeReadsBackEqual) {
    const auto source = MakeVoxels("Gradients", kSize, Ramp(24, 23.0f));
    // Has to come before the voxels are cleared, as the upload takes its values from them.
    ASSERT_TRUE(source->CreateGLTextures());
    // Its values now live on the card alone, as a kernel's result's do.
    source->voxels.clear();
    Scans()->AddVolume(source);
    Run("Copy", {{"Input", "Gradients"}});
    const auto copy = Result("Gradients (Copy)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadTexture(*copy), Ramp(24, 23.0f));
    // The source has no voxels left, so these can have come from its texture only: the copy ends
    // with its values in memory as well as on the card.
    EXPECT_EQ(Voxels(*copy), Ramp(24, 23.0f));
}

}  // namespace
