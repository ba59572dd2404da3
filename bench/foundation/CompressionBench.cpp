// The zlib wrappers at level 9 against zlib's own one-call functions on the
// same blocks: the wrappers should cost nothing measurable on top.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/BaselineRatio.h"
#include "foundation/codec/CompressedBuffer.h"

namespace {

// Float voxels like those the cache files compress: fractions of a 12-bit
// scanner range, a smooth body with a little noise and empty air around it.
std::vector<uint8_t> Voxels(size_t bytes) {
    // 1 MiB gives 262144 floats, four slices of 256 x 256; 8 MiB gives 32 slices.
    std::vector<float> voxels(bytes / sizeof(float));
    // A fixed seed gives the same bytes in every run, so compression times stay comparable.
    std::mt19937 generator(2);
    std::normal_distribution<float> noise(0.0f, 8.0f);
    for (size_t i = 0; i < voxels.size(); ++i) {
        // The index runs along x, then y, then slices of 65536 voxels. x and y go from -0.5 to
        // just under 0.5.
        const float x = float(i % 256) / 256.0f - 0.5f, y = float((i / 256) % 256) / 256.0f - 0.5f;
        const float z = float(i / 65536) / 64.0f;
        // A circle of radius 0.4 (0.4 squared is 0.16), about 102 voxels of the 256.
        const bool inside = x * x + y * y < 0.16f;
        // Noise is added inside only; the air stays exactly 0 and gives deflate long runs of equal
        // bytes.
        const float value = inside ? 1000.0f + 400.0f * std::sin(9.0f * x + z) * std::cos(7.0f * y) + noise(generator) : 0.0f;
        // Rounding to whole steps before dividing leaves at most 4096 different floats, so byte
        // patterns repeat. Without it the noise would make nearly every voxel in the body differ.
        voxels[i] = std::round(std::clamp(value, 0.0f, 4095.0f)) / 4095.0f;
    }
    std::vector<uint8_t> out(voxels.size() * sizeof(float));
    std::memcpy(out.data(), voxels.data(), out.size());
    return out;
}

// Both blocks are made on the first call and kept, so callers can hold the reference. Any size
// other than the small block's gets the large one.
const std::vector<uint8_t>& Block(int64_t size) {
    static std::vector<uint8_t> small = Voxels(size_t(1) << 20);
    static std::vector<uint8_t> large = Voxels(size_t(8) << 20);
    return size == int64_t(small.size()) ? small : large;
}

// The baseline for both deflate wrappers, keyed by the block's size in bytes.
void BM_Deflate_Compress2(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    // compressBound is zlib's upper limit for the compressed size, so the output always fits. It
    // is allocated once, outside the timed loop.
    std::vector<uint8_t> out(compressBound(uLong(block.size())));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Goes in as the room in out and comes back as the compressed length, so it has to be set
        // again each round.
        uLongf length = uLongf(out.size());
        compress2(out.data(), &length, block.data(), uLong(block.size()), 9);
        benchmark::DoNotOptimize(out.data());
    }
    // The bytes counted are the uncompressed ones, here and in the inflate benchmarks, so both
    // directions share one measure.
    RecordBaseline("deflate", state.range(0), timer.Finish(state.range(0)));
}

void BM_Deflate_CompressedBuffer(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // The buffer is built and destroyed within the round, so the cost of its own storage is
        // timed too.
        CompressedBuffer buffer(block.data(), block.size());
        benchmark::DoNotOptimize(buffer.Bytes().data());
    }
    ReportAgainstBaseline(state, "deflate", state.range(0), timer.Finish(state.range(0)));
}

void BM_Deflate_CompressBytes(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    // Lives across the rounds: each call after the first is handed the vector that holds the
    // previous result.
    std::vector<uint8_t> out;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CompressBytes(block, out));
        benchmark::DoNotOptimize(out.data());
    }
    ReportAgainstBaseline(state, "deflate", state.range(0), timer.Finish(state.range(0)));
}

void BM_Inflate_Uncompress(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    std::vector<uint8_t> compressed;
    // Compressed once, before the timer. On failure the function ends here and no inflate baseline
    // is recorded.
    if (!CompressBytes(block, compressed)) return state.SkipWithError("the block does not compress");
    std::vector<uint8_t> out(block.size());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        // Reads what CompressBytes wrote, which therefore has to be a plain zlib stream.
        // BM_Inflate_UncompressBytes unpacks the same data, so the two differ only in the call.
        uncompress(out.data(), &length, compressed.data(), uLong(compressed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    RecordBaseline("inflate", state.range(0), timer.Finish(state.range(0)));
}

void BM_Inflate_UncompressBytes(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    std::vector<uint8_t> compressed;
    if (!CompressBytes(block, compressed)) return state.SkipWithError("the block does not compress");
    std::vector<uint8_t> out;
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // The original size is passed along because a zlib stream doesn't record it.
        benchmark::DoNotOptimize(UncompressBytes(compressed, out, uint32_t(block.size())));
        benchmark::DoNotOptimize(out.data());
    }
    ReportAgainstBaseline(state, "inflate", state.range(0), timer.Finish(state.range(0)));
}

void BM_Inflate_CompressedBufferRead(benchmark::State& state) {
    const std::vector<uint8_t>& block = Block(state.range(0));
    std::ostringstream stored(std::ios::binary);
    if (!CompressedBuffer(block.data(), block.size()).Write(stored))
        return state.SkipWithError("the block cannot be stored");
    // The stored form is taken once as a string; every round reads from it.
    const std::string bytes = stored.str();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Reading uses a stream up, so each round needs a new one. Its copy of the bytes is timed
        // along with the read, a cost the plain uncompress baseline doesn't have.
        std::istringstream in(bytes, std::ios::binary);
        CompressedBuffer buffer(in);
        benchmark::DoNotOptimize(buffer.Bytes().data());
    }
    ReportAgainstBaseline(state, "inflate", state.range(0), timer.Finish(state.range(0)));
}

} // namespace

// The arguments must equal the sizes of the two vectors in Block, because they also serve as the
// byte count for the throughput. The macro follows an arrow, so it starts with a bare Arg call.
#define BLOCKS Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond)
// Benchmarks run in the order they are registered, so each zlib baseline has to stand before the
// wrappers measured against it.
BENCHMARK(BM_Deflate_Compress2)->BLOCKS;
BENCHMARK(BM_Deflate_CompressedBuffer)->BLOCKS;
BENCHMARK(BM_Deflate_CompressBytes)->BLOCKS;
BENCHMARK(BM_Inflate_Uncompress)->BLOCKS;
BENCHMARK(BM_Inflate_UncompressBytes)->BLOCKS;
BENCHMARK(BM_Inflate_CompressedBufferRead)->BLOCKS;
