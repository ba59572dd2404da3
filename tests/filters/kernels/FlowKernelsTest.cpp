// The gradient vector flow against the Sobel field it starts from and a
// CPU pass, the passes a count keeps, and the snake against the two-corner
// rule on the CPU.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/GradientVectorFlow.h"
#include "filters/kernels/Snake.h"
#include "filters/support/FilterFixture.h"
#include "filters/support/KernelVolumes.h"

namespace {

using kerneltest::IndexOf;

// Runs the flow and snake kernels on small volumes and compares what is read back with a CPU
// calculation or a known answer. The flow tests pass a scalar volume through Flow and take Sobel
// of the same volume as the field the flow begins with. The snake tests hand a four-channel field
// to Snake and hold the result against zero, a worked-out distance or CpuSnake. Random inputs have
// fixed seeds, so a failure repeats. Both CPU rules read positions outside the volume as a zero
// vector.
glm::vec3 Xyz(const std::vector<float>& rgba, std::size_t index) {
    return {rgba[index * 4], rgba[index * 4 + 1], rgba[index * 4 + 2]};
}

class FlowKernels : public filtertest::FilterFixture {
protected:
    static BasicVolumeTexture::Pointer RandomVolume(glm::ivec3 d, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        std::vector<float> values(std::size_t(d.x * d.y * d.z));
        for (float& v : values) v = value(random);
        return kerneltest::ScalarVolume("Random", d, [&](int x, int y, int z) { return values[IndexOf(d, x, y, z)]; });
    }
    // The start field comes from the GPU kernel and not from a CPU Sobel, so the flow tests check
    // the flow alone and can ask for exact equality where a pass must change nothing.
    static std::vector<float> Sobel(const BasicVolumeTexture::Pointer& input) {
        const auto field = kerneltest::EmptyLike(input, "Sobel", GL_RGBA32F);
        EXPECT_TRUE(GLSLGradient::Instance().RunSobel(input, field));
        return kerneltest::ReadVolume(field, 4);
    }
    // The flow into a fresh RGBA32F volume; empty when refused.
    static std::vector<float> Flow(const BasicVolumeTexture::Pointer& input, std::int64_t iterations, float mu) {
        const auto output = kerneltest::EmptyLike(input, "Gradient Vector Flow", GL_RGBA32F);
        if (!ComputeGradientVectorFlow(MakeGradientVectorFlowProgram(), input, output, iterations, mu)) return {};
        return kerneltest::ReadVolume(output, 4);
    }
};

TEST_F(FlowKernels, NoiseEstimateOfZeroKeepsTheSobelField) {
    const glm::ivec3 d{12, 10, 9};
    const auto input = RandomVolume(d, 21);
    const std::vector<float> sobel = Sobel(input);
    // With mu 0 the Laplacian term drops out, and the data term is zero while the field still
    // equals its start, so each pass must hand its input on bit for bit. The count of 3 shows that
    // this also holds when passes follow one another.
    EXPECT_EQ(Flow(input, 1, 0.0f), sobel);
    EXPECT_EQ(Flow(input, 3, 0.0f), sobel);
}

TEST_F(FlowKernels, OnePassEqualsACpuPassFromTheSobelField) {
    const glm::ivec3 d{12, 10, 9};
    const auto input = RandomVolume(d, 22);
    const std::vector<float> g = Sobel(input);
    constexpr float Mu = 0.15f;
    const std::vector<float> flow = Flow(input, 1, Mu);
    // A refused run gives an empty vector, and the loop below would index past its end, so the
    // test has to stop here.
    ASSERT_EQ(flow.size(), g.size());
    // At a face the missing neighbours add zero while 6 v is still subtracted in full. A corner
    // voxel thus has three real neighbours and three zero ones.
    const auto at = [&](int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= d.x || y >= d.y || z >= d.z) return glm::vec3(0.0f);
        return Xyz(g, IndexOf(d, x, y, z));
    };
    // Counts value and length mismatches together. The increment sits behind the tolerance test,
    // so only real mismatches count, and just the first four are printed.
    std::size_t wrong = 0;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const glm::vec3 v = at(x, y, z);
                // Six-neighbour Laplacian, read from the old field g alone. For a channel that is
                // 1 here and 0 around it gives -6, so with Mu 0.15 the new value is 1 - 0.9 = 0.1.
                const glm::vec3 laplacian = at(x + 1, y, z) + at(x - 1, y, z) + at(x, y + 1, z) + at(x, y - 1, z) +
                                            at(x, y, z + 1) + at(x, y, z - 1) - 6.0f * v;
                // W starts as G, so v = g and the data term vanishes.
                const glm::vec3 expected = v + Mu * laplacian - glm::dot(v, v) * (v - v);
                const std::size_t i = IndexOf(d, x, y, z);
                const glm::vec3 got = Xyz(flow, i);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - expected[c]) > 1e-5f && ++wrong < 5)
                        ADD_FAILURE() << x << "," << y << "," << z << " channel " << c << ": " << got[c] << " against "
                                      << expected[c];
                // The fourth channel has to be the length of the new vector, not the one carried
                // over from the Sobel field.
                if (std::abs(flow[i * 4 + 3] - glm::length(expected)) > 1e-5f && ++wrong < 5)
                    ADD_FAILURE() << x << "," << y << "," << z << " length";
            }
    EXPECT_EQ(wrong, 0u);
    EXPECT_NE(flow, g);
}

