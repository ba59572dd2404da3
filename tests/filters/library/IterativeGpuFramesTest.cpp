// The iterative GPU filters started as the filter form starts them: each
// pass is one step of a frame's task drain, so frames are drawn between the
// passes, the progress bar moves a pass at a time, and the result is the one
// the same filter gives when it runs whole on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/ProgressBarControl.h"

namespace {

// Each case runs one filter twice on the same ball: first whole, to get the expected voxels, then
// in frames, recording the progress count at each drain. The counts are checked for how far they
// move per frame, and the second result must equal the first exactly. The first result stays in
// the set, so the second is looked up with " (2)" after its name.
struct IterativeCase {
    const char* filter;
    ParameterMap parameters;
    const char* result;
    int components;
    // Must equal "Number of Iterations" in the parameters, since the test divides the progress
    // total by it to get one pass's share.
    int passes;
};

// gtest finds this by argument type and prints the filter's name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const IterativeCase& c, std::ostream* os) { *os << c.filter; }

class IterativeGpuFrames : public filtertest::FilterFixture, public ::testing::WithParamInterface<IterativeCase> {};

TEST_P(IterativeGpuFrames, RunAPassAFrameWithTheProgressFollowingAndGiveTheWholeRunsResult) {
    const IterativeCase& c = GetParam();
    AddBall("CT");
    Run(c.filter, c.parameters);
    const auto whole = Result(c.result);
    ASSERT_NE(whole, nullptr) << "the run on the main thread";
    const std::vector<float> expected = kerneltest::ReadVolume(whole, c.components);

    const FilterInterface* filter = FilterInterface::Find(c.filter);
    ASSERT_NE(filter, nullptr);
    const FramedRun run = RunInFrames(*filter, c.parameters, 1000);
    ASSERT_TRUE(run.started) << "the task starts with its progress form";
    const std::vector<int>& counts = run.counts;
    const int drains = int(counts.size());
    // One pass's share of the bar: a total of 100 over 5 passes would allow a rise of 20 between
    // drains.
    const int perPass = run.total / c.passes;
    EXPECT_FALSE(FilterTask::IsRunning());

    // For the 5 passes of both cases this asks for at least 7 drains.
    EXPECT_GE(drains, c.passes + 2) << "the result's making, every pass and the adding each take a frame";
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_LE(counts[i] - counts[i - 1], perPass) << "at most one pass a frame, drain " << i;
    // Both bounds are strict, so a bar that jumped from empty to full would fail.
    EXPECT_GT(std::count_if(counts.begin(), counts.end(), [&](int n) { return n > 0 && n < run.total; }),
              0)
        << "the bar shows the passes done while the run goes on";

    const auto sliced = Result(std::string(c.result) + " (2)");
    ASSERT_NE(sliced, nullptr) << "the run in frames adds its result";
    EXPECT_EQ(kerneltest::ReadVolume(sliced, c.components), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, IterativeGpuFrames,
    ::testing::Values(IterativeCase{"Diffusion (Isotropic and Anisotropic)",
                                    {{"Input", "CT"},
                                     {"Method", "Anisotropic (Exponential)"},
                                     {"Number of Iterations", "5"},
                                     {"Gradient Lambda", "0.2"},
                                     {"Conductance Parameter", "0.05"}},
                                    "CT (Anisotropic Diffusion)",
                                    1,
                                    5},
                      IterativeCase{"Gradient Vector Flow",
                                    {{"Input", "CT"}, {"Number of Iterations", "5"}, {"Noise Estimate", "0.1"}},
                                    "CT Gradient Vector Flow",
                                    4,
                                    5}),
    [](const ::testing::TestParamInfo<IterativeCase>& info) {
        // Filter names hold spaces and brackets, which gtest does not allow in test names. A third
        // case would need its own branch here, as it would otherwise repeat the second name.
        return info.index == 0 ? std::string("Diffusion") : std::string("GradientVectorFlow");
    });

}  // namespace
