/*
 * Sums each channel's entropy separately, so two bins of 0.5 add 0.5 each and give 1 bit.
 */
#include "gl/compute/HistogramEntropy.h"

#include <cmath>
#include <cstddef>

std::array<float, 4> HistogramEntropy(const std::vector<float>& histogram) {
    std::array<float, 4> entropy{};
    const std::size_t entries = histogram.size() / 4;
    for (std::size_t i = 0; i < entries; ++i)
        for (std::size_t c = 0; c < 4; ++c) {
            const float p = histogram[i * 4 + c];
            // Zero is skipped because 0 * log2(0) is NaN and would spoil the sum.
            if (p > 0.0f) entropy[c] -= p * std::log2(p);
        }
    return entropy;
}
