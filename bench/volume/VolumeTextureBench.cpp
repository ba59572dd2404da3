// A float volume's upload to the graphics card, whole and stage by stage,
// against the bare GL calls of an upload with its read-back
// (glTextureSubImage3D and glGetTextureImage of the same voxels), and the
// Sobel gradient kernel against ITK's multi-threaded
// SobelEdgeDetectionImageFilter on the same voxels. The goal: the gradient at
// least as fast as ITK's.
//
// llvmpipe and ITK use the same number of threads, one per core, fixed at
// start-up (LP_NUM_THREADS, unless the caller set it). Run under a virtual X
// server: the benchmarks need a window's context. GPU stages end with
// glFinish, so the work is timed, not only its submission.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkMultiThreaderBase.h>
#include <itkSobelEdgeDetectionImageFilter.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gl/textures/TextureManager.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

const unsigned kThreads = std::max(1u, std::thread::hardware_concurrency());

// Before any context exists: llvmpipe reads its thread count when it starts.
const bool kThreadsFixed = [] {
    setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 0);
    itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(kThreads);
    return true;
}();

void NeedWindow() { NeedBenchWindow("Velkora volume texture benchmark", 64, 64); }

std::string ThreadLabel() {
    const char* lp = std::getenv("LP_NUM_THREADS");
    return "LP_NUM_THREADS=" + std::string(lp ? lp : "?") + " ITK threads=" + std::to_string(kThreads);
}

std::int64_t Bytes(int side) { return std::int64_t(side) * side * side * 4; }

const std::vector<float>& Voxels(int side) {
    static std::vector<float> volumes[2];
    std::vector<float>& voxels = volumes[side > 128 ? 1 : 0];
    if (voxels.empty()) {
        voxels.resize(std::size_t(Bytes(side) / 4));
        std::mt19937 generator{std::uint32_t(side)};
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (float& v : voxels) v = value(generator);
    }
    return voxels;
}

BasicVolumeTexture::Pointer MakeVolume(int side) {
    static int counter = 0;
    const String name("Bench Volume " + std::to_string(counter++));
    auto volume = std::make_shared<BasicVolumeTexture>(name);
    volume->name = name;
    volume->dimensions = glm::ivec3(side);
    volume->spacing = glm::dvec3(1.0);
    volume->internalFormat = GL_R32F;
    volume->levelCount = 4096;
    const std::vector<float>& voxels = Voxels(side);
    volume->voxels.assign(voxels.begin(), voxels.end());
    return volume;
}

// Throughput over the timed parts of each iteration only.
class StageTimer {
public:
    template <class Work>
    void Time(Work&& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double Throughput(benchmark::State& state, std::int64_t bytes) const {
        state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
        return seconds_ > 0 ? double(state.iterations()) * double(bytes) / seconds_ : 0.0;
    }
    double Seconds() const { return seconds_; }

private:
    double seconds_ = 0.0;
};

// One uploaded volume per size, shared by the stage benchmarks.
BasicVolumeTexture::Pointer UploadedVolume(int side) {
    static BasicVolumeTexture::Pointer volumes[2];
    BasicVolumeTexture::Pointer& volume = volumes[side > 128 ? 1 : 0];
    if (!volume) {
        volume = MakeVolume(side);
        if (!volume->CreateGLTextures()) volume.reset();
    }
    return volume;
}

void BM_BareUploadAndReadBack(benchmark::State& state) {
    NeedWindow();
    const int side = int(state.range(0));
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_R32F, side, side, side);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<float> readBack(Voxels(side).size());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glTextureSubImage3D(texture, 0, 0, 0, 0, side, side, side, GL_RED, GL_FLOAT, Voxels(side).data());
        glGetTextureImage(texture, 0, GL_RED, GL_FLOAT, GLsizei(Bytes(side)), readBack.data());
        benchmark::DoNotOptimize(readBack.data());
    }
    RecordBaseline("upload", side, timer.Finish(Bytes(side)));
    glDeleteTextures(1, &texture);
    state.SetLabel(ThreadLabel());
}

