// The equalisation kernel against a CPU table and lookup built from the same
// GPU histogram (NormalizeToMax over the volume's bins, cumulated and
// stretched), the voxels binned by int(v * (bins - 1)); the named table
// texture kept and reused between runs.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "filters/kernels/HistogramEqualization.h"
#include "filters/support/KernelVolumes.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/textures/TextureManager.h"
#include "support/GLTestWindow.h"

namespace {

using kerneltest::ScalarVolume;

// Equalizes small volumes on the GPU and compares them with a lookup done on the CPU. CpuEqualized
// shares the GPU histogram and EqualizationTable with the test but looks up each voxel itself, so
// the comparison covers the lookup, and separate checks cover what the table holds. The level
// count sets the number of bins and has to be in place before either side runs. Table textures are
// kept under the volume's name, so the tests give their volumes different names.
constexpr glm::ivec3 kSize{12, 10, 6};

// The voxels looked up in the table built from the GPU histogram.
std::vector<float> CpuEqualized(const BasicVolumeTexture& volume, std::vector<float>* tableOut = nullptr) {
    GLSLHistogram histogram;
    std::vector<float> counts;
    EXPECT_TRUE(histogram.Calculate(volume.GetTextureId(), counts, HistogramBinsForLevels(volume.levelCount),
                                    HistogramFlags::NormalizeToMax));
    const std::vector<float> table = EqualizationTable(counts);
    // An entry takes four floats, and the lookup reads the first of them.
    const int entries = int(table.size() / 4);
    std::vector<float> out;
    for (float v : volume.voxels) {
        // With 64 entries 0.5 gives int(31.5) = 31 and 1 gives 63, the last entry. The cast cuts
        // towards zero, so a value just below 0 still lands in bin 0, and an index outside the
        // table yields 0.
        const int index = int(v * float(entries - 1));
        out.push_back(index >= 0 && index < entries ? table[std::size_t(index) * 4] : 0.0f);
    }
    if (tableOut) *tableOut = table;
    return out;
}

class HistogramEqualizationKernel : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }

    // Voxels from the generator, 64 levels (so 64 bins), uploaded.
    static BasicVolumeTexture::Pointer Volume(const char* name, float low, float high, float zeroShare) {
        std::mt19937 generator(11);
        std::uniform_real_distribution<float> value(low, high);
        std::bernoulli_distribution zero(zeroShare);
        auto volume = ScalarVolume(name, kSize, [&](int x, int y, int z) {
            // The distribution leaves out its upper end, so one voxel is fixed at high. With high
            // at 1 this fills the last bin and gives voxel 0 a known result.
            if (x == 0 && y == 0 && z == 0) return high;
            return zero(generator) ? 0.0f : value(generator);
        });
        volume->levelCount = 64;
        return volume;
    }

    static std::vector<float> Equalize(const BasicVolumeTexture::Pointer& input) {
        const auto output = kerneltest::EmptyLike(input, "(Histogram Equalized)", GL_R32F);
        EXPECT_TRUE(ComputeHistogramEqualization(MakeEqualizationProgram(), input, output));
        return kerneltest::ReadVolume(output, 1);
    }
};

TEST_F(HistogramEqualizationKernel, BackgroundKeepsThePlainCumulative) {
    const auto ct = Volume("Equalize Background", 0.0f, 1.0f, 0.3f);
    std::vector<float> table;
    const std::vector<float> expected = CpuEqualized(*ct, &table);
    EXPECT_EQ(Equalize(ct), expected);
    // Bin 0 is occupied, so nothing is stretched: the table is the cumulative.
    float running = 0.0f;
    const float total = float(ct->voxels.size());
    // The count runs on from bin to bin and is divided by the 720 voxels. If bin 0 held 216 of
    // them, its entry would be 0.3.
    for (std::size_t i = 0; i < table.size() / 4; ++i) {
        for (float v : ct->voxels)
            if (int(v * 63.0f) == int(i)) running += 1.0f;
        EXPECT_NEAR(table[i * 4], running / total, 1e-5f) << "bin " << i;
    }
    // The voxel of exactly 1 maps to 1.
    EXPECT_EQ(expected[0], 1.0f);
    // The volume keeps a refreshed histogram of its own.
    EXPECT_EQ(ct->histogram.size(), std::size_t(64 * 4));
}

