// One symmetry view (512 × 512 rays through a 128³ volume, finished) on the
// GPU, against the same rays marched on the processor by as many threads as
// llvmpipe runs; and the rest of a search step apart (the 16-bin histogram
// and the read-back of the view), to show where a step's time goes.
// Throughput is counted in rays.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/geometric.hpp>

#include "gl/compute/GLSLHistogram.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/ProcessorLoop.h"
#include "tools/symmetry/GLSLSymmetryFinder.h"
#include "tools/symmetry/SumTextureValues.h"
#include "tools/symmetry/SymmetryRayMarch.h"

namespace {

constexpr int Side = 128;
constexpr int ViewSide = 512;
constexpr std::int64_t Rays = std::int64_t(ViewSide) * ViewSide;
const glm::vec2 Direction{0.7f, 1.1f};
const glm::vec3 Spacing{1.0f};

std::vector<float> Ball() {
    std::vector<float> voxels(std::size_t(Side) * Side * Side);
    for (int z = 0; z < Side; ++z)
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const float r = glm::length(glm::vec3(x, y, z) - glm::vec3(Side / 2.0f));
                voxels[(std::size_t(z) * Side + y) * Side + x] = r < Side * 0.35f ? 1.0f - r / Side : 0.0f;
            }
    return voxels;
}

void BM_SymmetryViewProcessorLoop(benchmark::State& state) {
    const std::vector<float> voxels = Ball();
    std::vector<glm::vec4> view(static_cast<std::size_t>(Rays));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        benchsupport::ForEachSliceInParallel(ViewSide, [&](int y) {
            for (int x = 0; x < ViewSide; ++x)
                view[std::size_t(y) * ViewSide + x] =
                    symmetry::MarchPixel(voxels, glm::ivec3(Side), Spacing, Direction, glm::ivec2(ViewSide), {x, y});
        });
        benchmark::DoNotOptimize(view.data());
    }
    RecordBaseline("symmetry view", 0, timer.Finish(Rays));
    state.SetLabel(benchsupport::ThreadsLabel());
}

struct Textures {
    GLuint volume = 0, view = 0;
    Textures() {
        const std::vector<float> voxels = Ball();
        glCreateTextures(GL_TEXTURE_3D, 1, &volume);
        glTextureStorage3D(volume, 1, GL_R32F, Side, Side, Side);
        glTextureSubImage3D(volume, 0, 0, 0, 0, Side, Side, Side, GL_RED, GL_FLOAT, voxels.data());
        glCreateTextures(GL_TEXTURE_2D, 1, &view);
        glTextureStorage2D(view, 1, GL_RGBA32F, ViewSide, ViewSide);
    }
    ~Textures() {
        glDeleteTextures(1, &volume);
        glDeleteTextures(1, &view);
    }
};

void BM_SymmetryViewGpu(benchmark::State& state) {
    NeedBenchWindow("Velkora symmetry benchmark", 64, 64);
    const Textures textures;
    GLSLSymmetryFinder finder;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!finder.Render(textures.volume, textures.view, Direction, Spacing)) {
            state.SkipWithError("the view was not rendered");
            return;
        }
        glFinish();
    }
    ReportAgainstBaseline(state, "symmetry view", 0, timer.Finish(Rays));
    state.SetLabel(benchsupport::ThreadsLabel());
}

// The step's other two parts on the view: where the time goes besides the
// rays.
void BM_SymmetryHistogramAndSum(benchmark::State& state) {
    NeedBenchWindow("Velkora symmetry benchmark", 64, 64);
    const Textures textures;
    GLSLSymmetryFinder finder;
    finder.Render(textures.volume, textures.view, Direction, Spacing);
    GLSLHistogram histogram;
    std::vector<float> bins;
    for (auto _ : state) {
        histogram.Calculate(textures.view, bins, 16, HistogramFlags::NormalizeToMax);
        benchmark::DoNotOptimize(SumTextureValues(textures.view));
    }
}

}  // namespace

// The baseline first, so the view can report its ratio.
BENCHMARK(BM_SymmetryViewProcessorLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SymmetryViewGpu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SymmetryHistogramAndSum)->Unit(benchmark::kMillisecond)->UseRealTime();
