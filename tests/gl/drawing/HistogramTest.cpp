// The cumulative and normalised histogram tables, per channel.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/drawing/Histogram.h"

namespace {

// Each value goes into channel 0 of its own bin and channels 1 to 3 stay zero, so a test built on
// this has one filled channel and three empty ones.
Histogram RedOnly(std::initializer_list<float> values) {
    Histogram h;
    for (float v : values) h.push_back({v, 0, 0, 0});
    return h;
}

std::vector<float> Channel(const Histogram& h, std::size_t channel) {
    std::vector<float> values;
    for (const HistogramBin& bin : h) values.push_back(bin[channel]);
    return values;
}

}  // namespace

TEST(CumulativeHistogram, RunningSumsAreDividedByTheChannelTotal) {
    // The channel total is 1 + 0 + 1 + 2 + 0 = 4 and the running sums are 1, 1, 2, 4, 4. Quarters
    // are exact in a float, so the vectors can be compared without a tolerance.
    const Histogram out = CumulativeHistogram4(RedOnly({1, 0, 1, 2, 0}));
    EXPECT_EQ(Channel(out, 0), (std::vector<float>{0.25f, 0.25f, 0.5f, 1.0f, 1.0f}));
}

TEST(CumulativeHistogram, EmptyChannelsStayZeroInsteadOfDividingByZero) {
    const Histogram out = CumulativeHistogram4(RedOnly({1, 1, 2, 0}));
    EXPECT_EQ(Channel(out, 0), (std::vector<float>{0.25f, 0.5f, 1.0f, 1.0f}));
    for (std::size_t channel = 1; channel < 4; ++channel)
        EXPECT_EQ(Channel(out, channel), (std::vector<float>{0, 0, 0, 0})) << "channel " << channel;
}

TEST(CumulativeHistogram, ChannelsAreSummedIndependently) {
    // All four channels total 4 (1 + 3, 0 + 4, 3 + 1, 2 + 2), but their first bins differ, so a
    // sum leaking from one channel into another would show in out[0].
    const Histogram h = {{1, 0, 3, 2}, {3, 4, 1, 2}};
    const Histogram out = CumulativeHistogram4(h);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (HistogramBin{0.25f, 0.0f, 0.75f, 0.5f}));
    EXPECT_EQ(out[1], (HistogramBin{1, 1, 1, 1}));
}

TEST(CumulativeHistogram, EmptyHistogramGivesEmptyResult) {
    EXPECT_TRUE(CumulativeHistogram4({}).empty());
    EXPECT_TRUE(NormalizeCumulativeHistogram4({}).empty());
}

TEST(NormalizeCumulativeHistogram, FirstOccupiedBinMapsToZeroAndFullBinsToOne) {
    // The lower bound lo is 0.25, the first value above zero, and a value v becomes (v - lo) / (1
    // - lo). So 0.5 gives 0.25 / 0.75 = 1/3, and the leading zeros give -0.25 / 0.75 = -1/3: they
    // go below zero and are not clamped.
    const Histogram out = NormalizeCumulativeHistogram4(RedOnly({0, 0, 0.25f, 0.5f, 1}));
    const std::vector<float> red = Channel(out, 0);
    const std::vector<float> expected = {-1.0f / 3, -1.0f / 3, 0, 1.0f / 3, 1};
    ASSERT_EQ(red.size(), expected.size());
    for (std::size_t j = 0; j < red.size(); ++j) EXPECT_FLOAT_EQ(red[j], expected[j]) << "bin " << j;
}

TEST(NormalizeCumulativeHistogram, ChannelStartingAboveZeroIsUnchanged) {
    // The first bin is already above zero, so there is no leading zero to stretch away. Taking 0.2
    // as the bound here would turn the first bin into 0.
    const Histogram in = {{0.2f, 0, 0, 0}, {0.6f, 0, 0, 0}, {1, 0, 0, 0}};
    EXPECT_EQ(Channel(NormalizeCumulativeHistogram4(in), 0), Channel(in, 0));
}

TEST(NormalizeCumulativeHistogram, ScanStopsAtTheFirstFullBin) {
    // The zero after the full bin is not a leading zero: lo stays 0.25.
    const Histogram out = NormalizeCumulativeHistogram4(RedOnly({0, 0.25f, 1, 0, 0.5f}));
    // If the scan ran on past the full bin and took 0.5 as the bound, this bin would be (0.25 -
    // 0.5) / 0.5 = -0.5 instead of 0.
    EXPECT_FLOAT_EQ(out[1][0], 0.0f);
    EXPECT_FLOAT_EQ(out[2][0], 1.0f);
    EXPECT_FLOAT_EQ(out[3][0], -1.0f / 3);
}

// A uniform image: every voxel in one bin, so the cumulative channel jumps
// from 0 to 1 and has nothing to stretch.
TEST(NormalizeCumulativeHistogram, ChannelJumpingFromZeroToOneIsUnchangedAndFinite) {
    // The red counts 0, 0, 7, 0 accumulate to 0, 0, 1, 1. The first value above zero is then 1,
    // and using it as the bound would make the divisor 1 - lo zero, which is what the finite check
    // below guards against.
    const Histogram cumulative = CumulativeHistogram4({{0, 0, 0, 0}, {0, 0, 0, 0}, {7, 0, 0, 0}, {0, 0, 0, 0}});
    const Histogram out = NormalizeCumulativeHistogram4(cumulative);
    EXPECT_EQ(Channel(out, 0), (std::vector<float>{0, 0, 1, 1}));
    for (const HistogramBin& bin : out)
        for (float value : bin) EXPECT_TRUE(std::isfinite(value));
}

TEST(NormalizeCumulativeHistogram, EachChannelHasItsOwnLowerBound) {
    // Red starts at zero and has the bound 0.5, so 0 becomes -0.5 / 0.5 = -1. Green starts at 0.5
    // and is left alone, and the empty blue channel stays zero.
    const Histogram in = {{0, 0.5f, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
    const Histogram out = NormalizeCumulativeHistogram4(in);
    EXPECT_EQ(Channel(out, 0), (std::vector<float>{-1, 0, 1}));
    EXPECT_EQ(Channel(out, 1), (std::vector<float>{0.5f, 1, 1}));
    EXPECT_EQ(Channel(out, 2), (std::vector<float>{0, 0, 0}));
}

TEST(HistogramList, BinsAreFourFloatsInChannelOrderBothWays) {
    const std::vector<float> list = {1, 2, 3, 4, 5, 6, 7, 8};
    const Histogram bins = HistogramFromList(list);
    EXPECT_EQ(bins, (Histogram{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    EXPECT_EQ(HistogramToList(bins), list);
    // A partial bin at the end is no bin.
    EXPECT_EQ(HistogramFromList({1, 2, 3, 4, 9, 9}).size(), 1u);
    EXPECT_TRUE(HistogramToList({}).empty());
}