TEST_F(HistogramEqualizationKernel, LowestOccupiedBinMapsToZeroWithoutBackground) {
    // 0.25 * 63 = 15.75, so bins 0 to 14 stay empty and the table has to be stretched.
    const auto ct = Volume("Equalize Raised", 0.25f, 0.9f, 0.0f);
    const std::vector<float> result = Equalize(ct);
    EXPECT_EQ(result, CpuEqualized(*ct));
    const float lowest = *std::min_element(ct->voxels.begin(), ct->voxels.end());
    // Voxels are matched by bin, not by value, because all that share the lowest bin read the same
    // entry.
    for (std::size_t i = 0; i < result.size(); ++i)
        if (int(ct->voxels[i] * 63.0f) == int(lowest * 63.0f)) {
            EXPECT_EQ(result[i], 0.0f) << "voxel " << i;
        }
    EXPECT_EQ(*std::max_element(result.begin(), result.end()), 1.0f);
}

TEST_F(HistogramEqualizationKernel, OneOccupiedBinGivesOnesAndNoNaN) {
    // All voxels fall into bin 31, where the cumulative is already 1. Stretching from that value
    // up to 1 would divide zero by zero.
    const auto flat = ScalarVolume("Equalize Flat", kSize, [](int, int, int) { return 0.5f; });
    flat->levelCount = 64;
    const std::vector<float> result = Equalize(flat);
    for (float v : result) {
        ASSERT_FALSE(std::isnan(v));
        ASSERT_EQ(v, 1.0f);
    }
}

TEST_F(HistogramEqualizationKernel, SecondRunReusesTheNamedTable) {
    const auto ct = Volume("Equalize Twice", 0.0f, 1.0f, 0.2f);
    const String name = EqualizationTableName("Equalize Twice");
    EXPECT_EQ(name, "Equalize Twice 1D Histogram");
    Equalize(ct);
    auto handle = TextureManager::Instance().Get(name);
    // The id is kept because the handle is released before the next run. Each Get in this test is
    // matched by a Release before the kernel runs again.
    const GLuint first = handle->GetId();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(handle->GetWidth(), 64);
    TextureManager::Instance().Release(handle);
    Equalize(ct);
    handle = TextureManager::Instance().Get(name);
    EXPECT_EQ(handle->GetId(), first);
    TextureManager::Instance().Release(handle);
    // Another bin count: the table takes the new width.
    ct->levelCount = 100;
    EXPECT_EQ(Equalize(ct), CpuEqualized(*ct));
    handle = TextureManager::Instance().Get(name);
    // The id may stay or change when the width does, so only a valid texture is asked for.
    EXPECT_NE(handle->GetId(), 0u);
    EXPECT_EQ(handle->GetWidth(), 100);
    TextureManager::Instance().Release(handle);
}

TEST_F(HistogramEqualizationKernel, RefusesColourAndMissingVolumes) {
    const auto colour = kerneltest::VectorVolume("Equalize Colour", kSize, [](int, int, int) { return glm::vec4(0.5f); });
    // Gives the output its size and is the valid input of the last call, where only the output is
    // missing.
    const auto ct = Volume("Equalize Output", 0.0f, 1.0f, 0.2f);
    const auto output = kerneltest::EmptyLike(ct, "(Histogram Equalized)", GL_R32F);
    EXPECT_FALSE(ComputeHistogramEqualization(MakeEqualizationProgram(), colour, output));
    EXPECT_FALSE(ComputeHistogramEqualization(MakeEqualizationProgram(), nullptr, output));
    EXPECT_FALSE(ComputeHistogramEqualization(MakeEqualizationProgram(), ct, nullptr));
}

}  // namespace
