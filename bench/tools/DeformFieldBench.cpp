// One deform pass (the clear and the field, finished) on the GPU at three
// grid sizes, against the same field computed on the processor into half
// floats by as many threads as llvmpipe runs (LP_NUM_THREADS, else the
// processors). Throughput is counted against the bound of 24 bytes a voxel
// a pass: the clear's store, the field's load and its store, each 8 bytes.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/ProcessorLoop.h"
#include "tools/deform/DeformField.h"

namespace {

// Both benchmarks multiply by this same figure, so it scales the reported GB/s but cancels out of
// vs_baseline.
constexpr std::int64_t BytesPerVoxelPass = 24;
const deform::Strengths Strengths{0.5f, 0.5f};

// The index is the benchmark's range argument and isn't checked, so the DenseRange bounds at the
// end must stay within this table.
glm::ivec3 SizeOf(std::int64_t index) {
    static const glm::ivec3 sizes[] = {{64, 64, 64}, {128, 128, 128}, {256, 256, 128}};
    return sizes[index];
}

std::int64_t Voxels(const glm::ivec3& d) { return std::int64_t(d.x) * d.y * d.z; }


void BM_DeformFieldProcessorLoop(benchmark::State& state) {
    const glm::ivec3 d = SizeOf(state.range(0));
    // The GPU pass sets CurrentPosition to the same 0.4 of each side (25.6 on a 64 grid), so both
    // sides compute the field around one point.
    const glm::vec3 centre = glm::vec3(d) * 0.4f;
    // Four half floats a voxel make 8 bytes, the same layout as the GL_RGBA16F texture.
    std::vector<std::uint16_t> field(std::size_t(Voxels(d)) * 4);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Each thread writes only the voxels of its own slices, so the shared vector needs no
        // lock.
        benchsupport::ForEachSliceInParallel(d.z, [&](int z) {
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) {
                    const glm::vec4 v = deform::FieldAt({x, y, z}, centre, glm::vec3(d), Strengths);
                    const glm::u16vec4 h(glm::packHalf(v));
                    // x runs fastest, then y, then z: on the 64 grid, voxel (1, 2, 3) starts at
                    // ((3 * 64 + 2) * 64 + 1) * 4 = 49668.
                    std::copy(&h[0], &h[0] + 4, &field[((std::size_t(z) * d.y + y) * d.x + x) * 4]);
                }
        });
        benchmark::DoNotOptimize(field.data());
    }
    // The task name and size index form the key the GPU pass looks up, so both must match there.
    RecordBaseline("deform pass", state.range(0), timer.Finish(Voxels(d) * BytesPerVoxelPass));
    state.SetLabel(benchsupport::ThreadsLabel());
}

void BM_DeformFieldGpuPass(benchmark::State& state) {
    NeedBenchWindow("Velkora deform benchmark", 64, 64);
    const glm::ivec3 d = SizeOf(state.range(0));
    const std::shared_ptr<glComputeShader> deformProgram = MakeComputeShader(deform::DeformSource, "");
    const std::shared_ptr<glComputeShader> clearProgram = MakeComputeShader(deform::ClearSource, "");
    if (!deformProgram->IsLinked() || !clearProgram->IsLinked()) {
        state.SkipWithError("the programs did not build");
        return;
    }
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_RGBA16F, d.x, d.y, d.z);
    // GL_TRUE binds all slices of the volume, not a single layer. Switching programs leaves image
    // units alone, so one binding serves the whole loop.
    glBindImageTexture(0, texture, 0, GL_TRUE, 0, GL_READ_WRITE, GL_RGBA16F);
    const glm::uvec3 groups = deform::GroupCounts(d);
    const GLuint program = deformProgram->GetProgram();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glUseProgram(clearProgram->GetProgram());
        DispatchCompute(groups.x, groups.y, groups.z);
        // Without this barrier the field's image loads might not see what the clear stored.
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
        glUseProgram(program);
        // glUniform calls act on the program in use, so they must follow glUseProgram.
        glUniform1f(glGetUniformLocation(program, "Wavelength"), Strengths.wavelength);
        glUniform1f(glGetUniformLocation(program, "Amplitude"), Strengths.amplitude);
        SetUniformVec3D(glGetUniformLocation(program, "VolumeSize"), d.x, d.y, d.z);
        SetUniformVec3D(glGetUniformLocation(program, "CurrentPosition"), d.x * 0.4, d.y * 0.4, d.z * 0.4);
        DispatchCompute(groups.x, groups.y, groups.z);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        glUseProgram(0);
        // Waits for the GPU to complete the pass; otherwise the timer would mostly measure the
        // submitting of commands.
        glFinish();
    }
    const double throughput = timer.Finish(Voxels(d) * BytesPerVoxelPass);
    // If the processor loop was filtered out of the run, no baseline is found and the ratio is
    // left out.
    ReportAgainstBaseline(state, "deform pass", state.range(0), throughput);
    state.counters["GB/s"] = throughput / 1e9;
    state.SetLabel(benchsupport::ThreadsLabel());
    glDeleteTextures(1, &texture);
}

}  // namespace

// The baseline first, so the pass can report its ratio.
BENCHMARK(BM_DeformFieldProcessorLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeformFieldGpuPass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
