// Volume cache files and mask files against the libraries they stand on,
// called directly on the same bytes.
// Cache: WriteVolumeSet against compress2 at level 9 + fwrite of the voxel
// floats, ReadVolumeSet against fread + uncompress into new memory, for 128³
// and 256³ float volumes (goal: at most 1.1 times the time, a "vs_baseline"
// of 0.91 or more).
// Mask: SaveMask and LoadMask of a 256 x 256 x 100 mask against the texture
// read-back or upload (with a read-back, and for the load also without one)
// plus OpenSSL EVP AES-256-CBC and zlib (goal: at most 1.5 times, 0.67 or
// more).
// Run under a virtual X server: the mask benchmarks need a window's context.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/codec/Hash.h"
#include "foundation/files/File.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"
#include "support/DirectEncryptedFile.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/data/VolumeCacheFile.h"

namespace {

std::string BenchPath(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

// A scan rescaled to 0..1 from 12-bit values: a body of smooth tissue with
// noise in air, as the loaders cache them.
BasicVolumeTexture::Pointer ScanVolume(int side) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->name = "Bench scan";
    volume->dimensions = {side, side, side};
    volume->AllocateVoxels();
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 12.0);
    std::size_t i = 0;
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x, ++i) {
                const double u = 2.0 * x / side - 1.0, v = 2.0 * y / side - 1.0, w = 2.0 * z / side - 1.0;
                const double r = u * u + v * v + 0.5 * w * w;
                const double value = r > 0.8 ? 24.0 + noise(random) : 1000.0 + 1500.0 * std::exp(-6.0 * r) + noise(random);
                volume->voxels[i] = float(std::lround(std::fmin(4095.0, std::fmax(0.0, value)))) / 4095.0f;
            }
    // The hash is the loader's work; the benchmark times the file alone.
    volume->SetKeptHash("0123456789ABCDEF0123456789ABCDEF01234567");
    return volume;
}

const BasicVolumeTexture::Pointer& Scan(int side) {
    static BasicVolumeTexture::Pointer volumes[2];
    BasicVolumeTexture::Pointer& volume = volumes[side == 128 ? 0 : 1];
    if (!volume) volume = ScanVolume(side);
    return volume;
}

std::int64_t VoxelBytes(int side) { return std::int64_t(side) * side * side * 4; }

void DirectCacheWrite(const std::string& path, const BasicVolumeTexture& volume) {
    const auto* bytes = reinterpret_cast<const Bytef*>(volume.voxels.data());
    const uLong size = uLong(volume.voxels.size() * sizeof(float));
    uLongf compressedSize = compressBound(size);
    std::vector<Bytef> compressed(compressedSize);
    compress2(compressed.data(), &compressedSize, bytes, size, 9);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(compressed.data(), 1, compressedSize, file);
    std::fclose(file);
}

void BM_Cache_DirectWrite(benchmark::State& state) {
    const int side = int(state.range(0));
    const BasicVolumeTexture::Pointer& volume = Scan(side);
    const std::string path = BenchPath("velkora-bench-cache-direct");
    ThroughputTimer timer(state);
    for (auto _ : state) DirectCacheWrite(path, *volume);
    RecordBaseline("cache write", side, timer.Finish(VoxelBytes(side)));
}

void BM_Cache_WriteVolumeSet(benchmark::State& state) {
    const int side = int(state.range(0));
    const BasicVolumeTexture::Pointer& volume = Scan(side);
    const std::string path = BenchPath("velkora-bench-cache");
    ThroughputTimer timer(state);
    for (auto _ : state)
        if (!WriteVolumeSet(path, volume)) state.SkipWithError("write failed");
    ReportAgainstBaseline(state, "cache write", side, timer.Finish(VoxelBytes(side)));
}

void BM_Cache_DirectRead(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::string path = BenchPath("velkora-bench-cache-direct");
    DirectCacheWrite(path, *Scan(side));
    const std::size_t count = std::size_t(VoxelBytes(side) / 4);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Each read fills new memory, as a read into a new volume must.
        std::unique_ptr<float[]> voxels(new float[count]);
        FILE* file = std::fopen(path.c_str(), "rb");
        std::vector<Bytef> compressed(std::filesystem::file_size(path));
        const std::size_t got = std::fread(compressed.data(), 1, compressed.size(), file);
        std::fclose(file);
        uLongf size = uLongf(count * sizeof(float));
        if (uncompress(reinterpret_cast<Bytef*>(voxels.get()), &size, compressed.data(), uLong(got)) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(voxels.get());
    }
    RecordBaseline("cache read", side, timer.Finish(VoxelBytes(side)));
}

void BM_Cache_ReadVolumeSet(benchmark::State& state) {
    const int side = int(state.range(0));
    const std::string path = BenchPath("velkora-bench-cache");
    WriteVolumeSet(path, Scan(side));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto volume = std::make_shared<BasicVolumeTexture>("");
        if (!ReadVolumeSet(path, volume)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(volume->voxels.data());
    }
    ReportAgainstBaseline(state, "cache read", side, timer.Finish(VoxelBytes(side)));
}

constexpr int MaskWidth = 256, MaskHeight = 256, MaskDepth = 100;
constexpr std::size_t MaskBytes = std::size_t(MaskWidth) * MaskHeight * MaskDepth;