void BM_ItkSobel(benchmark::State& state) {
    const int side = int(state.range(0));
    using Image = itk::Image<float, 3>;
    auto image = Image::New();
    Image::RegionType region;
    region.SetSize({itk::SizeValueType(side), itk::SizeValueType(side), itk::SizeValueType(side)});
    image->SetRegions(region);
    image->Allocate();
    std::copy(Voxels(side).begin(), Voxels(side).end(), image->GetBufferPointer());
    auto sobel = itk::SobelEdgeDetectionImageFilter<Image, Image>::New();
    sobel->SetInput(image);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        sobel->Modified();
        sobel->Update();
        benchmark::DoNotOptimize(sobel->GetOutput()->GetBufferPointer());
    }
    RecordBaseline("sobel", side, timer.Finish(Bytes(side)));
    state.SetLabel(ThreadLabel());
}

// The whole upload of a fresh volume; making and releasing it are not timed.
void BM_CreateGLTextures(benchmark::State& state) {
    NeedWindow();
    const int side = int(state.range(0));
    StageTimer timer;
    for (auto _ : state) {
        BasicVolumeTexture::Pointer volume = MakeVolume(side);
        timer.Time([&] {
            if (!volume->CreateGLTextures()) state.SkipWithError("upload failed");
            glFinish();
        });
    }
    ReportAgainstBaseline(state, "upload", side, timer.Throughput(state, Bytes(side)));
}

// The data texture's storage and voxels through a fresh texture handle (the
// upload reads the texels back for the content hash).
void BM_Stage_DataTexture(benchmark::State& state) {
    NeedWindow();
    const int side = int(state.range(0));
    TextureManager& manager = TextureManager::Instance();
    StageTimer timer;
    for (auto _ : state) {
        if (manager.Allocate("Bench Data Stage", 3) != TextureResult::Done) {
            state.SkipWithError("allocation failed");
            break;
        }
        auto handle = manager.Get("Bench Data Stage");
        timer.Time([&] {
            if (handle->Upload3D(Voxels(side).data(), 1, side, side, side, GL_FLOAT, GL_RED, GL_R32F) !=
                TextureResult::Done)
                state.SkipWithError("upload failed");
            glFinish();
        });
        manager.Release(handle);
    }
    ReportAgainstBaseline(state, "upload", side, timer.Throughput(state, Bytes(side)));
}

// A stage of an uploaded volume, run again as it is.
template <class Stage>
void RunStage(benchmark::State& state, const char* baseline, Stage stage) {
    NeedWindow();
    const int side = int(state.range(0));
    const BasicVolumeTexture::Pointer volume = UploadedVolume(side);
    if (!volume) {
        state.SkipWithError("upload failed");
        return;
    }
    StageTimer timer;
    for (auto _ : state) {
        timer.Time([&] {
            stage(*volume);
            glFinish();
        });
    }
    const double throughput = timer.Throughput(state, Bytes(side));
    ReportAgainstBaseline(state, baseline, side, throughput);
    // Every stage also against the bare upload.
    const auto upload = BaselineThroughputs().find({"upload", side});
    if (upload != BaselineThroughputs().end() && upload->second > 0)
        state.counters["vs_upload"] = throughput / upload->second;
}

void BM_Stage_Gradient(benchmark::State& state) {
    RunStage(state, "sobel", [&](BasicVolumeTexture& volume) {
        if (!volume.ComputeGradients()) state.SkipWithError("gradient failed");
    });
    state.SetLabel(ThreadLabel());
}

void BM_Stage_ThresholdMask(benchmark::State& state) {
    RunStage(state, "upload", [&](BasicVolumeTexture& volume) {
        if (!volume.ThresholdBinaryProgram()) state.SkipWithError("threshold failed");
    });
}

void BM_Stage_Histogram(benchmark::State& state) {
    RunStage(state, "upload", [](BasicVolumeTexture& volume) { volume.UpdateHistogram(); });
}

void BM_Stage_Window(benchmark::State& state) {
    RunStage(state, "upload", [](BasicVolumeTexture& volume) { volume.UpdateWindow(); });
}

}  // namespace

BENCHMARK(BM_BareUploadAndReadBack)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ItkSobel)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_CreateGLTextures)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Stage_DataTexture)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Stage_Gradient)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Stage_ThresholdMask)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Stage_Histogram)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Stage_Window)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
