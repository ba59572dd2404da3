// The hysteresis passes on the card against the CPU: the line of the
// documented example, unconnected values, thresholds at and beyond the
// ends, random volumes against breadth-first growth, and refusals.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filters/kernels/Hysteresis.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/HysteresisReference.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// Checks ComputeHysteresis on the GPU, voxel for voxel, against values worked out by hand and
// against CPU references. Tests lay out a flat array of floats indexed by IndexOf and pass it to
// Run, which uploads it, runs the kernel into a fresh volume and reads that back. The references
// are hysteresisreference::Passes and, where growth from the seeds gives the same answer,
// hysteresisreference::Growth. Both take the number of passes that take effect, which
// HysteresisPassesKept derives from the iterations asked for, so the two numbers must not be mixed
// up.
class HysteresisKernel : public filtertest::FilterFixture {
protected:
    // The card's result of `iterations` on values.
    std::vector<float> Run(const std::vector<float>& values, glm::ivec3 d, int iterations, float upper,
                           float lower, int* passes = nullptr) {
        const auto input =
            kerneltest::ScalarVolume("Edges", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
        const auto output = kerneltest::EmptyLike(input, "Hysteresis", GL_R32F);
        // An ASSERT cannot stand in a function that returns a value. After a refusal the output is
        // therefore still read back, and the caller's comparisons run as well.
        EXPECT_TRUE(ComputeHysteresis(MakeHysteresisProgram(), input, output, iterations, upper, lower, passes));
        return kerneltest::ReadVolume(output, 1);
    }
};

struct LineCase {
    int iterations;
    std::vector<float> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints it in failure messages instead of
// the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.iterations << " iterations"; }

class HysteresisLine : public HysteresisKernel, public ::testing::WithParamInterface<LineCase> {};

// 0.8, 0.5, 0.5, 0.5 along x, the rest 0, the default thresholds.
TEST_P(HysteresisLine, GrowsOneVoxelPerKeptPass) {
    const glm::ivec3 d{8, 3, 3};
    std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
    const float line[4] = {0.8f, 0.5f, 0.5f, 0.5f};
    // The voxels around the line stay 0, which is not above the lower threshold of 0.25, so growth
    // can only move along these four.
    for (int x = 0; x < 4; ++x) values[IndexOf(d, x + 1, 1, 1)] = line[x];
    const std::vector<float> result = Run(values, d, GetParam().iterations, 0.75f, 0.25f);
    std::vector<float> along;
    for (int x = 1; x <= 4; ++x) along.push_back(result[IndexOf(d, x, 1, 1)]);
    EXPECT_EQ(along, GetParam().expected);
    // The check above sees four voxels, this one the whole volume. For 2 iterations the reference
    // runs a single pass, which is why that case expects the same line as 1 iteration.
    EXPECT_EQ(result, hysteresisreference::Passes(values, d, HysteresisPassesKept(GetParam().iterations), 0.75f, 0.25f));
}

// One pass turns the seed 0.8 into 1 and its neighbour at x = 2 as well; pass 2 reaches x = 3 and
// pass 3 reaches x = 4. So one pass leaves two values of 0.5, three leave none, and 511 add
// nothing more.
INSTANTIATE_TEST_SUITE_P(Counts, HysteresisLine,
                         ::testing::Values(LineCase{1, {1.0f, 1.0f, 0.5f, 0.5f}},
                                           LineCase{2, {1.0f, 1.0f, 0.5f, 0.5f}},
                                           LineCase{3, {1.0f, 1.0f, 1.0f, 1.0f}},
                                           LineCase{512, {1.0f, 1.0f, 1.0f, 1.0f}}),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return "Iterations" + std::to_string(info.param.iterations);
                         });

// A lower threshold of 0 lets the zeros grow too, which growth from the
// seeds cannot follow: the passes run on the card.
TEST_F(HysteresisKernel, PassesStopAtTheFirstCheckThatFindsNoChange) {
    const glm::ivec3 d{8, 3, 3};
    std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
    const float line[4] = {0.8f, 0.5f, 0.5f, 0.5f};
    for (int x = 0; x < 4; ++x) values[IndexOf(d, x + 1, 1, 1)] = line[x];
    // Of 512 iterations 511 passes would be kept, so a count of 8 shows the early stop. Pass 7
    // already has nothing left to change, but change is only looked for at certain passes.
    int passes = 0;
    const std::vector<float> result = Run(values, d, 512, 0.75f, 0.0f, &passes);
    // Passes 1 to 6 reach x = 7; pass 8, the second checked, changes nothing.
    EXPECT_EQ(passes, 8);
    // Stopping early must not show in the result: it equals all 511 passes.
    EXPECT_EQ(result, hysteresisreference::Passes(values, d, 511, 0.75f, 0.0f));
    EXPECT_EQ(result, std::vector<float>(values.size(), 1.0f));
}

TEST_F(HysteresisKernel, GrowthReportsTheLayersItAdded) {
    const glm::ivec3 d{8, 3, 3};
    std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
    const float line[4] = {0.8f, 0.5f, 0.5f, 0.5f};
    for (int x = 0; x < 4; ++x) values[IndexOf(d, x + 1, 1, 1)] = line[x];
    int layers = 0;
    const std::vector<float> result = Run(values, d, 512, 0.75f, 0.25f, &layers);
    // With 0 < lower and upper < 1 the last argument of Run receives layers of growth. The voxels
    // at x = 2, 3 and 4 join one layer each; the seed at x = 1 is not counted.
    EXPECT_EQ(layers, 3);
    EXPECT_EQ(result, hysteresisreference::Passes(values, d, 511, 0.75f, 0.25f));
}

TEST_F(HysteresisKernel, UnconnectedValueBetweenTheThresholdsKeepsItsValue) {
    const glm::ivec3 d{8, 8, 4};
    std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
    values[IndexOf(d, 1, 1, 1)] = 0.9f;
    // Five steps from the seed in x and y, within reach of 5 passes, but the zeros between them
    // are not above 0.25 and carry no growth across.
    values[IndexOf(d, 6, 6, 2)] = 0.5f;
    values[IndexOf(d, 4, 1, 1)] = 0.1f;
    const std::vector<float> result = Run(values, d, 5, 0.75f, 0.25f);
    EXPECT_EQ(result[IndexOf(d, 1, 1, 1)], 1.0f);
    EXPECT_EQ(result[IndexOf(d, 6, 6, 2)], 0.5f);
    EXPECT_EQ(result[IndexOf(d, 4, 1, 1)], 0.0f);
}

TEST_F(HysteresisKernel, UpperThresholdOfOneSeedsNothing) {
    const glm::ivec3 d{8, 4, 4};
    std::vector<float> values(std::size_t(d.x * d.y * d.z), 0.0f);
    // If 1.0 counted as a seed, the row of 0.5 would fill with ones, as 9 passes exceed the 7
    // steps to x = 7. A seed must lie strictly above the upper threshold, so nothing changes.
    for (int x = 0; x < d.x; ++x) values[IndexOf(d, x, 1, 1)] = x == 0 ? 1.0f : 0.5f;
    const std::vector<float> result = Run(values, d, 9, 1.0f, 0.25f);
    EXPECT_EQ(result, values);
}

TEST_F(HysteresisKernel, LowerAboveUpperIsABinaryThresholdAtTheUpper) {
    const glm::ivec3 d{9, 7, 5};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> values(std::size_t(d.x * d.y * d.z));
    for (float& v : values) v = value(random);
    // No value can be above the lower threshold without also being above the upper. So 0.5 becomes
    // 1 as a seed although it is below 0.6, and 0.3 becomes 0 even beside a seed.
    const std::vector<float> result = Run(values, d, 7, 0.4f, 0.6f);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(result[i], values[i] > 0.4f ? 1.0f : 0.0f) << i;
}

struct RandomCase {
    unsigned seed;
    glm::ivec3 size;
    int iterations;
    float upper, lower;
    // Whether growth from the seeds is the result (0 < lower, upper < 1).
    bool growth;
};
void PrintTo(const RandomCase& c, std::ostream* out) { *out << "seed " << c.seed << ", " << c.iterations << " iterations"; }

class HysteresisRandom : public HysteresisKernel, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(HysteresisRandom, EqualsBreadthFirstGrowthAndThePassesVoxelForVoxel) {
    const RandomCase c = GetParam();
    std::mt19937 random(c.seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    // About 2 in 100 voxels become seeds of 0.95. Of the rest four fifths become 0.5, which lies
    // between the thresholds in all the cases, and the others stay below 0.2 and act as gaps where
    // the lower threshold is above 0.
    std::vector<float> values(std::size_t(c.size.x * c.size.y * c.size.z));
    // Mostly between the thresholds, so that growth runs far.
    for (float& v : values) v = value(random) < 0.02f ? 0.95f : value(random) < 0.8f ? 0.5f : value(random) * 0.2f;
    int passes = 0;
    const std::vector<float> result = Run(values, c.size, c.iterations, c.upper, c.lower, &passes);
    const int kept = HysteresisPassesKept(c.iterations);
    // The count may be passes run or layers grown, depending on the thresholds, so only its bounds
    // are checked.
    EXPECT_LE(passes, kept);
    EXPECT_GE(passes, 1);
    EXPECT_EQ(result, hysteresisreference::Passes(values, c.size, kept, c.upper, c.lower));
    // With a lower threshold of 0 or an upper of 1, Growth is not a valid reference, and the
    // comparison with Passes stands alone.
    if (c.growth) EXPECT_EQ(result, hysteresisreference::Growth(values, c.size, kept, c.upper, c.lower));
}

INSTANTIATE_TEST_SUITE_P(Volumes, HysteresisRandom,
                         ::testing::Values(RandomCase{1, {17, 16, 15}, 3, 0.75f, 0.25f, true},
                                           RandomCase{2, {17, 16, 15}, 8, 0.75f, 0.25f, true},
                                           RandomCase{3, {24, 20, 9}, 512, 0.75f, 0.25f, true},
                                           RandomCase{4, {33, 9, 12}, 11, 0.6f, 0.45f, true},
                                           RandomCase{5, {17, 16, 15}, 5, 0.75f, 0.0f, false},
                                           RandomCase{6, {12, 11, 10}, 512, 0.75f, 0.0f, false},
                                           RandomCase{7, {12, 11, 10}, 512, 1.0f, 0.25f, false}),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             return "Seed" + std::to_string(info.param.seed);
                         });

TEST_F(HysteresisKernel, CountsBelowOneAndMissingVolumesAreRefused) {
    const auto input = kerneltest::ScalarVolume("Edges", {4, 4, 4}, [](int, int, int) { return 0.9f; });
    const auto output = kerneltest::EmptyLike(input, "Hysteresis", GL_R32F);
    for (int count : {0, -1})
        EXPECT_FALSE(ComputeHysteresis(MakeHysteresisProgram(), input, output, count, 0.75f, 0.25f)) << count;
    EXPECT_FALSE(ComputeHysteresis(MakeHysteresisProgram(), input, nullptr, 3, 0.75f, 0.25f));
    EXPECT_FALSE(ComputeHysteresis(MakeHysteresisProgram(), nullptr, output, 3, 0.75f, 0.25f));
    // The input is 0.9 throughout, above the upper threshold, so a run that was not refused would
    // have left ones here.
    EXPECT_EQ(kerneltest::ReadVolume(output, 1), std::vector<float>(64, 0.0f));
}

// Plain TEST without the fixture, since HysteresisPassesKept only does arithmetic: odd n gives n,
// even n gives n - 1, and anything below 1 gives 0.
TEST(HysteresisPasses, OddCountsKeepTheirPassesEvenCountsOneFewer) {
    EXPECT_EQ(HysteresisPassesKept(1), 1);
    EXPECT_EQ(HysteresisPassesKept(2), 1);
    EXPECT_EQ(HysteresisPassesKept(3), 3);
    EXPECT_EQ(HysteresisPassesKept(512), 511);
    EXPECT_EQ(HysteresisPassesKept(0), 0);
    EXPECT_EQ(HysteresisPassesKept(-1), 0);
}

}  // namespace
