// The non-maximum-suppression kernel: a ramp's gradients suppressed inside,
// zero gradients, a one-voxel ridge, equal neighbours, refusals.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/NonMaxSuppression.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// Checks the kernel that thins gradients to their ridges: a voxel keeps its length only if it is
// strictly greater than that of both neighbours along the gradient, and becomes 0 otherwise. The
// input holds the direction in xyz and the length in w, and the kernel compares w as given.
// Suppress runs the kernel into a new single-channel volume and reads it back. The tests build
// gradients by hand, except for the ramp, which goes through ComputeGradientCentralDifferences
// first.
class NonMaxSuppressionKernel : public filtertest::FilterFixture {
protected:
    std::vector<float> Suppress(const BasicVolumeTexture::Pointer& gradients) {
        const auto output = kerneltest::EmptyLike(gradients, "Non-Max Suppressed", GL_R32F);
        EXPECT_TRUE(ComputeNonMaxSuppression(MakeNonMaxSuppressionProgram(), gradients, output));
        return kerneltest::ReadVolume(output, 1);
    }
};

TEST_F(NonMaxSuppressionKernel, RampGradientsAreSuppressedInside) {
    const glm::ivec3 d{10, 8, 6};
    const auto ramp = kerneltest::ScalarVolume("Ramp", d, [](int x, int, int) { return float(x); });
    const auto gradients = kerneltest::EmptyLike(ramp, "Gradients", GL_RGBA32F);
    ASSERT_TRUE(ComputeGradientCentralDifferences(ramp, gradients));
    // Inside a ramp the lengths are all equal, so each voxel ties with its neighbours and is
    // suppressed. The loop over x starts at 2 and ends 3 short of the size, so the neighbours
    // compared are not on the x faces either.
    const std::vector<float> kept = Suppress(gradients);
    // Inside: the faces read 0 beyond them, which gives their gradients
    // other directions and lengths.
    for (int z = 1; z < d.z - 1; ++z)
        for (int y = 1; y < d.y - 1; ++y)
            for (int x = 2; x < d.x - 2; ++x) EXPECT_EQ(kept[IndexOf(d, x, y, z)], 0.0f) << x << "," << y << "," << z;
}

TEST_F(NonMaxSuppressionKernel, ZeroGradientGivesZeroEvenWithALength) {
    const glm::ivec3 d{8, 8, 4};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto gradients = kerneltest::VectorVolume("Gradients", d, [&](int x, int y, int z) {
        // A length of 5 among zeros would win any comparison of lengths, but a zero vector has no
        // direction to compare along. The same must hold for the NaN component below.
        if (x == 3 && y == 3 && z == 1) return glm::vec4(0.0f, 0.0f, 0.0f, 5.0f);
        if (x == 5 && y == 5 && z == 2) return glm::vec4(nan, 0.0f, 0.0f, 5.0f);
        return glm::vec4(0.0f);
    });
    const std::vector<float> kept = Suppress(gradients);
    EXPECT_EQ(kept[IndexOf(d, 3, 3, 1)], 0.0f);
    EXPECT_EQ(kept[IndexOf(d, 5, 5, 2)], 0.0f);
}

TEST_F(NonMaxSuppressionKernel, OneVoxelRidgeIsKeptAndEqualNeighboursSuppressEachOther) {
    const glm::ivec3 d{10, 6, 4};
    // Gradients along x; lengths 0.2 0.5 1.0 0.5 | 0.7 0.7 | along x.
    const float lengths[10] = {0.0f, 0.2f, 0.5f, 1.0f, 0.5f, 0.1f, 0.7f, 0.7f, 0.1f, 0.0f};
    const auto gradients = kerneltest::VectorVolume("Gradients", d, [&](int x, int, int) {
        const float w = lengths[x];
        return glm::vec4(w, 0.1f * w, 0.0f, w);
    });
    const std::vector<float> kept = Suppress(gradients);
    for (int x = 0; x < d.x; ++x) {
        const float expected = x == 3 ? 1.0f : 0.0f;
        EXPECT_EQ(kept[IndexOf(d, x, 2, 1)], expected) << x;
    }
}

TEST_F(NonMaxSuppressionKernel, DiagonalGradientComparesDiagonalNeighbours) {
    const glm::ivec3 d{8, 8, 4};
    // Lengths peak on the diagonal x + y = 7, gradient along (1, 1, 0).
    const auto gradients = kerneltest::VectorVolume("Gradients", d, [](int x, int y, int) {
        // At (3, 4) the length is 1, while (2, 3) and (4, 5) have 1 / (1 + 2) = 1/3, so it is
        // kept.
        const float w = 1.0f / (1.0f + float(std::abs(x + y - 7)));
        return glm::vec4(w, w, 0.0f, w);
    });
    const std::vector<float> kept = Suppress(gradients);
    // The diagonal's neighbours along (1, 1) are two steps off it.
    EXPECT_EQ(kept[IndexOf(d, 3, 4, 1)], 1.0f);
    // At (4, 4) the length is 1/2. It exceeds the 1/4 at (5, 5) but only equals the 1/2 at (3, 3),
    // and a tie suppresses.
    EXPECT_EQ(kept[IndexOf(d, 4, 4, 1)], 0.0f);
}

TEST_F(NonMaxSuppressionKernel, MissingVolumeIsRefused) {
    const auto gradients = kerneltest::VectorVolume("Gradients", {4, 4, 4}, [](int, int, int) { return glm::vec4(1); });
    EXPECT_FALSE(ComputeNonMaxSuppression(MakeNonMaxSuppressionProgram(), gradients, nullptr));
    EXPECT_FALSE(ComputeNonMaxSuppression(MakeNonMaxSuppressionProgram(), nullptr, gradients));
}

}  // namespace