TEST_F(FlowKernels, AnEvenCountKeepsOnePassLessAndCountsBelowOneAreRefused) {
    const glm::ivec3 d{10, 9, 8};
    const auto input = RandomVolume(d, 23);
    const std::vector<float> one = Flow(input, 1, 0.1f);
    ASSERT_FALSE(one.empty());
    // Count 2 must equal count 1 exactly, and count 3 must differ from it, which rules out a
    // kernel that ignores the count.
    EXPECT_EQ(Flow(input, 2, 0.1f), one);
    EXPECT_NE(Flow(input, 3, 0.1f), one);
    for (std::int64_t count : {0, -1, -2}) EXPECT_TRUE(Flow(input, count, 0.1f).empty()) << count;
    // Both outputs are real volumes, so each call below has just one thing wrong: no input, no
    // output, a one-channel output or no program.
    const auto output = kerneltest::EmptyLike(input, "Gradient Vector Flow", GL_RGBA32F);
    const auto scalarOutput = kerneltest::EmptyLike(input, "Scalar", GL_R32F);
    EXPECT_FALSE(ComputeGradientVectorFlow(MakeGradientVectorFlowProgram(), nullptr, output, 1, 0.1f));
    EXPECT_FALSE(ComputeGradientVectorFlow(MakeGradientVectorFlowProgram(), input, nullptr, 1, 0.1f));
    EXPECT_FALSE(ComputeGradientVectorFlow(MakeGradientVectorFlowProgram(), input, scalarOutput, 1, 0.1f));
    EXPECT_FALSE(ComputeGradientVectorFlow(nullptr, input, output, 1, 0.1f));
}

// The snake's rule on the CPU: 512 steps of a tenth of the field,
// interpolated between the samples at the point rounded down and up.
std::vector<float> CpuSnake(const std::vector<float>& field, glm::ivec3 d) {
    // Once both corners of a point lie outside, its step is zero and it stays put for the
    // remaining steps.
    const auto at = [&](glm::ivec3 q) {
        if (q.x < 0 || q.y < 0 || q.z < 0 || q.x >= d.x || q.y >= d.y || q.z >= d.z) return glm::vec3(0.0f);
        return Xyz(field, IndexOf(d, q.x, q.y, q.z));
    };
    std::vector<float> out(field.size());
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const glm::vec3 start{float(x), float(y), float(z)};
                glm::vec3 position = start;
                for (int step = 0; step < SnakeSteps; ++step) {
                    // Two samples are read, not the eight of trilinear interpolation, and each
                    // component is blended by the fraction of its own axis. At (2.25, 3, 4) lo is
                    // voxel (2, 3, 4) and hi is (3, 3, 4): x goes a quarter of the way from lo to
                    // hi, while y and z take lo alone.
                    const glm::vec3 lo = at(glm::ivec3(glm::floor(position)));
                    const glm::vec3 hi = at(glm::ivec3(glm::ceil(position)));
                    const glm::vec3 v = lo + (hi - lo) * glm::fract(position);
                    position += v / 10.0f;
                }
                // The result is the displacement from the start, not the end point.
                const glm::vec3 moved = position - start;
                const std::size_t i = IndexOf(d, x, y, z) * 4;
                out[i] = moved.x;
                out[i + 1] = moved.y;
                out[i + 2] = moved.z;
                out[i + 3] = glm::length(moved);
            }
    return out;
}

