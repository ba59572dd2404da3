// The joint histogram kernel against a CPU loop of the same pairing: the
// first volume's voxel p meets the second's voxel holding its centre,
// q = floor(((p + 0.5) / size1 carried by the alignment) * size2) (q = p on
// equal grids that are not moved), both
// binned by int(v * bins) with 1 in the last bin; cell (0, 0) cleared and
// the cells divided by the largest.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <random>
#include <vector>

#include "filters/kernels/AlignmentUniform.h"
#include "filters/kernels/JointHistogram.h"
#include "filters/support/KernelVolumes.h"
#include "gl/textures/GLFormats.h"
#include "support/GLTestWindow.h"

namespace {

using kerneltest::IndexOf;
using kerneltest::ScalarVolume;

int BinOf(float v, int bins) { return v == 1.0f ? bins - 1 : int(v * float(bins)); }

std::vector<float> CpuJoint(const BasicVolumeTexture& first, const BasicVolumeTexture& second, int bins) {
    const glm::dmat4 exact = SnappedToIdentity(TextureAlignment(first, second));
    const glm::mat4 alignment(exact);
    const glm::ivec3 size1 = first.dimensions;
    const glm::ivec3 size2 = second.dimensions;
    const bool sameGrid = size1 == size2 && exact == glm::dmat4(1.0);
    std::vector<float> cells(std::size_t(bins) * std::size_t(bins), 0.0f);
    for (int z = 0; z < size1.z; ++z)
        for (int y = 0; y < size1.y; ++y)
            for (int x = 0; x < size1.x; ++x) {
                const glm::vec3 s = (glm::vec3(x, y, z) + 0.5f) / glm::vec3(size1);
                const glm::vec3 t = glm::vec3(alignment * glm::vec4(s, 1.0f));
                const glm::ivec3 q = sameGrid ? glm::ivec3(x, y, z) : glm::ivec3(glm::floor(t * glm::vec3(size2)));
                const bool inside = q.x >= 0 && q.y >= 0 && q.z >= 0 && q.x < size2.x && q.y < size2.y && q.z < size2.z;
                const int a = BinOf(first.voxels[IndexOf(size1, x, y, z)], bins);
                const int b = BinOf(inside ? second.voxels[IndexOf(size2, q.x, q.y, q.z)] : 0.0f, bins);
                if (a >= 0 && a < bins && b >= 0 && b < bins) cells[std::size_t(b) * std::size_t(bins) + std::size_t(a)] += 1.0f;
            }
    cells[0] = 0.0f;
    const float largest = std::max(1.0f, *std::max_element(cells.begin(), cells.end()));
    for (float& c : cells) c /= largest;
    return cells;
}

// Multiples of 1/8 from 0 to 1: bins of their own at 8 bins, 1 included.
BasicVolumeTexture::Pointer Eighths(const char* name, glm::ivec3 d, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> step(0, 8);
    auto volume = ScalarVolume(name, d, [&](int, int, int) { return float(step(generator)) / 8.0f; });
    volume->SetPhysicalSize(glm::dvec3(d));
    return volume;
}

void ExpectCells(const std::vector<float>& gpu, const std::vector<float>& cpu) {
    ASSERT_EQ(gpu.size(), cpu.size());
    for (std::size_t i = 0; i < gpu.size(); ++i) EXPECT_FLOAT_EQ(gpu[i], cpu[i]) << "cell " << i;
}

class JointHistogramKernel : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_F(JointHistogramKernel, VolumeAgainstItselfFillsOnlyTheDiagonal) {
    const auto ct = Eighths("Joint CT", {16, 8, 4}, 3);
    JointHistogramData joint;
    ASSERT_TRUE(ComputeJointHistogram(ct, ct, joint, 8));
    EXPECT_EQ(joint.bins, 8);
    ExpectCells(joint.values, CpuJoint(*ct, *ct, 8));
    for (int b = 0; b < 8; ++b)
        for (int a = 0; a < 8; ++a)
            if (a != b) {
                EXPECT_EQ(joint.values[std::size_t(b * 8 + a)], 0.0f) << a << ", " << b;
            }
    EXPECT_EQ(joint.values[0], 0.0f);
    // Voxels of exactly 1 are counted, in the last bin with those of 7/8.
    const float ones = float(std::count(ct->voxels.begin(), ct->voxels.end(), 1.0f));
    const float sevenths = float(std::count(ct->voxels.begin(), ct->voxels.end(), 7.0f / 8.0f));
    const float sixths = float(std::count(ct->voxels.begin(), ct->voxels.end(), 6.0f / 8.0f));
    ASSERT_GT(ones, 0.0f);
    ASSERT_GT(sixths, 0.0f);
    EXPECT_FLOAT_EQ(joint.values[7 * 8 + 7] * sixths, joint.values[6 * 8 + 6] * (ones + sevenths));
}

TEST_F(JointHistogramKernel, TwoMasksMeetInTheLastBin) {
    // 0/1 masks: without the last bin for 1 every count would be background.
    const auto mask = ScalarVolume("Joint Mask", {8, 8, 4}, [](int x, int, int) { return x < 4 ? 1.0f : 0.0f; });
    JointHistogramData joint;
    ASSERT_TRUE(ComputeJointHistogram(mask, mask, joint, 2));
    EXPECT_EQ(joint.values, (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(JointHistogramKernel, MovedSecondVolumeIsReadWhereItLies) {
    const auto first = Eighths("Joint First", {16, 8, 8}, 5);
    const auto second = Eighths("Joint Second", {16, 8, 8}, 9);
    // Quarter-voxel steps keep every voxel centre clear of a voxel edge.
    second->SetFixedMatrix(glm::translate(glm::dmat4(1.0), glm::dvec3(2.25, -1.25, 0.25)));
    const glm::dmat4 alignment = second->GetTextureMatrix() * glm::inverse(first->GetTextureMatrix());
    ASSERT_NE(alignment, glm::dmat4(1.0));
    JointHistogramData joint;
    ASSERT_TRUE(ComputeJointHistogram(first, second, joint, 8));
    ExpectCells(joint.values, CpuJoint(*first, *second, 8));
    // Without the move the pairing would differ.
    second->SetFixedMatrix(glm::dmat4(1.0));
    EXPECT_NE(CpuJoint(*first, *second, 8), joint.values);
}

// A ramp of one voxel per slice, one bin per slice: every slice meets
// itself, so nothing lies off the diagonal. Reading the slice below on some
// depths (a truncated, nearly whole coordinate) would put counts beside it.
TEST_F(JointHistogramKernel, RampAgainstItselfFillsOnlyTheDiagonalAtEveryDepth) {
    for (const int depth : {2, 17, 100, 150, 256, 300}) {
        SCOPED_TRACE(depth);
        const auto ramp = ScalarVolume("Joint Ramp", {1, 1, depth},
                                       [&](int, int, int z) { return (float(z) + 0.5f) / float(depth); });
        ramp->SetPhysicalSize(glm::dvec3(1.0, 1.0, depth));
        JointHistogramData joint;
        ASSERT_TRUE(ComputeJointHistogram(ramp, ramp, joint, depth));
        std::size_t offDiagonal = 0, onDiagonal = 0;
        for (int b = 0; b < depth; ++b)
            for (int a = 0; a < depth; ++a) {
                const float cell = joint.values[std::size_t(b) * std::size_t(depth) + std::size_t(a)];
                (a == b ? onDiagonal : offDiagonal) += cell != 0.0f ? 1 : 0;
            }
        EXPECT_EQ(offDiagonal, 0u);
        // Cell (0, 0) is cleared; every other slice has its own bin.
        EXPECT_EQ(onDiagonal, std::size_t(depth - 1));
    }
}

TEST_F(JointHistogramKernel, FirstVolumeSmallerThanAGroupCountsOnlyItsVoxels) {
    // The launch covers 8 x 8 x 4 invocations; those past the 5 x 5 x 3
    // voxels would count as first-volume bin 0 against the second's 0.5.
    const auto first = ScalarVolume("Joint Small", {5, 5, 3}, [](int x, int y, int z) {
        return float((x + y + z) % 4 + 1) / 8.0f;
    });
    first->SetPhysicalSize(glm::dvec3(5, 5, 3));
    const auto second = ScalarVolume("Joint Half", {8, 8, 4}, [](int, int, int) { return 0.5f; });
    second->SetPhysicalSize(glm::dvec3(5, 5, 3));
    JointHistogramData joint;
    ASSERT_TRUE(ComputeJointHistogram(first, second, joint, 8));
    const std::vector<float> expected = CpuJoint(*first, *second, 8);
    ExpectCells(joint.values, expected);
    for (int b = 0; b < 8; ++b) EXPECT_EQ(joint.values[std::size_t(b * 8)], 0.0f) << "first-volume bin 0, " << b;
}

TEST_F(JointHistogramKernel, RefusalsLeaveNoHistogram) {
    const auto ct = Eighths("Joint Refused", {8, 8, 4}, 1);
    const auto colour = kerneltest::VectorVolume("Joint Colour", {8, 8, 4}, [](int, int, int) {
        return glm::vec4(0.5f);
    });
    JointHistogramData joint;
    ASSERT_TRUE(ComputeJointHistogram(ct, ct, joint, 4));
    EXPECT_FALSE(ComputeJointHistogram(ct, colour, joint, 4));
    EXPECT_TRUE(joint.values.empty());
    EXPECT_EQ(joint.bins, 0);
    EXPECT_FALSE(ComputeJointHistogram(colour, ct, joint, 4));
    EXPECT_FALSE(ComputeJointHistogram(ct, nullptr, joint, 4));
    EXPECT_FALSE(ComputeJointHistogram(ct, ct, joint, 0));
    EXPECT_FALSE(ComputeJointHistogram(ct, ct, joint, GL::GetMaxTextureSize() + 1));
    EXPECT_TRUE(joint.values.empty());
    EXPECT_EQ(joint.bins, 0);
}

}  // namespace
