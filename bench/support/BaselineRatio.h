#pragma once
// Pairs each benchmark with its library baseline: the baseline records its
// throughput, and ours reports "vs_baseline", our throughput divided by the
// baseline's (1.0 = as fast, 0.5 = half as fast). Baselines are registered
// before the code they compete with, so they run first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

class ThroughputTimer {
public:
    explicit ThroughputTimer(benchmark::State& state) : state_(state), start_(std::chrono::steady_clock::now()) {}

    // Runs `work` inside the loop without timing it, here as in the state.
    template <class Work>
    void Untimed(Work&& work) {
        state_.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        work();
        untimed_ += std::chrono::steady_clock::now() - start;
        state_.ResumeTiming();
    }

    // Bytes per second over the whole loop, its untimed work left out.
    double Finish(int64_t bytesPerIteration) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_ - untimed_).count();
        state_.SetBytesProcessed(int64_t(state_.iterations()) * bytesPerIteration);
        return seconds > 0 ? double(state_.iterations()) * double(bytesPerIteration) / seconds : 0.0;
    }

private:
    benchmark::State& state_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration untimed_{};
};

inline std::map<std::pair<std::string, int64_t>, double>& BaselineThroughputs() {
    static std::map<std::pair<std::string, int64_t>, double> throughputs;
    return throughputs;
}

inline void RecordBaseline(const std::string& task, int64_t size, double throughput) {
    BaselineThroughputs()[{task, size}] = throughput;
}

// counter names the ratio where one benchmark is set against two baselines.
inline void ReportAgainstBaseline(benchmark::State& state, const std::string& task, int64_t size,
                                  double throughput, const std::string& counter = "vs_baseline") {
    const auto found = BaselineThroughputs().find({task, size});
    if (found != BaselineThroughputs().end() && found->second > 0)
        state.counters[counter] = throughput / found->second;
}
