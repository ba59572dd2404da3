// The gradient and threshold-mask kernels read back from the graphics card
// against the CPU rules, on a volume whose sides are no multiples of the
// kernels' group size, for both data formats a volume comes in; and the
// masking of the voxels in memory.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "gl/textures/TextureHandle.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/support/GpuVolumes.h"

namespace {

using testvolumes::Index;

// Three different sides, so mixed up axes show as mismatches; 13 * 9 * 5 = 585 voxels.
constexpr glm::ivec3 Odd{13, 9, 5};
// Deeper than the run of voxels one kernel invocation walks along z, and
// ending part way into a run.
constexpr glm::ivec3 Deep{5, 3, 37};

// Returns one RGBA texel per voxel in the order of voxels. The buffer is sized by voxels.size(),
// so this fits volumes with one float per voxel only.
std::vector<glm::vec4> ReadGradient(const BasicVolumeTexture& volume) {
    std::vector<glm::vec4> texels(volume.voxels.size());
    // Shader image writes are not ordered with later reads by themselves; without the barrier the
    // read could return texels from before the kernel ran.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(volume.GetGradientTextureId(), 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(glm::vec4)),
                      texels.data());
    return texels;
}

std::vector<std::uint8_t> ReadMaskBytes(const BasicVolumeTexture& volume) {
    // Filled with 7, which is neither of the mask values 0 and 255, so a read that delivers
    // nothing shows up as mismatches.
    std::vector<std::uint8_t> bytes(volume.voxels.size(), 7);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    // With the default alignment of 4, each row of 13 bytes would be padded to 16. The read would
    // then need more than the 585 bytes given and fail.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(volume.GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(bytes.size()), bytes.data());
    return bytes;
}

// Half floats keep 11 significant bits; the gradient is stored in them.
float HalfTolerance(float expected) { return std::max(std::abs(expected) * 1.0f / 1024.0f, 1e-4f); }

