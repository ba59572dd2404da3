// Five "Anisotropic (Exponential)" diffusion passes on the card (finished
// with glFinish) against ITK's GradientAnisotropicDiffusionImageFilter with
// 5 iterations (time step 0.0625) at 128^3 and 256^3, ITK running as many
// threads as llvmpipe. Then the gradient vector flow with a count of 128 at
// 128^3, the alignment measurement's setting, against the same passes in a
// threaded CPU loop. Throughput counts one float read and one written per
// voxel and pass for the diffusion, four of each for the flow.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkGradientAnisotropicDiffusionImageFilter.h>
#include <itkImage.h>
#include <itkMultiThreaderBase.h>

#include <glm/geometric.hpp>

#include <cstdint>
#include <thread>
#include <vector>

#include "filters/kernels/Diffusion.h"
#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/GradientVectorFlow.h"
#include "filters/kernels/KernelRun.h"
#include "filters/support/KernelVolumes.h"
#include "FilterBenchSupport.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

using Image = itk::Image<float, 3>;
constexpr int Passes = 5;
constexpr float Lambda = 0.2f;
// Serves as the conductance on both sides; Lambda goes to the card's passes only, ITK having its
// own time step.
constexpr float Kappa = 0.5f;
constexpr int FlowSide = 128;
constexpr int FlowCount = 128;
constexpr float FlowMu = 0.1f;

// The benchmark argument is this index, not the side itself, and it also keys the baseline, so 128
// is compared with 128 and 256 with 256.
int SideOf(std::int64_t index) { return index == 0 ? 128 : 256; }
// Widened before multiplying, because the byte counts outgrow 32 bits: 128^3 voxels * 32 bytes *
// 128 passes is 8589934592.
std::int64_t Voxels(int side) { return std::int64_t(side) * side * side; }

void BM_ItkGradientAnisotropicDiffusion(benchmark::State& state) {
    // Set before any filter is made, since ITK's filters take the default thread count when they
    // are constructed.
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(filterbench::Threads());
    const int side = SideOf(state.range(0));
    const Image::Pointer image = filterbench::BallImage<Image>(side);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // A new filter each time, because ITK's Update does nothing when neither the input nor the
        // settings have changed since the last one.
        auto filter = itk::GradientAnisotropicDiffusionImageFilter<Image, Image>::New();
        filter->SetInput(image);
        filter->SetNumberOfIterations(Passes);
        filter->SetTimeStep(0.0625);
        filter->SetConductanceParameter(Kappa);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
    }
    // 8 is one float read and one written. At 128^3 that makes 2097152 * 8 * 5 = 83886080 bytes an
    // iteration.
    RecordBaseline("diffusion", state.range(0), timer.Finish(Voxels(side) * 8 * Passes));
    state.SetLabel(filterbench::Label());
}

void BM_GpuExponentialDiffusion(benchmark::State& state) {
    // Comes first because the volumes below are OpenGL textures and need a current context.
    NeedBenchWindow("Velkora filter benchmark", 64, 64);
    const int side = SideOf(state.range(0));
    const auto input = kerneltest::ScalarVolume("Bench Ball", glm::ivec3(side), [&](int x, int y, int z) {
        return filterbench::Ball(side, x, y, z);
    });
    const auto output = kerneltest::EmptyLike(input, "(Anisotropic Diffusion)", GL_R32F);
    // Completes the uploads before the timer starts, so they are not charged to the first
    // iteration.
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const bool ran = GLSLDiffusion::Diffuse(input, output, DiffusionMethod::Exponential, Passes, Lambda, Kappa);
        // OpenGL only queues the passes; without this wait the loop would time their submission,
        // not their work.
        glFinish();
        if (!ran) {
            state.SkipWithError("the passes did not run");
            return;
        }
    }
    ReportAgainstBaseline(state, "diffusion", state.range(0), timer.Finish(Voxels(side) * 8 * Passes));
    state.SetLabel(filterbench::Label());
}

// The ball's Sobel field, made on the card once and read back.
const std::vector<float>& FlowField() {
    static const std::vector<float> field = [] {
        // The CPU benchmark asks for no window itself, so the context for the Sobel pass is
        // obtained here.
        NeedBenchWindow("Velkora filter benchmark", 64, 64);
        const auto input = kerneltest::ScalarVolume("Bench Ball", glm::ivec3(FlowSide), [](int x, int y, int z) {
            return filterbench::Ball(FlowSide, x, y, z);
        });
        const auto gradients = kerneltest::EmptyLike(input, "Gradients", GL_RGBA32F);
        GLSLGradient::Instance().RunSobel(input, gradients);
        return kerneltest::ReadVolume(gradients, 4);
    }();
    return field;
}