// A volume with a drawn mask (two ellipsoids) in its mask texture, and a
// working directory of the benchmark's own.
struct MaskScene {
    BasicVolumeTexture::Pointer volume;
    std::vector<std::uint8_t> mask;
    benchdirect::KeyText key;

    MaskScene() {
        NeedBenchWindow("Velkora volume file benchmark", 64, 64);
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velkora-bench-masks";
        std::filesystem::create_directories(folder);
        WorkingDirectory = folder.string();
        volume = std::make_shared<BasicVolumeTexture>("");
        volume->dimensions = {MaskWidth, MaskHeight, MaskDepth};
        volume->AllocateVoxels();
        for (std::size_t i = 0; i < MaskBytes; ++i) volume->voxels[i] = float(i % 4099);
        key = {volume->GetHash(), Sha256Hex(volume->GetHash())};
        mask.resize(MaskBytes);
        std::size_t i = 0;
        for (int z = 0; z < MaskDepth; ++z)
            for (int y = 0; y < MaskHeight; ++y)
                for (int x = 0; x < MaskWidth; ++x, ++i) {
                    auto inside = [&](int cx, int cy, int cz, int r) {
                        return (x - cx) * (x - cx) + (y - cy) * (y - cy) + 4 * (z - cz) * (z - cz) < r * r;
                    };
                    mask[i] = inside(90, 120, 50, 60) || inside(180, 140, 60, 40) ? 255 : 0;
                }
        if (TextureManager::Instance().Allocate("Mask3D Bench", 3) != TextureResult::Done) std::abort();
        volume->maskTexture = TextureManager::Instance().Get("Mask3D Bench");
        if (volume->maskTexture->Upload3D(mask.data(), 4, MaskWidth, MaskHeight, MaskDepth, GL_UNSIGNED_BYTE, GL_RED,
                                          GL_R8) != TextureResult::Done)
            std::abort();
    }
    std::string DirectPath() const { return BenchPath("velkora-bench-mask-direct"); }
};

MaskScene& Masks() {
    static MaskScene scene;
    return scene;
}

void BM_Mask_DirectSave(benchmark::State& state) {
    MaskScene& scene = Masks();
    std::vector<std::uint8_t> readBack(MaskBytes);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        glGetTextureImage(scene.volume->GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(MaskBytes),
                          readBack.data());
        benchdirect::DirectWrite(scene.DirectPath(), reinterpret_cast<const char*>(readBack.data()), MaskBytes,
                                 scene.key);
    }
    RecordBaseline("mask save", 0, timer.Finish(std::int64_t(MaskBytes)));
}

void BM_Mask_SaveMask(benchmark::State& state) {
    MaskScene& scene = Masks();
    ThroughputTimer timer(state);
    for (auto _ : state)
        if (!scene.volume->SaveMask()) state.SkipWithError("save failed");
    ReportAgainstBaseline(state, "mask save", 0, timer.Finish(std::int64_t(MaskBytes)));
}

// The file read and decoded, the texture replaced and, when readBack is
// set, read back as an upload that hashes at once would.
void DirectLoad(benchmark::State& state, bool readBack) {
    MaskScene& scene = Masks();
    benchdirect::DirectWrite(scene.DirectPath(), reinterpret_cast<const char*>(scene.mask.data()), MaskBytes,
                             scene.key);
    std::vector<std::uint8_t> bytes(MaskBytes), readBackBytes(MaskBytes);
    const GLuint texture = scene.volume->GetMaskTextureId();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        benchdirect::DirectRead(scene.DirectPath(), reinterpret_cast<char*>(bytes.data()), MaskBytes, scene.key);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage3D(texture, 0, 0, 0, 0, MaskWidth, MaskHeight, MaskDepth, GL_RED, GL_UNSIGNED_BYTE,
                            bytes.data());
        if (readBack) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTextureImage(texture, 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(MaskBytes), readBackBytes.data());
            benchmark::DoNotOptimize(readBackBytes.data());
        } else {
            // Wait for the upload, as a read-back would.
            glFinish();
        }
    }
    RecordBaseline(readBack ? "mask load" : "mask load, upload only", 0, timer.Finish(std::int64_t(MaskBytes)));
}

void BM_Mask_DirectLoad(benchmark::State& state) { DirectLoad(state, true); }

void BM_Mask_DirectLoadUploadOnly(benchmark::State& state) { DirectLoad(state, false); }

// "vs_baseline" against the baseline with the read-back, as set out;
// "vs_upload_only" against the same work without it, since LoadMask no longer
// reads the texture back.
void BM_Mask_LoadMask(benchmark::State& state) {
    MaskScene& scene = Masks();
    scene.volume->SaveMask();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        if (!scene.volume->LoadMask()) state.SkipWithError("load failed");
        glFinish();
    }
    const double throughput = timer.Finish(std::int64_t(MaskBytes));
    ReportAgainstBaseline(state, "mask load", 0, throughput);
    ReportAgainstBaseline(state, "mask load, upload only", 0, throughput, "vs_upload_only");
}

}  // namespace

BENCHMARK(BM_Cache_DirectWrite)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cache_WriteVolumeSet)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cache_DirectRead)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Cache_ReadVolumeSet)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mask_DirectSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mask_SaveMask)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mask_DirectLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mask_DirectLoadUploadOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mask_LoadMask)->Unit(benchmark::kMillisecond)->MinTime(1.0);
