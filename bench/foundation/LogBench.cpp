// Log lines per second against the plain baseline of fprintf to a file kept
// open. A log line costs an open, an append and a close under one global
// lock; the ratio shows how much a log call in a hot loop would cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>

#include "foundation/logging/Log.h"

namespace {

// Only the log is opened: the "Viewer" folder of wherever the benchmark runs
// may hold the program's data, so nothing there is cleared.
void OpenMainLog() {
    static std::once_flag once;
    std::call_once(once, [] { LogOpenForThread("Bench"); });
}

void BM_LogLine(benchmark::State& state) {
    // Threads of the benchmark other than the first have no log of their
    // own: they write into the first one's, as stray threads do.
    OpenMainLog();
    int i = 0;
    for (auto _ : state) Log(String::Format("benchmark line %d with a short payload", ++i), false);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLine)->Threads(1)->Threads(4)->UseRealTime();

std::FILE* baselineFile = nullptr;
std::mutex baselineLock;

void BM_FprintfOpenFile(benchmark::State& state) {
    if (state.thread_index() == 0) baselineFile = std::fopen("fprintf-baseline.txt", "wb");
    int i = 0;
    for (auto _ : state) {
        std::lock_guard<std::mutex> guard(baselineLock);
        std::fprintf(baselineFile, "2024-01-01 00:00:00  benchmark line %d with a short payload\r\n", ++i);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        std::fclose(baselineFile);
        baselineFile = nullptr;
    }
}
BENCHMARK(BM_FprintfOpenFile)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