// The parameter is the internal format passed to testvolumes::MakeVolume, so each test runs once
// with half floats and once with full floats.
class VolumeKernels : public testing::TestWithParam<GLenum> {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

// Any format other than GL_R16F is named Float. A third format needs a name of its own here,
// because test names within one instantiation must be unique.
std::string FormatName(const testing::TestParamInfo<GLenum>& info) {
    return info.param == GL_R16F ? "HalfFloat" : "Float";
}

TEST_P(VolumeKernels, GradientEqualsTheSobelOfTheVoxelsWithZerosOutside) {
    for (const glm::ivec3 shape : {Odd, Deep}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape.x << " x " << shape.y << " x " << shape.z);
        // The same values feed the upload and the CPU rule, so they must survive storage in
        // GL_R16F unchanged.
        const std::vector<float> values =
            testvolumes::RandomHalfExactValues(std::size_t(shape.x) * shape.y * shape.z, 11);
        auto volume = testvolumes::MakeVolume(shape, GetParam(), [&](std::size_t i) { return values[i]; });
        ASSERT_TRUE(volume->CreateGLTextures());
        const std::vector<glm::vec4> expected = testvolumes::CpuSobel(values, shape);
        // Nothing here calls ComputeGradients(): CreateGLTextures() alone must have filled the
        // gradient texture.
        const std::vector<glm::vec4> actual = ReadGradient(*volume);
        int mismatches = 0;
        for (int z = 0; z < shape.z; ++z)
            for (int y = 0; y < shape.y; ++y)
                for (int x = 0; x < shape.x; ++x) {
                    const std::size_t i = Index(shape, x, y, z);
                    for (int c = 0; c < 4; ++c) {
                        // The count rises only for a component out of tolerance, and from the
                        // tenth on nothing more is printed, while the total is still checked
                        // below. An expected 2.0 may be off by 2/1024, about 0.002; below about
                        // 0.1 the fixed 1e-4 applies.
                        if (std::abs(actual[i][c] - expected[i][c]) > HalfTolerance(expected[i][c]) &&
                            ++mismatches < 10)
                            ADD_FAILURE() << "voxel (" << x << ", " << y << ", " << z << ") component " << c
                                          << ": " << actual[i][c] << " instead of " << expected[i][c];
                    }
                }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_P(VolumeKernels, GradientOfAConstantVolumeIsZeroInsideAndPointsInwardsAtTheFaces) {
    auto volume = testvolumes::MakeVolume(Odd, GetParam(), [](std::size_t) { return 0.5; });
    ASSERT_TRUE(volume->CreateGLTextures());
    const std::vector<glm::vec4> actual = ReadGradient(*volume);
    // The middle voxel has all its neighbours, so equal weights of opposite sign cancel exactly.
    const glm::vec4 inside = actual[Index(Odd, 6, 4, 2)];
    EXPECT_EQ(inside, glm::vec4(0.0f));
    // At x = 0 the missing neighbours read 0: a rise of 0.5 over the 16
    // weights of the x kernel's positive side, scaled by 1/16.
    const glm::vec4 face = actual[Index(Odd, 0, 4, 2)];
    EXPECT_NEAR(face.x, 0.5f, 1e-3f);
    // Along y and z the missing x neighbours are absent equally on both sides, so the differences
    // still cancel and exact zeros can be asked for.
    EXPECT_EQ(face.y, 0.0f);
    EXPECT_EQ(face.z, 0.0f);
}

TEST_P(VolumeKernels, ThresholdMaskKeepsVoxelsBetweenBothBoundsInclusive) {
    // The bounds are 0.25 and 0.75. They and their neighbours 255/1024 and 769/1024 are exact in
    // half floats too, so rounding cannot move a voxel across a bound.
    constexpr float Lower = 256.0f / 1024.0f, Upper = 768.0f / 1024.0f;
    for (const glm::ivec3 shape : {Odd, Deep}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape.x << " x " << shape.y << " x " << shape.z);
        std::vector<float> values = testvolumes::RandomHalfExactValues(std::size_t(shape.x) * shape.y * shape.z, 5);
        // Both bounds themselves, and their neighbours one step outside.
        values[0] = Lower;
        values[1] = Upper;
        values[2] = Lower - 1.0f / 1024.0f;
        values[3] = Upper + 1.0f / 1024.0f;
        // The last voxel, index 584 for Odd and 554 for Deep, must be kept, which shows that the
        // kernel reaches the far corner. For Deep that corner lies in the unfinished run.
        values.back() = Upper;
        auto volume = testvolumes::MakeVolume(shape, GetParam(), [&](std::size_t i) { return values[i]; });
        ASSERT_TRUE(volume->CreateGLTextures());
        // The thresholds are set before ThresholdBinaryProgram(), which makes the mask from them.
        volume->lowerThreshold = Lower;
        volume->upperThreshold = Upper;
        ASSERT_TRUE(volume->ThresholdBinaryProgram());
        const std::vector<std::uint8_t> mask = ReadMaskBytes(*volume);
        int mismatches = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Only values strictly outside give 0; a voxel equal to a bound gives 255.
            const std::uint8_t expected = values[i] < Lower || values[i] > Upper ? 0 : 255;
            if (mask[i] != expected && ++mismatches < 10)
                ADD_FAILURE() << "voxel " << i << " of value " << values[i] << ": " << int(mask[i]);
        }
        EXPECT_EQ(mismatches, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(DataFormats, VolumeKernels, testing::Values(GLenum(GL_R16F), GLenum(GL_R32F)), FormatName);

// Not parameterised: these tests choose their own formats.
class VolumeKernelRefusals : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_F(VolumeKernelRefusals, KernelsNeedTexturesAndOneComponent) {
    auto volume = testvolumes::MakeVolume(Odd, GL_R32F, [](std::size_t) { return 0.5; });
    // No CreateGLTextures() call has been made yet, so both kernels must return false.
    EXPECT_FALSE(volume->ComputeGradients());
    EXPECT_FALSE(volume->ThresholdBinaryProgram());
    auto vectors = testvolumes::MakeVolume(Odd, GL_RGBA32F, [](std::size_t) { return 0.5; });
    vectors->pixelFormat = GL_RGBA;
    // An RGBA upload reads four floats per position, so the 585 voxels must grow to 2340 before
    // the textures are made.
    vectors->voxels.resize(vectors->voxels.size() * 4, 0.5f);
    // The textures have to exist here, so that the refusals below come from the four components
    // and not from missing textures.
    ASSERT_TRUE(vectors->CreateGLTextures());
    EXPECT_FALSE(vectors->ComputeGradients());
    EXPECT_FALSE(vectors->ThresholdBinaryProgram());
}

TEST_F(VolumeKernelRefusals, ApplyMaskClearsVoxelsOutsideTheMaskAndNothingWithoutOne) {
    const std::vector<float> values = testvolumes::RandomHalfExactValues(std::size_t(Odd.x) * Odd.y * Odd.z, 3);
    auto unmasked = testvolumes::MakeVolume(Odd, GL_R32F, [&](std::size_t i) { return values[i]; });
    // This volume has no mask texture, and masking must then leave every voxel as it was.
    unmasked->ApplyMask();
    EXPECT_EQ(std::vector<float>(unmasked->voxels.begin(), unmasked->voxels.end()), values);

    auto volume = testvolumes::MakeVolume(Odd, GL_R32F, [&](std::size_t i) { return values[i]; });
    ASSERT_TRUE(volume->CreateGLTextures());
    volume->lowerThreshold = 0.5f;
    volume->upperThreshold = 1.0f;
    ASSERT_TRUE(volume->ThresholdBinaryProgram());
    // Changes the voxels in memory by the mask just computed; values keeps the originals to
    // compare with.
    volume->ApplyMask();
    // Only the lower bound is checked, which is right as long as no value exceeds the upper
    // threshold of 1.0. A voxel of 0.25 becomes 0, while one of exactly 0.5 stays.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(volume->voxels[i], values[i] < 0.5f ? 0.0f : values[i]) << "voxel " << i;
}

}  // namespace
