// Our SHA-1 and SHA-256 against OpenSSL's EVP digests on blocks of 1 KiB to
// 256 MiB; the goal is at least half of OpenSSL's throughput.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/BaselineRatio.h"
#include "foundation/codec/Hash.h"

namespace {

// Both sides hash this one buffer, and a run of a smaller size takes its first bytes. The fixed
// seed gives the same bytes on every run.
const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        // 256 << 20 is 268,435,456 bytes, equal to the top of SIZES; a larger range there would
        // read past the end.
        std::vector<uint8_t> bytes(size_t(256) << 20);
        std::mt19937 generator(1);
        for (uint8_t& byte : bytes)
            byte = uint8_t(generator());
        return bytes;
    }();
    return data;
}

void OpenSsl(benchmark::State& state, const EVP_MD* md, const char* task) {
    const size_t size = size_t(state.range(0));
    const uint8_t* data = Data().data();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        EVP_Digest(data, size, digest, &length, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    RecordBaseline(task, state.range(0), timer.Finish(state.range(0)));
}

// The task and size must match those OpenSsl records under, since they pair the two throughputs.
template <typename Hasher>
void Ours(benchmark::State& state, const char* task) {
    const size_t size = size_t(state.range(0));
    const uint8_t* data = Data().data();
    // 32 bytes hold a SHA-256 digest; SHA-1 needs 20.
    uint8_t digest[32];
    ThroughputTimer timer(state);
    for (auto _ : state) {
        Hasher hasher;
        // The cast loses nothing up to 256 MiB, but sizes from 4 GiB would wrap.
        hasher.Update(data, uint32_t(size));
        hasher.Final();
        benchmark::DoNotOptimize(hasher.GetDigest(digest));
        benchmark::DoNotOptimize(digest);
    }
    ReportAgainstBaseline(state, task, state.range(0), timer.Finish(state.range(0)));
}

void BM_Sha1_OpenSsl(benchmark::State& state) {
    OpenSsl(state, EVP_sha1(), "sha1");
}
void BM_Sha1_Ours(benchmark::State& state) {
    Ours<SHA1>(state, "sha1");
}
void BM_Sha256_OpenSsl(benchmark::State& state) {
    OpenSsl(state, EVP_sha256(), "sha256");
}
void BM_Sha256_Ours(benchmark::State& state) {
    Ours<SHA2>(state, "sha256");
}

} // namespace

// Gives 1 KiB, then the powers of 16 in between (4 KiB, 64 KiB, 1 MiB, 16 MiB), then 256 MiB.
#define SIZES RangeMultiplier(16)->Range(1 << 10, 256 << 20)
// Benchmarks run in the order registered, so each baseline comes before the run measured against
// it.
BENCHMARK(BM_Sha1_OpenSsl)->SIZES;
BENCHMARK(BM_Sha1_Ours)->SIZES;
BENCHMARK(BM_Sha256_OpenSsl)->SIZES;
BENCHMARK(BM_Sha256_Ours)->SIZES;
