// A 256³ float volume upload through a texture handle (replacing the texels
// and reading them back for the content hash) against the bare GL calls it
// is made of: glTextureSubImage3D and glGetTextureImage of the same texture.
// Run under a virtual X server: the benchmarks need a window's context.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "gl/textures/TextureManager.h"

namespace {

constexpr int kSide = 256;
constexpr std::int64_t kBytes = std::int64_t(kSide) * kSide * kSide * 4;

const std::vector<float>& Volume() {
    static const std::vector<float> voxels = [] {
        std::vector<float> values(std::size_t(kBytes / 4));
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 4093) / 4093.0f;
        return values;
    }();
    return voxels;
}

void BM_Upload3D_BareGL(benchmark::State& state) {
    NeedBenchWindow();
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_R32F, kSide, kSide, kSide);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<float> readBack(Volume().size());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glTextureSubImage3D(texture, 0, 0, 0, 0, kSide, kSide, kSide, GL_RED, GL_FLOAT, Volume().data());
        glGetTextureImage(texture, 0, GL_RED, GL_FLOAT, GLsizei(kBytes), readBack.data());
        benchmark::DoNotOptimize(readBack.data());
    }
    RecordBaseline("upload3d", kSide, timer.Finish(kBytes));
    glDeleteTextures(1, &texture);
}

void BM_Upload3D_TextureHandle(benchmark::State& state) {
    NeedBenchWindow();
    TextureManager& manager = TextureManager::Instance();
    manager.Allocate("Bench.Volume", 3);
    auto handle = manager.Get("Bench.Volume");
    // The first upload makes the storage; the timed ones replace the texels.
    handle->Upload3D(Volume().data(), 1, kSide, kSide, kSide, GL_FLOAT, GL_RED, GL_R32F);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        const int result = handle->Upload3D(Volume().data(), 1, kSide, kSide, kSide, GL_FLOAT, GL_RED, GL_R32F);
        if (result != TextureResult::Done) state.SkipWithError("upload failed");
        benchmark::DoNotOptimize(handle->GetHash(false).data());
    }
    ReportAgainstBaseline(state, "upload3d", kSide, timer.Finish(kBytes));
    manager.Release(handle);
}

}  // namespace

BENCHMARK(BM_Upload3D_BareGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Upload3D_TextureHandle)->Unit(benchmark::kMillisecond)->MinTime(2.0);