// One flow pass on the CPU, threaded over z slices, zeros outside.
void CpuFlowPass(const std::vector<float>& g, const std::vector<float>& in, std::vector<float>& out, unsigned threads) {
    const glm::ivec3 d(FlowSide);
    const auto at = [&](const std::vector<float>& f, int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= d.x || y >= d.y || z >= d.z) return glm::vec3(0.0f);
        const std::size_t i = kerneltest::IndexOf(d, x, y, z) * 4;
        return glm::vec3(f[i], f[i + 1], f[i + 2]);
    };
    // Worker t takes slices t, t + threads and so on; with 4 threads, worker 1 does 1, 5, 9. Each
    // slice has one writer and the inputs are only read, so no lock is needed.
    const auto slices = [&](unsigned t) {
        for (int z = int(t); z < d.z; z += int(threads))
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) {
                    const glm::vec3 gv = at(g, x, y, z), v = at(in, x, y, z);
                    // The sum of the six neighbours less six times the centre: zero where the
                    // field is uniform, but not at the volume's faces, where the outside counts as
                    // zero.
                    const glm::vec3 laplacian = at(in, x + 1, y, z) + at(in, x - 1, y, z) + at(in, x, y + 1, z) +
                                                at(in, x, y - 1, z) + at(in, x, y, z + 1) + at(in, x, y, z - 1) - 6.0f * v;
                    // One explicit step: the Laplacian smooths, and the last term pulls v back to
                    // the gradient, weighted by its squared length. With a zero Laplacian, g = (1,
                    // 0, 0) and v = (0.5, 0, 0), x becomes 0.5 - 1 * (0.5 - 1) = 1. Where g is
                    // zero, only smoothing acts.
                    const glm::vec3 next = v + FlowMu * laplacian - glm::dot(gv, gv) * (v - gv);
                    const std::size_t i = kerneltest::IndexOf(d, x, y, z) * 4;
                    out[i] = next.x;
                    out[i + 1] = next.y;
                    out[i + 2] = next.z;
                    // The fourth channel carries the vector's length; the passes here never read
                    // it back.
                    out[i + 3] = glm::length(next);
                }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread does share 0 itself. All workers are joined before
    // returning, so the caller may swap the buffers at once.
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(slices, t);
    slices(0);
    for (std::thread& worker : workers) worker.join();
}

void BM_CpuGradientVectorFlow(benchmark::State& state) {
    const std::vector<float>& g = FlowField();
    // The count of passes that the loop runs and the throughput is based on; the card's benchmark
    // derives it from the same FlowCount, so both rates use the same byte count.
    const std::int64_t kept = AlternatingPassesKept(FlowCount);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // The flow starts from the gradient field itself. The copy is made anew and timed in each
        // iteration, since the passes overwrite it.
        std::vector<float> current = g, next(g.size());
        for (std::int64_t pass = 0; pass < kept; ++pass) {
            CpuFlowPass(g, current, next, filterbench::Threads());
            // After the swap, current holds the newest field, and the older one is free to be
            // overwritten by the next pass.
            current.swap(next);
        }
        benchmark::DoNotOptimize(current.data());
    }
    // 32 is four floats read and four written, at 4 bytes each.
    RecordBaseline("flow", 0, timer.Finish(Voxels(FlowSide) * 32 * kept));
    state.counters["passes"] = double(kept);
    state.SetLabel(filterbench::Label());
}

void BM_GpuGradientVectorFlow(benchmark::State& state) {
    NeedBenchWindow("Velkora filter benchmark", 64, 64);
    const auto input = kerneltest::ScalarVolume("Bench Ball", glm::ivec3(FlowSide), [](int x, int y, int z) {
        return filterbench::Ball(FlowSide, x, y, z);
    });
    const auto output = kerneltest::EmptyLike(input, "Gradient Vector Flow", GL_RGBA32F);
    const std::int64_t kept = AlternatingPassesKept(FlowCount);
    glFinish();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // The input is the scalar ball, whereas the CPU loop starts from the finished field of
        // FlowField.
        const bool ran = ComputeGradientVectorFlow(MakeGradientVectorFlowProgram(), input, output, FlowCount, FlowMu);
        glFinish();
        if (!ran) {
            state.SkipWithError("the flow did not run");
            return;
        }
    }
    ReportAgainstBaseline(state, "flow", 0, timer.Finish(Voxels(FlowSide) * 32 * kept));
    state.counters["passes"] = double(kept);
    state.SetLabel(filterbench::Label());
}

}  // namespace

// Each baseline before the kernel it is compared with.
BENCHMARK(BM_ItkGradientAnisotropicDiffusion)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// DenseRange(0, 1) passes the indices 0 and 1, which SideOf turns into sides of 128 and 256.
BENCHMARK(BM_GpuExponentialDiffusion)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Held to a single iteration, as one already runs all the kept passes over 128^3 voxels.
BENCHMARK(BM_CpuGradientVectorFlow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GpuGradientVectorFlow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