class SnakeKernel : public filtertest::FilterFixture {
protected:
    static std::vector<float> Snake(const BasicVolumeTexture::Pointer& field) {
        const auto output = kerneltest::EmptyLike(field, "Gradient Vector Flow Snake", GL_RGBA32F);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(ComputeSnake(field, output));
        return kerneltest::ReadVolume(output, 4);
    }
};

TEST_F(SnakeKernel, ZeroFieldLeavesEveryPointWhereItStarted) {
    const glm::ivec3 d{9, 8, 6};
    const auto zero = kerneltest::VectorVolume("Zero", d, [](int, int, int) { return glm::vec4(0.0f); });
    EXPECT_EQ(Snake(zero), std::vector<float>(std::size_t(d.x * d.y * d.z * 4), 0.0f));
}

TEST_F(SnakeKernel, ConstantFieldMovesPointsAlongXWhileTheyStayInside) {
    const glm::ivec3 d{12, 6, 5};
    constexpr float C = 0.05f;
    const auto field = kerneltest::VectorVolume("Constant", d, [](int, int, int) { return glm::vec4(C, 0, 0, C); });
    const std::vector<float> moved = Snake(field);
    // 512 * 0.05 / 10 = 2.56 voxels.
    const float distance = SnakeSteps * C / 10.0f;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const std::size_t i = IndexOf(d, x, y, z) * 4;
                // The last voxel is at x = 11, so starts from 0 to 8 end at 10.56 at most and see
                // only the constant field. A start at 9 would end at 11.56, beyond the last
                // sample.
                if (float(x) + distance <= float(d.x - 1)) {
                    EXPECT_NEAR(moved[i], distance, 1e-3) << x << "," << y << "," << z;
                    EXPECT_NEAR(moved[i + 3], distance, 1e-3);
                } else {
                    // Past the last voxel the far sample reads 0 and the point slows.
                    EXPECT_LT(moved[i], distance) << x;
                }
                EXPECT_EQ(moved[i + 1], 0.0f);
                EXPECT_EQ(moved[i + 2], 0.0f);
            }
}

TEST_F(SnakeKernel, RandomFieldEqualsTheTwoCornerRuleOnTheCpu) {
    const glm::ivec3 d{10, 9, 8};
    std::mt19937 random(31);
    // A step moves at most 0.005 voxels along an axis, so 512 steps stay within 2.56 voxels.
    std::uniform_real_distribution<float> value(-0.05f, 0.05f);
    std::vector<float> values(std::size_t(d.x * d.y * d.z * 4));
    for (float& v : values) v = value(random);
    const auto field = kerneltest::VectorVolume("Random Field", d, [&](int x, int y, int z) {
        const std::size_t i = IndexOf(d, x, y, z) * 4;
        // The fourth channel is random too and not the length of the other three. CpuSnake ignores
        // it, so a kernel that used it would differ.
        return glm::vec4(values[i], values[i + 1], values[i + 2], values[i + 3]);
    });
    const std::vector<float> moved = Snake(field);
    const std::vector<float> expected = CpuSnake(values, d);
    ASSERT_EQ(moved.size(), expected.size());
    float largest = 0.0f, largestMove = 0.0f;
    for (std::size_t i = 0; i < moved.size(); ++i) {
        largest = std::max(largest, std::abs(moved[i] - expected[i]));
        largestMove = std::max(largestMove, std::abs(expected[i]));
    }
    EXPECT_LT(largest, 1e-4f);
    // Without real movement the comparison above would pass on two results that are both nearly
    // zero.
    EXPECT_GT(largestMove, 0.1f);
}

TEST_F(SnakeKernel, RefusesMissingVolumesAndOneChannelFields) {
    const glm::ivec3 d{8, 8, 4};
    const auto scalar = kerneltest::ScalarVolume("Scalar", d, [](int x, int, int) { return float(x); });
    const auto output = kerneltest::EmptyLike(scalar, "Gradient Vector Flow Snake", GL_RGBA32F);
    EXPECT_FALSE(ComputeSnake(scalar, output));
    EXPECT_FALSE(ComputeSnake(nullptr, output));
    // The output volume serves as the field here because it has four channels, which leaves the
    // missing output as the only reason to refuse.
    EXPECT_FALSE(ComputeSnake(output, nullptr));
    EXPECT_EQ(kerneltest::ReadVolume(output, 4), std::vector<float>(std::size_t(d.x * d.y * d.z * 4), 0.0f));
}

}  // namespace
