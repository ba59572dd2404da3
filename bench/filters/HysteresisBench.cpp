// Hysteresis with the default 512 iterations on the non-maximum-suppression
// result of a 128^3 hard ball's gradients: ComputeHysteresis (breadth-first
// growth on the processor at these thresholds, one read-back and one
// upload) against all 511 kept passes in a threaded CPU loop, and the
// growth of the tests' reference alone. Reports the passes or layers each
// ran. Then ComputeHysteresis at a scan's full size, 512 x 512 x 300, on a
// shell of edges too long for the 511 passes, with no baseline: the passes
// would take minutes there.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/Hysteresis.h"
#include "filters/kernels/NonMaxSuppression.h"
#include "filters/support/HysteresisReference.h"
#include "filters/support/KernelVolumes.h"
#include "FilterBenchSupport.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

constexpr int Side = 128;
constexpr int Iterations = 512;
// The filter's defaults.
constexpr float Upper = 0.75f;
constexpr float Lower = 0.25f;
const glm::ivec3 Size(Side);
constexpr std::int64_t Voxels = std::int64_t(Side) * Side * Side;

// The suppressed gradient lengths of the ball, made on the card once.
struct SuppressedBall {
    BasicVolumeTexture::Pointer volume;
    std::vector<float> values;
};

const SuppressedBall& Suppressed() {
    static const SuppressedBall ball = [] {
        NeedBenchWindow("Velkora filter benchmark", 64, 64);
        const auto input = kerneltest::ScalarVolume("Bench Ball", Size, [](int x, int y, int z) {
            return filterbench::HardBall(Side, x, y, z);
        });
        const auto gradients = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
        ComputeGradientCentralDifferences(input, gradients);
        const auto suppressed = kerneltest::EmptyLike(gradients, "Non-Max Suppressed", GL_R32F);
        ComputeNonMaxSuppression(MakeNonMaxSuppressionProgram(), gradients, suppressed);
        return SuppressedBall{suppressed, kerneltest::ReadVolume(suppressed, 1)};
    }();
    return ball;
}

void BM_HysteresisCpuPasses(benchmark::State& state) {
    const std::vector<float>& values = Suppressed().values;
    const int kept = HysteresisPassesKept(Iterations);
    ThroughputTimer timer(state);
    int passes = 0;
    for (auto _ : state) {
        std::vector<float> current = values, next(values.size());
        // Every kept pass, as the passes run without the card's early stop.
        for (passes = 0; passes < kept; ++passes) {
            hysteresisreference::Pass(current, next, Size, Upper, Lower, filterbench::Threads());
            current.swap(next);
        }
        benchmark::DoNotOptimize(current.data());
    }
    RecordBaseline("hysteresis", 0, timer.Finish(Voxels * 8));
    state.counters["passes"] = passes;
    state.SetLabel(filterbench::Label());
}

void BM_ComputeHysteresis(benchmark::State& state) {
    const SuppressedBall& ball = Suppressed();
    const auto output = kerneltest::EmptyLike(ball.volume, "Hysteresis", GL_R32F);
    glFinish();
    int passes = 0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!ComputeHysteresis(MakeHysteresisProgram(), ball.volume, output, Iterations, Upper, Lower, &passes)) {
            state.SkipWithError("the passes did not run");
            return;
        }
        glFinish();
    }
    ReportAgainstBaseline(state, "hysteresis", 0, timer.Finish(Voxels * 8));
    state.counters["passes"] = passes;
    state.SetLabel(filterbench::Label());
}

void BM_HysteresisBreadthFirstGrowth(benchmark::State& state) {
    const std::vector<float>& values = Suppressed().values;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const std::vector<float> grown =
            hysteresisreference::Growth(values, Size, HysteresisPassesKept(Iterations), Upper, Lower);
        benchmark::DoNotOptimize(grown.data());
    }
    ReportAgainstBaseline(state, "hysteresis", 0, timer.Finish(Voxels * 8));
}

void BM_ComputeHysteresisFullSize(benchmark::State& state) {
    NeedBenchWindow("Velkora filter benchmark", 64, 64);
    const glm::ivec3 d{512, 512, 300};
    const glm::vec3 centre(256.0f, 256.0f, 150.0f);
    // A sphere of radius 140 as a one-voxel shell of 0.5, seeded at one point.
    const auto input = kerneltest::ScalarVolume("Bench Shell", d, [&](int x, int y, int z) {
        const float r = glm::length(glm::vec3(float(x), float(y), float(z)) - centre);
        if (std::abs(r - 140.0f) >= 0.5f) return 0.0f;
        return x > 390 && std::abs(float(y) - centre.y) < 2.0f && std::abs(float(z) - centre.z) < 2.0f ? 0.9f : 0.5f;
    });
    const auto output = kerneltest::EmptyLike(input, "Hysteresis", GL_R32F);
    glFinish();
    int passes = 0;
    for (auto _ : state) {
        if (!ComputeHysteresis(MakeHysteresisProgram(), input, output, Iterations, 0.75f, 0.25f, &passes)) {
            state.SkipWithError("the hysteresis did not run");
            return;
        }
        glFinish();
    }
    state.counters["passes"] = passes;
}

}  // namespace

BENCHMARK(BM_HysteresisCpuPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeHysteresis)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HysteresisBreadthFirstGrowth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeHysteresisFullSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
