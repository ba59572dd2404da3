// The entropy of histogram lists, in bits, each channel on its own.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "gl/compute/HistogramEntropy.h"

namespace {

struct EntropyCase {
    std::string name;
    // One channel's values; the case puts them into each channel in turn.
    std::vector<float> values;
    // The sum of -v * log2(v) over the values as they stand, not rescaled to a sum of 1: {1, 0.5}
    // gives 0 + 0.5 = 0.5.
    float bits;
};

void PrintTo(const EntropyCase& c, std::ostream* os) { *os << c.name; }

class Entropy : public testing::TestWithParam<EntropyCase> {};

TEST_P(Entropy, OfEachChannelApartInBits) {
    const EntropyCase& c = GetParam();
    // Moves the tested values through all four positions, so a mix-up of channels shows up
    // whichever one it hits.
    for (std::size_t channel = 0; channel < 4; ++channel) {
        // The other channels hold a two-bit distribution that must not leak in.
        std::vector<float> list;
        for (float v : c.values) {
            std::array<float, 4> entry = {0.25f, 0.25f, 0.25f, 0.25f};
            entry[channel] = v;
            list.insert(list.end(), entry.begin(), entry.end());
        }
        const std::array<float, 4> entropy = HistogramEntropy(list);
        for (std::size_t other = 0; other < 4; ++other) {
            // Each 0.25 adds 0.25 * 2 = 0.5 bits, so a filler channel comes to half its number of
            // entries: 1 bit for two entries, 2 bits for four.
            const float expected = other == channel ? c.bits : 0.5f * float(c.values.size());
            EXPECT_FLOAT_EQ(entropy[other], expected) << "values in channel " << channel << ", read " << other;
        }
    }
}

// The case with zeros matters because log2(0) is minus infinity and 0 times that is NaN. Skipping
// them leaves two halves, 1 bit.
INSTANTIATE_TEST_SUITE_P(Lists, Entropy,
                         testing::Values(EntropyCase{"OneAndAHalf", {1.0f, 0.5f}, 0.5f},
                                         EntropyCase{"TwoHalves", {0.5f, 0.5f}, 1.0f},
                                         EntropyCase{"CertainBin", {1.0f}, 0.0f},
                                         EntropyCase{"ZerosSkipped", {0.0f, 0.5f, 0.0f, 0.5f}, 1.0f},
                                         EntropyCase{"FourQuarters", {0.25f, 0.25f, 0.25f, 0.25f}, 2.0f}),
                         [](const testing::TestParamInfo<EntropyCase>& info) { return info.param.name; });

// With no entries there is nothing to add up, so the result is a plain zero and not NaN.
TEST(EntropyOfNothing, IsZeroInEveryChannel) {
    EXPECT_EQ(HistogramEntropy({}), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}

}  // namespace
