// One mask brush sample on a 512 x 512 x 300 r8 mask, at radius 5 and 20:
// the sample as the tool posts it (the launch over the brush's voxels and
// its barrier, ended by glFinish) against the same sample applied to the
// whole mask in memory by as many threads as llvmpipe runs (LP_NUM_THREADS,
// else the processors), and against a launch over every voxel. Throughput
// is counted in samples; "vs_baseline" is how many times faster than the
// processor loop a launch is.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gl/shaders/glComputeShader.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/ProcessorLoop.h"
#include "tools/mask/MaskBrush.h"

namespace {

const glm::ivec3 Size{512, 512, 300};
const glm::dvec3 Centre{250.0, 260.0, 150.0};

float RadiusOf(std::int64_t index) { return index == 0 ? 5.0f : 20.0f; }

std::size_t Voxels() { return std::size_t(Size.x) * Size.y * Size.z; }

void BM_MaskSampleProcessorLoop(benchmark::State& state) {
    const float radius = RadiusOf(state.range(0));
    std::vector<std::uint8_t> mask(Voxels(), 255);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        benchsupport::ForEachSliceInParallel(Size.z, [&](int z) {
            for (int y = 0; y < Size.y; ++y)
                for (int x = 0; x < Size.x; ++x) {
                    const glm::vec3 delta = glm::vec3(x, y, z) - glm::vec3(Centre);
                    const float weight = mask::WeightAt(mask::Shape::Sphere, radius, delta);
                    std::uint8_t& byte = mask[(std::size_t(z) * Size.y + y) * Size.x + x];
                    const float value = std::clamp(byte / 255.0f - weight, 0.0f, 1.0f);
                    byte = std::uint8_t(std::lround(value * 255.0f));
                }
        });
        benchmark::DoNotOptimize(mask.data());
    }
    RecordBaseline("mask sample", state.range(0), timer.Finish(1));
    state.SetLabel(benchsupport::ThreadsLabel());
}

// The launch over the brush's voxels (box) or over every voxel (whole).
void PostedSample(benchmark::State& state, bool wholeVolume) {
    NeedBenchWindow("Velkora mask benchmark", 64, 64);
    const std::shared_ptr<glComputeShader> program = mask::MakeMaskerProgram(mask::Shape::Sphere, mask::Mode::Subtract);
    if (!program->IsLinked()) {
        state.SkipWithError("the program did not build");
        return;
    }
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_R8, Size.x, Size.y, Size.z);
    const float shown = 1.0f;
    glClearTexImage(texture, 0, GL_RED, GL_FLOAT, &shown);
    glFinish();
    mask::Sample sample;
    sample.radius = RadiusOf(state.range(0));
    sample.centre = Centre;
    sample.volumeSize = glm::dvec3(Size);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        mask::Launch(*program, texture, sample, wholeVolume ? mask::WholeVolume(Size) : mask::BrushBox(sample, Size));
        glFinish();
    }
    ReportAgainstBaseline(state, "mask sample", state.range(0), timer.Finish(1));
    glDeleteTextures(1, &texture);
}

void BM_MaskSamplePosted(benchmark::State& state) { PostedSample(state, false); }
void BM_MaskSampleWholeLaunch(benchmark::State& state) { PostedSample(state, true); }

}  // namespace

// The baseline first, so the posted sample can report its ratio.
BENCHMARK(BM_MaskSampleProcessorLoop)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskSamplePosted)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskSampleWholeLaunch)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
