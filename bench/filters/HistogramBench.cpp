// The GPU histogram (GLSLHistogram::Calculate, 256 bins, read-back included,
// finished with glFinish) against ITK's ImageToHistogramFilter (256 bins over
// 0..1) and a threaded CPU loop with the same binning, at 128^3 and 256^3,
// on noise and on a constant volume (every voxel in one bin: the worst case
// for the counting atomics). ITK and the loop run as many threads as
// llvmpipe. Throughput counts one float read per voxel.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkImageToHistogramFilter.h>
#include <itkMultiThreaderBase.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FilterBenchSupport.h"
#include "gl/compute/GLSLHistogram.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using Image = itk::Image<float, 3>;
// Shared by all three benchmarks; the CPU loop also sizes its arrays by it.
constexpr int Bins = 256;
constexpr std::int64_t BytesPerVoxel = 4;

int SideOf(std::int64_t index) { return index == 0 ? 128 : 256; }
// The number of voxels; the overload below, with a second argument, makes their values.
std::int64_t Voxels(int side) { return std::int64_t(side) * side * side; }
// Sizes and inputs apart in the baselines' keys: side index + 2 * constant.
std::int64_t Key(const benchmark::State& state) { return state.range(0) + 2 * state.range(1); }

// Uniform noise in 0..1, or 0.5 everywhere.
std::vector<float> Voxels(int side, bool constant) {
    // Already the constant input. In the CPU loop 0.5 * 255 = 127.5, so every voxel lands in bin
    // 127.
    std::vector<float> values(std::size_t(Voxels(side)), 0.5f);
    if (constant) return values;
    // A fixed seed: each benchmark makes its own array, and all must count the same values for
    // their times to compare.
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> noise(0.0f, 1.0f);
    for (float& v : values) v = noise(generator);
    return values;
}

void BM_ItkImageToHistogram(benchmark::State& state) {
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(filterbench::Threads());
    const int side = SideOf(state.range(0));
    const std::vector<float> values = Voxels(side, state.range(1) != 0);
    auto image = Image::New();
    Image::RegionType region;
    region.SetSize({std::size_t(side), std::size_t(side), std::size_t(side)});
    image->SetRegions(region);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    using Filter = itk::Statistics::ImageToHistogramFilter<Image>;
    // Sizes and bounds have one component each, as the image has one value per voxel.
    Filter::HistogramSizeType size(1);
    size[0] = Bins;
    Filter::HistogramMeasurementVectorType lower(1), upper(1);
    lower[0] = 0.0;
    upper[0] = 1.0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // A new filter each round, since ITK would not run an unchanged one again.
        auto filter = Filter::New();
        filter->SetInput(image);
        filter->SetHistogramSize(size);
        // Keeps the bounds at the 0 and 1 set below. With automatic bounds the filter would first
        // search the image for its range, a pass the CPU loop doesn't make.
        filter->SetAutoMinimumMaximum(false);
        filter->SetHistogramBinMinimum(lower);
        filter->SetHistogramBinMaximum(upper);
        filter->Update();
        // Reads one count so that the result is used.
        benchmark::DoNotOptimize(filter->GetOutput()->GetFrequency(0));
    }
    // The key keeps the four inputs apart: 256^3 constant is 1 + 2 * 1 = 3, 128^3 noise is 0.
    RecordBaseline("ITK", Key(state), timer.Finish(Voxels(side) * BytesPerVoxel));
    state.SetLabel(filterbench::Label());
}

// Each thread counts its slab into counts of its own; the counts are summed.
void BM_CpuLoopHistogram(benchmark::State& state) {
    const int side = SideOf(state.range(0));
    const std::vector<float> values = Voxels(side, state.range(1) != 0);
    const unsigned threads = filterbench::Threads();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Counts per thread need no atomics or locks. Making them and starting the threads is
        // inside the loop, so it is timed as part of the histogram.
        std::vector<std::array<std::uint32_t, Bins>> partial(threads);
        std::vector<std::thread> workers;
        // Rounded up so that no voxels are left over: 2097152 voxels on 6 threads give slabs of
        // 349526, and the last thread takes the remaining 349522.
        const std::size_t slab = (values.size() + threads - 1) / threads;
        // Each worker takes its own copy of t, which this loop goes on changing. The rest is
        // captured by reference and must outlive the join below.
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                std::array<std::uint32_t, Bins>& counts = partial[t];
                counts.fill(0);
                // Cuts the last slab at the end of the values. A thread whose slab would start
                // beyond it counts nothing.
                const std::size_t end = std::min(values.size(), (t + 1) * slab);
                for (std::size_t i = t * slab; i < end; ++i) {
                    // Scaled by 255, not 256, so that 1.0 falls in the last bin, 255, instead of
                    // one past it.
                    const int bin = int(values[i] * float(Bins - 1));
                    if (bin >= 0 && bin < Bins) ++counts[std::size_t(bin)];
                }
            });
        // The partial counts may be read only once every worker has finished.
        for (std::thread& worker : workers) worker.join();
        // 32 bits are enough even with every voxel in one bin: 256^3 is 16777216.
        std::array<std::uint32_t, Bins> total{};
        for (const auto& counts : partial)
            for (std::size_t b = 0; b < std::size_t(Bins); ++b) total[b] += counts[b];
        benchmark::DoNotOptimize(total.data());
    }
    RecordBaseline("CPU loop", Key(state), timer.Finish(Voxels(side) * BytesPerVoxel));
    state.SetLabel(filterbench::Label());
}

void BM_GpuHistogram(benchmark::State& state) {
    // Makes sure of a window and its OpenGL context before the first gl call below.
    NeedBenchWindow("Velkora filter benchmark", 64, 64);
    const int side = SideOf(state.range(0));
    const std::vector<float> values = Voxels(side, state.range(1) != 0);
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_R32F, side, side, side);
    glTextureSubImage3D(texture, 0, 0, 0, 0, side, side, side, GL_RED, GL_FLOAT, values.data());
    GLSLHistogram histogram;
    std::vector<float> out;
    // The upload must be finished before the timer starts.
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const bool counted = histogram.Calculate(texture, out, Bins, 0);
        // Before the check, so that work still pending on the card counts towards this round.
        glFinish();
        if (!counted) {
            state.SkipWithError("the histogram was not counted");
            // Leaves the loop, not the function, so that the texture is still deleted below.
            break;
        }
    }
    const double throughput = timer.Finish(Voxels(side) * BytesPerVoxel);
    glDeleteTextures(1, &texture);
    // Two ratios from one throughput, each under a counter name of its own. Both baselines were
    // stored under the same key as this run.
    ReportAgainstBaseline(state, "ITK", Key(state), throughput, "vs_itk");
    ReportAgainstBaseline(state, "CPU loop", Key(state), throughput, "vs_cpu_loop");
    state.SetLabel(filterbench::Label() + (state.range(1) ? " constant" : " noise"));
}

// The order within Args matters: range(0) is the size index and range(1) the constant flag. Both
// noise sizes come first, then both constant ones.
void Inputs(benchmark::internal::Benchmark* b) {
    for (int constant : {0, 1})
        for (int size : {0, 1}) b->Args({size, constant});
}

}  // namespace

// The baselines before the kernel they are compared with.
BENCHMARK(BM_ItkImageToHistogram)->Apply(Inputs)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time, as the counting is done by the worker threads while the benchmark's own thread waits
// in join.
BENCHMARK(BM_CpuLoopHistogram)->Apply(Inputs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuHistogram)->Apply(Inputs)->Unit(benchmark::kMillisecond)->UseRealTime();
