// A GPU filter's result made from a filter run's own thread: its textures'
// storage in one main-thread step, its data texture cleared in slabs of
// slices (glTexSubImage3D), each slab one step of a frame's task drain, so
// frames are drawn between them; nothing is computed from the empty data.
// The texture read back is whole and correct: every voxel of every slice 0,
// also where the storage held other values before. The slab budget is 0
// here: one slice a slab, the most steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/KernelRun.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gl/textures/GLFormats.h"

namespace {

// A filter of the tests whose callback runs on the run's own thread, as the
// GPU filters' callbacks do.
class RunThreadFilter : public FilterInterface {
public:
    RunThreadFilter() : FilterInterface("~gpu result slabs") {
        runsOffMainThread = true;
        callback = [this](ParameterMap) {
            if (body) body();
        };
        Register(name, this);
    }
    std::function<void()> body;
};

RunThreadFilter& TheRunThreadFilter() {
    static RunThreadFilter filter;
    return filter;
}

constexpr glm::ivec3 kSize{12, 10, 9};

class GpuResultSlabs : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        SetSlabBudgetForTesting(0.0);
    }
    void TearDown() override {
        TheRunThreadFilter().body = nullptr;
        SetSlabBudgetForTesting(std::nullopt);
        FilterFixture::TearDown();
    }
    // The body run as the filter form runs a filter: the frames' drains
    // until it has ended; their count.
    int DrainsOfRun(std::function<void()> body) {
        TheRunThreadFilter().body = std::move(body);
        const FramedRun run = RunInFrames(TheRunThreadFilter(), {}, 1000);
        EXPECT_TRUE(run.started);
        return int(run.counts.size());
    }
    // kSize voxels numbered 1, 2, 3 ... in voxel order, uploaded, in the
    // scans.
    BasicVolumeTexture::Pointer AddNumbered(const char* name) {
        std::vector<float> values(std::size_t(kSize.x) * kSize.y * kSize.z);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.0f + float(i);
        const auto volume = MakeVoxels(name, kSize, values);
        Scans()->AddVolume(volume);
        EXPECT_TRUE(volume->CreateGLTextures());
        return volume;
    }
};

TEST_F(GpuResultSlabs, ClearTheWholeDataTextureASliceAStep) {
    const auto volume = AddNumbered("Numbered");
    ASSERT_NE(kerneltest::ReadVolume(volume, 1), std::vector<float>(std::size_t(kSize.x) * kSize.y * kSize.z, 0.0f));
    bool cleared = false;
    const int drains = DrainsOfRun([&] { cleared = ClearDataInSlabs(*volume); });
    EXPECT_TRUE(cleared);
    EXPECT_GE(drains, kSize.z) << "one slice a step";
    const std::vector<float> read = kerneltest::ReadVolume(volume, 1);
    ASSERT_EQ(read.size(), std::size_t(kSize.x) * kSize.y * kSize.z);
    const auto first = std::find_if(read.begin(), read.end(), [](float v) { return v != 0.0f; });
    EXPECT_EQ(first, read.end()) << "voxel " << (first - read.begin()) << " left at " << *first;
}

TEST_F(GpuResultSlabs, ClearNothingWithoutADataTextureOfTheVolumesSize) {
    const auto volume = AddNumbered("Numbered");
    volume->dimensions.z += 1;
    bool cleared = true;
    DrainsOfRun([&] { cleared = ClearDataInSlabs(*volume); });
    volume->dimensions.z -= 1;
    EXPECT_FALSE(cleared);
    EXPECT_EQ(kerneltest::ReadVolume(volume, 1).front(), 1.0f) << "left as it was";
}

// The result's textures have the input's size and formats, its data
// texture reads 0 whole, and it is made in as many steps as it has slices
// and one more for the storage; its histogram is left for the adding.
TEST_F(GpuResultSlabs, MakeTheResultsTexturesOverSeveralFrames) {
    for (const GLenum format : {GLenum(GL_R32F), GLenum(GL_RGBA32F)}) {
        const int channels = GL::ComponentCount(format);
        const std::string inputName = "Input " + std::to_string(channels);
        const auto input = AddNumbered(inputName.c_str());
        BasicVolumeTexture::Pointer result;
        const int drains = DrainsOfRun([&] { result = MakeGpuResult(input, "Made", format); });
        ASSERT_NE(result, nullptr) << channels << " components";
        EXPECT_GE(drains, kSize.z + 1);
        EXPECT_EQ(result->name, inputName + " Made");
        const std::array<int, 3> size{kSize.x, kSize.y, kSize.z};
        EXPECT_EQ(GL::GetTextureSize(result->GetTextureId()), size);
        EXPECT_EQ(GL::GetTextureInternalFormat(result->GetTextureId()), format);
        ASSERT_TRUE(result->gradientTexture && result->maskTexture);
        EXPECT_EQ(GL::GetTextureSize(result->gradientTexture->GetId()), size);
        EXPECT_EQ(GL::GetTextureSize(result->maskTexture->GetId()), size);
        EXPECT_EQ(kerneltest::ReadVolume(result, channels),
                  std::vector<float>(std::size_t(kSize.x) * kSize.y * kSize.z * std::size_t(channels), 0.0f));
        EXPECT_TRUE(result->uploaded) << "the set does not make its textures again";
    }
}

}  // namespace
