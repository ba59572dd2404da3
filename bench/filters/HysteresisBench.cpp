// Hysteresis with the default 512 iterations on the non-maximum-suppression
// result of a 128^3 ball's gradients: the passes on the card (stopping once
// a pass changes nothing) against all 511 kept passes in a threaded CPU loop,
// and the breadth-first growth that gives the same result. Reports the
// passes each ran.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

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
constexpr float Upper = 0.2f;
constexpr float Lower = 0.05f;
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
            return filterbench::Ball(Side, x, y, z);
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

void BM_HysteresisGpuPasses(benchmark::State& state) {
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

}  // namespace

BENCHMARK(BM_HysteresisCpuPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HysteresisGpuPasses)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HysteresisBreadthFirstGrowth)->Unit(benchmark::kMillisecond)->UseRealTime();
