// Pre-integration of a transfer-function table of N entries: O(N^2) work and
// an N x N table of four floats (16 N^2 bytes: 1 GiB near N = 8191, the
// widest table a 16384 texture limit allows with pre-integration on; the
// texture itself takes half of that again as RGBA16).
#include <benchmark/benchmark.h>

#include <vector>

#include "volume/transfer/TransferFunction.h"

namespace {

std::vector<ColorF> Table(std::size_t width) {
    TransferFunction tf;
    tf.SetDefaultPresets(0.5f);
    std::vector<ColorF> table(width, ColorF(0, 0, 0, 0));
    TransferFunction::FillPresetTable(tf.GetPresets(), table);
    return table;
}

void Report(benchmark::State& state, std::size_t width) {
    state.counters["table_MiB"] = double(width * width * sizeof(ColorF)) / (1 << 20);
    state.counters["entries_per_second"] =
        benchmark::Counter(double(width * width), benchmark::Counter::kIsIterationInvariantRate);
}

// Re-integration after an edit: the output table of the last run is reused.
void BM_PreIntegration(benchmark::State& state) {
    const std::size_t width = std::size_t(state.range(0));
    const std::vector<ColorF> table = Table(width);
    std::vector<ColorF> integrated;
    TransferFunction::IntegrateTable(table, integrated);
    for (auto _ : state) {
        TransferFunction::IntegrateTable(table, integrated);
        benchmark::DoNotOptimize(integrated.data());
    }
    Report(state, width);
}

// The first integration of a volume: the output table is allocated and its
// pages touched for the first time.
void BM_PreIntegrationFirst(benchmark::State& state) {
    const std::size_t width = std::size_t(state.range(0));
    const std::vector<ColorF> table = Table(width);
    for (auto _ : state) {
        std::vector<ColorF> integrated;
        TransferFunction::IntegrateTable(table, integrated);
        benchmark::DoNotOptimize(integrated.data());
    }
    Report(state, width);
}

}  // namespace

BENCHMARK(BM_PreIntegration)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreIntegrationFirst)->RangeMultiplier(2)->Range(256, 4096)->Unit(benchmark::kMillisecond);
