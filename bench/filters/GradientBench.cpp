// The gradient kernels on the card (each pass finished with glFinish)
// against ITK's GradientImageFilter (central differences) and
// SobelEdgeDetectionImageFilter at 128^3 and 256^3, ITK running as many
// threads as llvmpipe. Throughput counts one float read and four written
// per voxel.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkGradientImageFilter.h>
#include <itkImage.h>
#include <itkMultiThreaderBase.h>
#include <itkSobelEdgeDetectionImageFilter.h>

#include <cstdint>

#include "filters/kernels/GLSLGradient.h"
#include "filters/support/KernelVolumes.h"
#include "FilterBenchSupport.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using Image = itk::Image<float, 3>;
// One float read (4 bytes) and four written (16 bytes). The Sobel runs use the same 20, though
// ITK's Sobel filter writes one float per voxel, so the ratio between ITK and the card depends on
// time alone.
constexpr std::int64_t BytesPerVoxel = 20;

// The benchmarks are registered with the arguments 0 and 1; anything but 0 gives 256.
int SideOf(std::int64_t index) { return index == 0 ? 128 : 256; }
std::int64_t Voxels(int side) { return std::int64_t(side) * side * side; }

// Times one ITK filter on the ball and stores its throughput under the name and size index. RunGpu
// looks it up by the same pair, so both must be given the same name.
template <class Filter>
void RunItk(benchmark::State& state, const char* name) {
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(filterbench::Threads());
    const int side = SideOf(state.range(0));
    const Image::Pointer image = filterbench::BallImage<Image>(side);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // A new filter each round: ITK's pipeline skips Update on a filter whose input and
        // settings haven't changed, so a reused one would compute only once.
        auto filter = Filter::New();
        filter->SetInput(image);
        // Differences per voxel, not per unit of spacing. The test is made at compile time, so the
        // call is never instantiated for the Sobel filter.
        if constexpr (std::is_same_v<Filter, itk::GradientImageFilter<Image, float, float>>)
            filter->SetUseImageSpacing(false);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
    }
    RecordBaseline(name, state.range(0), timer.Finish(Voxels(side) * BytesPerVoxel));
    state.SetLabel(filterbench::Label());
}

void RunGpu(benchmark::State& state, const char* name, bool sobel) {
    NeedBenchWindow("Velkora filter benchmark", 64, 64);
    const int side = SideOf(state.range(0));
    const glm::ivec3 d(side);
    const auto input = kerneltest::ScalarVolume("Bench Ball", d, [&](int x, int y, int z) {
        return filterbench::Ball(side, x, y, z);
    });
    // Four floats per voxel, the 16 written bytes in BytesPerVoxel.
    const auto output = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
    GLSLGradient& gradient = GLSLGradient::Instance();
    // Waits for the upload of the input, which would otherwise run into the first timed round.
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const bool ran = sobel ? gradient.RunSobel(input, output) : gradient.RunCentralDifferences(input, output);
        // OpenGL calls may return before the card is done; without this the loop would time little
        // more than handing over the commands.
        glFinish();
        if (!ran) {
            // Leaves before the report, so a failed run gets no ratio.
            state.SkipWithError("the kernel did not run");
            return;
        }
    }
    ReportAgainstBaseline(state, name, state.range(0), timer.Finish(Voxels(side) * BytesPerVoxel));
    state.SetLabel(filterbench::Label());
}

void BM_ItkGradientImageFilter(benchmark::State& state) {
    RunItk<itk::GradientImageFilter<Image, float, float>>(state, "central differences");
}
void BM_GpuCentralDifferences(benchmark::State& state) { RunGpu(state, "central differences", false); }
void BM_ItkSobelEdgeDetection(benchmark::State& state) {
    RunItk<itk::SobelEdgeDetectionImageFilter<Image, Image>>(state, "Sobel");
}
void BM_GpuSobel(benchmark::State& state) { RunGpu(state, "Sobel", true); }

}  // namespace

// Each baseline before the kernel it is compared with.
BENCHMARK(BM_ItkGradientImageFilter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time, because the work is done on other threads or on the card, which the processor time of
// the benchmark's own thread would miss.
BENCHMARK(BM_GpuCentralDifferences)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ItkSobelEdgeDetection)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpuSobel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
