#pragma once
// Percentiles of a benchmark's samples (latencies, draw and sending times).
#include <algorithm>
#include <cstddef>
#include <vector>

// The sample at `percent` of the sorted samples: the one at index
// size * percent / 100, so the median of an even count is its upper middle.
// T{} when there are none.
template <typename T>
T Percentile(std::vector<T> samples, int percent) {
    if (samples.empty()) return T{};
    const auto at = std::ptrdiff_t(samples.size() * std::size_t(percent) / 100);
    std::nth_element(samples.begin(), samples.begin() + at, samples.end());
    return samples[std::size_t(at)];
}
