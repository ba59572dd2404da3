/*
 * Converts histograms between flat lists and four-channel bins, and prepares their cumulative
 * form. Counts are first summed and scaled to end at 1, then stretched by the second step, which
 * relies on that upper end being 1. Each channel is handled independently.
 */
#include "gl/drawing/Histogram.h"

#include <cstddef>

Histogram HistogramFromList(const std::vector<float>& list) {
    Histogram histogram(list.size() / 4);
    for (std::size_t i = 0; i < histogram.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c) histogram[i][c] = list[i * 4 + c];
    return histogram;
}

std::vector<float> HistogramToList(const Histogram& histogram) {
    std::vector<float> list;
    list.reserve(histogram.size() * 4);
    for (const HistogramBin& bin : histogram) list.insert(list.end(), bin.begin(), bin.end());
    return list;
}

Histogram CumulativeHistogram4(const Histogram& histogram) {
    Histogram out(histogram.size());
    if (histogram.empty()) return out;

    HistogramBin sum{0, 0, 0, 0};
    for (std::size_t j = 0; j < histogram.size(); ++j) {
        for (std::size_t i = 0; i < 4; ++i) sum[i] += histogram[j][i];
        out[j] = sum;
    }
    // A copy, since writing the 1 into out.back() itself would leave the last bin of an all-zero
    // channel at 1 instead of 0.
    HistogramBin total = out.back();
    for (float& t : total)
        if (t == 0.0f) t = 1.0f;
    for (HistogramBin& bin : out)
        for (std::size_t i = 0; i < 4; ++i) bin[i] /= total[i];
    return out;
}

namespace {

// The value of the first bin after the run of exact zeros that starts the
// channel; the scan stops at the first bin that is exactly 1.
float FirstOccupiedValue(const Histogram& c, std::size_t channel) {
    float lo = 0.0f;
    for (std::size_t j = 0; j + 1 < c.size(); ++j) {
        // Each zero bin moves lo on to its successor's value: 0, 0, 0.25, 1 gives 0, then 0.25,
        // which stays.
        if (c[j][channel] == 0.0f) lo = c[j + 1][channel];
        if (c[j][channel] == 1.0f) break;
    }
    return lo;
}

}  // namespace

Histogram NormalizeCumulativeHistogram4(const Histogram& cumulative) {
    Histogram out = cumulative;
    constexpr float hi = 1.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const float lo = FirstOccupiedValue(cumulative, i);
        if (lo == hi) continue;
        // With lo = 0.25, a value of 0.25 becomes 0, 0.5 becomes 0.25 / 0.75 = 0.33, and 1 stays
        // 1.
        for (std::size_t j = 0; j < cumulative.size(); ++j)
            out[j][i] = (cumulative[j][i] - lo) / (hi - lo);
    }
    return out;
}
