// The GPU filters started as the filter form starts them (the one-pass ones,
// the hysteresis with its growth or its passes, the histogram equalisation
// after its whole histogram): the filter runs on its own thread and its
// kernel goes in slabs of slices,
// each one step of a frame's task drain, so frames are drawn between the
// slabs, the progress bar moves a slab at a time, and the result is the one
// the same filter gives when it runs whole on the main thread. The slab
// budget is set to 0 here: one group layer a slab, the most steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "filters/kernels/KernelRun.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/ProgressBarControl.h"

namespace {

struct SlabCase {
    const char* label;
    const char* filter;
    ParameterMap parameters;
    const char* result;
    int components;
    // Whether the input is the gradient of the scan (a four-channel volume).
    bool ofGradients;
};

void PrintTo(const SlabCase& c, std::ostream* os) { *os << c.label; }

// 48 slices: several group layers for every kernel's local size.
constexpr glm::ivec3 kSize{24, 20, 48};

class GpuSlabFrames : public filtertest::FilterFixture, public ::testing::WithParamInterface<SlabCase> {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        SetSlabBudgetForTesting(0.0);
    }
    void TearDown() override {
        SetSlabBudgetForTesting(std::nullopt);
        FilterFixture::TearDown();
    }
    // A smooth ramp with a ball in it, 0 to 1, uploaded, in the scans.
    BasicVolumeTexture::Pointer AddScanVolume(const char* name) {
        std::vector<float> values(std::size_t(kSize.x) * kSize.y * kSize.z);
        std::size_t i = 0;
        for (int z = 0; z < kSize.z; ++z)
            for (int y = 0; y < kSize.y; ++y)
                for (int x = 0; x < kSize.x; ++x) {
                    const float ball = glm::length(glm::vec3(x - 12, y - 10, z - 24)) < 9.0f ? 0.5f : 0.0f;
                    values[i++] = ball + 0.5f * float(z) / float(kSize.z) + 0.01f * float(x % 3);
                }
        const auto volume = MakeVoxels(name, kSize, values);
        Scans()->AddVolume(volume);
        EXPECT_TRUE(volume->CreateGLTextures());
        return volume;
    }
};

TEST_P(GpuSlabFrames, RunASlabAFrameWithTheProgressFollowingAndGiveTheWholeRunsResult) {
    const SlabCase& c = GetParam();
    AddScanVolume("CT");
    if (c.ofGradients) {
        Run("Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}});
        ASSERT_NE(Result("CT Gradients"), nullptr);
    }
    Run(c.filter, c.parameters);
    const auto whole = Result(c.result);
    ASSERT_NE(whole, nullptr) << "the run on the main thread";
    const std::vector<float> expected = kerneltest::ReadVolume(whole, c.components);

    const FilterInterface* filter = FilterInterface::Find(c.filter);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->runsOffMainThread);
    const FramedRun run = RunInFrames(*filter, c.parameters, 2000);
    ASSERT_TRUE(run.started) << "the task starts with its progress form";
    const std::vector<int>& counts = run.counts;
    const int drains = int(counts.size());
    EXPECT_FALSE(FilterTask::IsRunning());

    // Making the result, at least three slabs, the read-back and the adding.
    EXPECT_GE(drains, 6);
    const int during = int(std::count_if(counts.begin(), counts.end(), [&](int n) {
        return n > 0 && n < run.total;
    }));
    EXPECT_GE(during, 3) << "the bar shows the slabs done while the run goes on";
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << "the bar never goes back";

    const auto sliced = Result(std::string(c.result) + " (2)");
    ASSERT_NE(sliced, nullptr) << "the run in frames adds its result";
    EXPECT_EQ(kerneltest::ReadVolume(sliced, c.components), expected);
    EXPECT_EQ(sliced->voxels.size(), whole->voxels.size()) << "the voxels read back";
    EXPECT_TRUE(std::equal(sliced->voxels.begin(), sliced->voxels.end(), whole->voxels.begin(), whole->voxels.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, GpuSlabFrames,
    ::testing::Values(
        SlabCase{"CentralDifferences", "Gradient", {{"Input", "CT"}, {"Method", "Central Differences"}},
                 "CT Gradients", 4, false},
        SlabCase{"Sobel", "Gradient", {{"Input", "CT"}, {"Method", "Sobel Kernel (3x3x3)"}}, "CT Gradients", 4,
                 false},
        SlabCase{"GradientMagnitude", "Gradient Magnitude", {{"Input", "CT Gradients"}},
                 "CT Gradients Gradient Magnitude", 1, true},
        SlabCase{"NonMaximalSuppression", "Non-Maximal Suppression", {{"Input", "CT Gradients"}},
                 "CT Gradients Non-Max Suppressed", 1, true},
        SlabCase{"Downsample", "Downsample", {{"Input", "CT"}}, "CT Downsampled", 1, false},
        SlabCase{"PerVoxel1", "Per-Voxel Operations (1 Texture)", {{"Input", "CT"}, {"Method", "Square Root"}},
                 "CT Per Voxel", 1, false},
        SlabCase{"PerVoxel1Arg", "Per-Voxel Operations (1 Texture, 1 Argument)",
                 {{"Input", "CT"}, {"Method", "Add"}, {"Calculation Argument", "0.25"}},
                 "CT Per Voxel (With Argument)", 1, false},
        SlabCase{"PerVoxel2", "Per-Voxel Operations (2 Textures)",
                 {{"Input 1", "CT"}, {"Method", "Subtract"}, {"Input 2", "CT"}}, "CT Per Voxel", 1, false},
        // The usual thresholds: the growth on the processor, read and
        // written in slabs.
        SlabCase{"HysteresisGrowth", "Hysteresis Thresholding",
                 {{"Input", "CT"}, {"Number of Iterations", "512"}, {"Lower Threshold", "0.25"},
                  {"Upper Threshold", "0.75"}},
                 "CT Hysteresis", 1, false},
        // A lower threshold of 0: the passes on the card, each in slabs.
        SlabCase{"HysteresisPasses", "Hysteresis Thresholding",
                 {{"Input", "CT"}, {"Number of Iterations", "9"}, {"Lower Threshold", "0.0"},
                  {"Upper Threshold", "0.75"}},
                 "CT Hysteresis", 1, false},
        // The histogram first, whole; then the lookup in slabs.
        SlabCase{"HistogramEqualization", "Histogram Equalization", {{"Input", "CT"}}, "CT (Histogram Equalized)", 1,
                 false}),
    [](const ::testing::TestParamInfo<SlabCase>& info) { return std::string(info.param.label); });

TEST(SlabLayers, FitTheBudgetAtTheLastPaceAtMostDoublingAtLeastOne) {
    SetSlabBudgetForTesting(std::nullopt);
    EXPECT_EQ(NextSlabLayers(1, SlabBudgetSeconds / 8.0), 2) << "at most twice";
    EXPECT_EQ(NextSlabLayers(8, SlabBudgetSeconds / 2.0), 16);
    EXPECT_EQ(NextSlabLayers(8, SlabBudgetSeconds), 8);
    EXPECT_EQ(NextSlabLayers(8, SlabBudgetSeconds * 4.0), 2);
    EXPECT_EQ(NextSlabLayers(8, SlabBudgetSeconds * 100.0), 1) << "at least one";
    EXPECT_EQ(NextSlabLayers(3, 0.0), 6);
    SetSlabBudgetForTesting(0.0);
    EXPECT_EQ(NextSlabLayers(8, 1e-9), 1);
    SetSlabBudgetForTesting(std::nullopt);
}

}  // namespace
