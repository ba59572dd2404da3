// Encrypted record files against the libraries they stand on, called
// directly: OpenSSL's EVP (same key derivation, AES-256-CBC) and zlib at the
// default level, each over one 6.5 MiB block written and read in one call.
// Each Encrypted* run reports "vs_baseline", its throughput over that of the
// Direct* run on the same data (the goal, at most 1.5 times the time, is a
// ratio of 0.67 or more).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/BaselineRatio.h"
#include "support/DirectEncryptedFile.h"
#include "foundation/codec/EncryptedFile.h"

namespace {

constexpr int Width = 256, Height = 256, Depth = 104;  // 6.5 MiB of mask voxels
const char* const PassPhrase = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B";
const char* const Salt = "2C26B46B68FFC68FF99B453C1D30413413422D706483BFA0F98A5E886266E7AE";

std::string BenchPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// Kind 0: a mask (two spheres, 0 or 255). Kind 1: noisy scan-like bytes
// around a smooth ramp, which compress far less.
const std::vector<char>& Block(int kind) {
    static std::vector<char> blocks[2];
    std::vector<char>& block = blocks[kind];
    if (!block.empty()) return block;
    block.resize(std::size_t(Width) * Height * Depth);
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    std::size_t i = 0;
    for (int z = 0; z < Depth; ++z)
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x, ++i) {
                if (kind == 0) {
                    auto inside = [&](int cx, int cy, int cz, int r) {
                        return (x - cx) * (x - cx) + (y - cy) * (y - cy) + 4 * (z - cz) * (z - cz) < r * r;
                    };
                    block[i] = static_cast<char>(inside(90, 120, 50, 60) || inside(180, 140, 60, 40) ? 255 : 0);
                } else {
                    float value = 100.0f + 0.2f * x + 0.1f * y + noise(random);
                    block[i] = static_cast<char>(std::lround(std::fmin(255.0f, std::fmax(0.0f, value))));
                }
            }
    return block;
}

const benchdirect::KeyText Key{PassPhrase, Salt};

void EncryptedWrite(benchmark::State& state) {
    const std::vector<char>& block = Block(static_cast<int>(state.range(0)));
    const std::string path = BenchPath("velkora-bench-encrypted.dat");
    ThroughputTimer timer(state);
    for (auto _ : state) {
        EncryptedFileWriter file(path, "aes-256-cbc", PassPhrase, Salt);
        file.GetWriter().writeRaw(block.data(), static_cast<std::streamsize>(block.size()));
        if (!file.Close()) state.SkipWithError("write failed");
    }
    ReportAgainstBaseline(state, "write", state.range(0), timer.Finish(std::int64_t(block.size())));
}

void DirectWrite(benchmark::State& state) {
    const std::vector<char>& block = Block(static_cast<int>(state.range(0)));
    const std::string path = BenchPath("velkora-bench-direct.dat");
    ThroughputTimer timer(state);
    for (auto _ : state) benchdirect::DirectWrite(path, block.data(), block.size(), Key);
    RecordBaseline("write", state.range(0), timer.Finish(std::int64_t(block.size())));
}

void EncryptedRead(benchmark::State& state) {
    const std::vector<char>& block = Block(static_cast<int>(state.range(0)));
    const std::string path = BenchPath("velkora-bench-encrypted.dat");
    {
        EncryptedFileWriter file(path, "aes-256-cbc", PassPhrase, Salt);
        file.GetWriter().writeRaw(block.data(), static_cast<std::streamsize>(block.size()));
    }
    std::vector<char> read(block.size());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        EncryptedFileReader file(path, "aes-256-cbc", PassPhrase, Salt);
        file.GetReader().readRaw(read.data(), static_cast<std::streamsize>(read.size()));
        if (file.GetReader().fail()) state.SkipWithError("read failed");
    }
    const double throughput = timer.Finish(std::int64_t(block.size()));
    if (read != block) state.SkipWithError("read other bytes");
    ReportAgainstBaseline(state, "read", state.range(0), throughput);
}

void DirectRead(benchmark::State& state) {
    const std::vector<char>& block = Block(static_cast<int>(state.range(0)));
    const std::string path = BenchPath("velkora-bench-direct.dat");
    benchdirect::DirectWrite(path, block.data(), block.size(), Key);
    std::vector<char> read(block.size());
    ThroughputTimer timer(state);
    for (auto _ : state) benchdirect::DirectRead(path, read.data(), read.size(), Key);
    const double throughput = timer.Finish(std::int64_t(block.size()));
    if (read != block) state.SkipWithError("read other bytes");
    RecordBaseline("read", state.range(0), throughput);
}

}  // namespace

// Argument 0: mask voxels; 1: noisy scan bytes.
BENCHMARK(DirectWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptedWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EncryptedRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
