// One smudge step (the kernel's load, add and store, finished) on the GPU at
// 128³ and 256³, as the form runs it: over the boxes of voxels the step can
// change. Against it, the same step added on the processor over the whole
// float grid by as many threads as llvmpipe runs. Throughput is counted
// against 16 bytes a voxel of the whole grid: its load and store of four
// half floats each; voxels_launched is the share of the grid in the boxes.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/ProcessorLoop.h"
#include "tools/smudge/SmudgeKernels.h"

namespace {

constexpr std::int64_t BytesPerVoxelStep = 16;

glm::ivec3 SizeOf(std::int64_t index) { return index == 0 ? glm::ivec3(128) : glm::ivec3(256); }

std::int64_t Voxels(const glm::ivec3& d) { return std::int64_t(d.x) * d.y * d.z; }

smudge::Step StepFor(const glm::ivec3& d) {
    smudge::Step step;
    step.amplitude = 0.5f;
    step.wavelength = 0.5f;
    step.volumeSize = glm::vec3(d);
    step.currentPosition = glm::vec3(d) * 0.4f;
    step.currentVector = glm::vec3(3.0f, 1.0f, 0.0f);
    return step;
}

void BM_SmudgeStepProcessorLoop(benchmark::State& state) {
    const glm::ivec3 d = SizeOf(state.range(0));
    const smudge::Step step = StepFor(d);
    std::vector<glm::vec4> grid(std::size_t(Voxels(d)), glm::vec4(0.0f));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        benchsupport::ForEachSliceInParallel(d.z, [&](int z) {
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) grid[(std::size_t(z) * d.y + y) * d.x + x] += smudge::StepAt({x, y, z}, step);
        });
        benchmark::DoNotOptimize(grid.data());
    }
    RecordBaseline("smudge step", state.range(0), timer.Finish(Voxels(d) * BytesPerVoxelStep));
    state.SetLabel(benchsupport::ThreadsLabel());
}

void BM_SmudgeStepGpu(benchmark::State& state) {
    NeedBenchWindow("Velkora smudge benchmark", 64, 64);
    const glm::ivec3 d = SizeOf(state.range(0));
    const smudge::Step step = StepFor(d);
    const std::shared_ptr<glComputeShader> program = MakeComputeShader(smudge::SmudgeSource, "");
    if (!program->IsLinked()) {
        state.SkipWithError("the program did not build");
        return;
    }
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_RGBA16F, d.x, d.y, d.z);
    glBindImageTexture(0, texture, 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
    const GLuint id = program->GetProgram();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glUseProgram(id);
        smudge::RunStep(id, d, step);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
        glUseProgram(0);
        glFinish();
    }
    const double throughput = timer.Finish(Voxels(d) * BytesPerVoxelStep);
    ReportAgainstBaseline(state, "smudge step", state.range(0), throughput);
    state.counters["GB/s"] = throughput / 1e9;
    std::int64_t launched = 0;
    for (const smudge::Box& box : smudge::ChangedBoxes(d, step)) launched += Voxels(box.end - box.begin);
    state.counters["voxels_launched"] = double(launched) / double(Voxels(d));
    state.SetLabel(benchsupport::ThreadsLabel());
    glDeleteTextures(1, &texture);
}

}  // namespace

// The baseline first, so the step can report its ratio.
BENCHMARK(BM_SmudgeStepProcessorLoop)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmudgeStepGpu)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
